#include "platform/qt/main_window.h"

#include "app/app_state.h"
#include "app/commands.h"
#include "app/dialogs/preferences.h"
#include "app/dialogs/properties.h"
#include "app/dialogs/settings_window.h"
#include "app/files/open_document.h"
#include "app/files/recovery.h"
#include "app/frame.h"
#include "app/layout.h"
#include "app/window.h"
#include "platform/platform.h"
#include "platform/qt/qt_gfx.h"
#include "platform/qt/qt_theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <algorithm>

namespace kestrovale {

namespace {

Qt::CursorShape qtCursor(CursorShape shape) {
    switch (shape) {
    case CursorShape::Cross: return Qt::CrossCursor;
    case CursorShape::Hand: return Qt::PointingHandCursor;
    case CursorShape::Move: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

// The program's key for a key event; keys of the numeric keypad count only where the main
// keyboard's key and the keypad's do the same.
Key programKey(const QKeyEvent* event) {
    const int k = event->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return Key(int(Key::A) + (k - Qt::Key_A));
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    switch (k) {
    case Qt::Key_Escape:
        return Key::Escape;
    case Qt::Key_Space:
        return Key::Space;
    case Qt::Key_F1:
        return Key::F1;
    case Qt::Key_F5:
        return Key::F5;
    case Qt::Key_Home:
        return Key::Home;
    case Qt::Key_Delete:
        return Key::Delete;
    case Qt::Key_Backspace:
        return Key::Backspace;
    case Qt::Key_Left:
        return Key::Left;
    case Qt::Key_Up:
        return Key::Up;
    case Qt::Key_Right:
        return Key::Right;
    case Qt::Key_Down:
        return Key::Down;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return Key::Plus;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return Key::Minus;
    case Qt::Key_Period:
        return keypad ? Key::Other : Key::Period;
    case Qt::Key_Comma:
        return keypad ? Key::Other : Key::Comma;
    default:
        return Key::Other;
    }
}

QPoint position(const QMouseEvent* event) { return event->position().toPoint(); }

PressKind pressKind(const QMouseEvent* event, bool doubleClick) {
    const Qt::KeyboardModifiers held = event->modifiers();
    return {doubleClick, held.testFlag(Qt::ControlModifier), held.testFlag(Qt::ShiftModifier)};
}

} // namespace

MainWindow::MainWindow(App& app) : app(app) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    frameTimer.setSingleShot(true);
    connect(&frameTimer, &QTimer::timeout, this, [this] { runFrame(); });
    connect(&recoveryTimer, &QTimer::timeout, this, [this] { saveRecovery(this->app); });
    recoveryTimer.start(recoveryIntervalMilliseconds);
    updateScale();
}

void MainWindow::placeOnScreen() {
    const QRect area = screen()->availableGeometry();
    const float s = app.uiScale;
    const QSize preferred(int(1440 * s), int(900 * s));
    // The window's frame lies around this size: a window as large as the work area would have its
    // title bar and close box off the screen. Where the preferred size does not fit, the window
    // shows maximised and the window manager fits the frame; until then it takes the work area
    // less a usual title bar.
    fillsWorkArea = preferred.width() > area.width() || preferred.height() > area.height();
    const QSize size = fillsWorkArea ? area.size() - QSize(0, int(32 * s)) : preferred;
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area));
    updateOwnedWindowLimit();
    // A hidden widget hears of its size only when shown; the first fit needs it now.
    app.clientWidth = float(width());
    app.clientHeight = float(height());
    layoutWindow(app);
}

void MainWindow::showPlaced() {
    if (fillsWorkArea)
        showMaximized();
    else
        show();
}

void MainWindow::scheduleFrame() {
    if ((app.simRunning || app.redrawRequested) && !frameTimer.isActive()) frameTimer.start(0);
}

void MainWindow::runFrame() {
    const double start = app.platform->now();
    app.redrawRequested = false;
    advanceFrame(app);
    const bool minimised = isMinimized();
    if (!minimised) {
        const QString title = QString::fromStdString(kestrovale::windowTitle(app));
        if (title != windowTitle()) setWindowTitle(title);
        repaint();
    }
    if (!app.simRunning && !app.redrawRequested) return;
    double pause = 0;
    if (minimised) pause = minimisedFramePause;
    else if (app.simRunning) pause = std::max(0.0, runningFramePeriod - (app.platform->now() - start));
    frameTimer.start(int(pause * 1000));
}

void MainWindow::updateScale() {
    app.uiScale = float(logicalDpiX()) / 96.0f;
    setMinimumSize(int(1000 * app.uiScale), int(640 * app.uiScale));
    updateOwnedWindowLimit();
    layoutWindow(app);
    requestRedraw(app);
    scheduleFrame();
}

void MainWindow::updateCursor(int x, int y) { setCursor(qtCursor(cursorAt(app, x, y))); }

void MainWindow::updateOwnedWindowLimit() {
    const QScreen* shownOn = screen();
    if (!shownOn) return;
    // The owned window's title bar takes what the main window's does, or a usual one before the
    // main window has a frame.
    const int titleBar = std::max(frameGeometry().height() - height(), int(32 * app.uiScale));
    app.ownedWindowHeightLimit = shownOn->availableGeometry().height() - titleBar - int(8 * app.uiScale);
}

QWidget* MainWindow::openOwnedWindow() const {
    if (!app.properties && !app.settingsWindowOpen) return nullptr;
    for (QDialog* owned : findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (owned->isVisible()) return owned;
    return nullptr;
}

bool MainWindow::blockedInput(QEvent* event) {
    QWidget* owned = openOwnedWindow();
    if (!owned) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::WindowActivate:
        owned->raise();
        owned->activateWindow();
        return event->type() != QEvent::WindowActivate;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        event->ignore();
        return true;
    default:
        return false;
    }
}

// A change of the desktop's theme or palette shows at once where the settings follow the system.
bool MainWindow::event(QEvent* event) {
    if (blockedInput(event)) return true;
    switch (event->type()) {
    case QEvent::ThemeChange:
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
        followSystemTheme(app, systemTheme());
        scheduleFrame();
        break;
    default: break;
    }
    return QWidget::event(event);
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    gfx.setPainter(&painter);
    paintWindow(app, gfx);
    gfx.setPainter(nullptr);
}

void MainWindow::resizeEvent(QResizeEvent*) {
    app.clientWidth = float(std::max(1, width()));
    app.clientHeight = float(std::max(1, height()));
    layoutWindow(app);
    requestRedraw(app);
    scheduleFrame();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    setFocus();
    const QPoint p = position(event);
    if (event->button() == Qt::LeftButton)
        windowPress(app, p.x(), p.y(), pressKind(event, false));
    else if (event->button() == Qt::RightButton) windowButtonDown(app, MouseButton::Right, p.x(), p.y());
    else if (event->button() == Qt::MiddleButton) windowButtonDown(app, MouseButton::Middle, p.x(), p.y());
    scheduleFrame();
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return mousePressEvent(event);
    setFocus();
    windowPress(app, position(event).x(), position(event).y(), pressKind(event, true));
    scheduleFrame();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = position(event);
    // A release that went elsewhere, say to a dialog opened during the drag, still ends it.
    if (!event->buttons().testFlag(Qt::LeftButton)) windowRelease(app);
    windowMove(app, p.x(), p.y());
    updateCursor(p.x(), p.y());
    scheduleFrame();
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = position(event);
    if (event->button() == Qt::LeftButton)
        windowRelease(app);
    else if (event->button() == Qt::RightButton)
        windowButtonUp(app, MouseButton::Right, p.x(), p.y());
    else if (event->button() == Qt::MiddleButton)
        windowButtonUp(app, MouseButton::Middle, p.x(), p.y());
    updateCursor(p.x(), p.y());
    scheduleFrame();
}

void MainWindow::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) return; // sideways scrolling means nothing here
    const QPoint p = event->position().toPoint();
    windowWheel(app, p.x(), p.y(), delta, event->modifiers().testFlag(Qt::ControlModifier));
    scheduleFrame();
}

void MainWindow::leaveEvent(QEvent*) {
    windowLeave(app);
    scheduleFrame();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers held = event->modifiers();
    const Key key = programKey(event);
    // Alt combinations belong to the window system.
    if (key == Key::Other || held.testFlag(Qt::AltModifier)) return QWidget::keyPressEvent(event);
    onKeyDown(app, key, {held.testFlag(Qt::ControlModifier), held.testFlag(Qt::ShiftModifier)});
    const QPoint p = mapFromGlobal(QCursor::pos());
    updateCursor(p.x(), p.y());
    scheduleFrame();
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return QWidget::keyReleaseEvent(event);
    onKeyUp(app, programKey(event));
    scheduleFrame();
}

// A key held while another window takes the keyboard is never let go here.
void MainWindow::focusOutEvent(QFocusEvent* event) {
    finishKeyMove(app);
    scheduleFrame();
    QWidget::focusOutEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    const std::string path = urls.isEmpty() ? std::string() : urls.first().toLocalFile().toStdString();
    // The drag ends first: a question or an error box must not hold the other program's drag.
    QTimer::singleShot(0, this, [this, path] {
        openDroppedFile(app, path);
        scheduleFrame();
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The owned windows go first, the settings window applying its edit fields.
    closeSettingsWindow(app);
    closePropertiesWindow(app);
    if (promptSaveChanges(app)) {
        discardRecovery(app);
        event->accept();
    } else {
        event->ignore();
    }
    scheduleFrame();
}

void MainWindow::showEvent(QShowEvent*) {
    updateOwnedWindowLimit();
    if (followingScreen || !windowHandle()) return;
    followingScreen = true;
    // A move to a screen with another density rescales the interface.
    connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen* screen) {
        connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { updateScale(); });
        updateScale();
    });
    connect(screen(), &QScreen::logicalDotsPerInchChanged, this, [this] { updateScale(); });
}

} // namespace kestrovale
