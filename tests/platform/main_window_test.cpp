/*
 * Drives the Qt main window with key, mouse, wheel, drop, close and palette events and checks the
 * App state they change. The tests cover window sizing against the work area, font caching,
 * following the desktop theme, shortcuts, zoom, selection and dragging, the clipboard format and
 * dropped files. Each test gets a fresh App, a headless QtPlatform and a DropTarget window wired
 * to each other, with an empty circuit loaded; tests that need elements load their own circuit
 * text.
 */
#include "platform/qt/main_window.h"

#include "app/app_state.h"
#include "app/files/open_document.h"
#include "editor/view.h"
#include "platform/qt/qt_platform.h"
#include "render/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <QWheelEvent>

#include <fstream>

namespace kestrovale {
namespace {

// Qt routes drops only during a real drag; the test hands the event over itself.
class DropTarget : public MainWindow {
public:
    using MainWindow::MainWindow;
    using MainWindow::dropEvent;
};

// app and platform are declared before window, so the window is destroyed before the objects it
// refers to.
class MainWindowTest : public testing::Test {
protected:
    App app;
    QtPlatform platform{[] {}};
    std::unique_ptr<DropTarget> window;

    // Headless mode is set before the window exists, and dialogs get the window as their parent.
    MainWindowTest() {
        platform.headless = true;
        app.platform = &platform;
        window = std::make_unique<DropTarget>(app);
        platform.dialogParent = window.get();
        window->placeOnScreen();
        loadDocumentText(app, emptyCircuitText, "");
    }

    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // sendEvent delivers the event at once, so App state can be checked right after the call.
        QKeyEvent event(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(window.get(), &event);
    }
};

TEST_F(MainWindowTest, OpensNoLargerThanTheWorkAreaAndNoSmallerThanItsMinimum) {
    const float s = app.uiScale;
    // With s = 1 on the offscreen 800 × 600 screen, 1440 does not fit, so the width is max(1000,
    // 800) = 1000 and the minimum wins.
    EXPECT_EQ(window->minimumSize(), QSize(int(1000 * s), int(640 * s)));
    // The offscreen screen is 800 × 600: the window takes the work area less a title bar.
    const QRect area = window->screen()->availableGeometry();
    const bool fits = int(1440 * s) <= area.width() && int(900 * s) <= area.height();
    EXPECT_EQ(window->width(), std::max(int(1000 * s), fits ? int(1440 * s) : area.width()));
    EXPECT_EQ(window->height(), std::max(int(640 * s), fits ? int(900 * s) : area.height() - int(32 * s)));
    EXPECT_EQ(app.clientWidth, float(window->width()));
    EXPECT_EQ(app.areas.status.bottom, float(window->height()));
    // A resize below the minimum is held at the minimum.
    window->resize(400, 300);
    EXPECT_EQ(window->size(), window->minimumSize());
}

TEST_F(MainWindowTest, FontsLiveAsLongAsTheWindow) {
    // Each grab paints the window. The second paint must reuse the fonts cached by the first
    // rather than add more.
    window->grab();
    const std::size_t fonts = window->drawing().cachedFontCount();
    EXPECT_GT(fonts, 0u);
    window->grab();
    EXPECT_EQ(window->drawing().cachedFontCount(), fonts);
}

TEST_F(MainWindowTest, FollowsALiveChangeOfTheDesktopPalette) {
    ASSERT_EQ(app.settings.theme, ThemeSystem);
    ASSERT_EQ(app.settings.accent, AccentSystem);
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(32, 32, 32));
    dark.setColor(QPalette::Highlight, QColor(255, 136, 0));
    // Qt posts the change to the widgets.
    QApplication::setPalette(dark);
    QApplication::processEvents();
    EXPECT_TRUE(darkTheme());
    // The accent's green channel must come from the Highlight colour's 136.
    EXPECT_NEAR(palette().accent.g, 136 / 255.0f, 1e-4f);
    QApplication::setPalette(before);
    QApplication::processEvents();
    EXPECT_FALSE(darkTheme());
    // Forces the dark palette, which is out of step with the light desktop palette.
    setPalette(true);
    // A theme change that leaves the palette as it was still brings the palette back in step.
    QEvent themeChange(QEvent::ThemeChange);
    QApplication::sendEvent(window.get(), &themeChange);
    EXPECT_FALSE(darkTheme());
    EXPECT_EQ(palette().accent, rgb(0x2F6FE0)); // no accent of the platform's own: the default blue
}

TEST_F(MainWindowTest, SpaceAndF5RunAndPauseWithoutCtrl) {
    // Space starts the simulation and F5 stops it again. With Ctrl held, neither key changes
    // anything, and Escape returns to the select tool.
    key(Qt::Key_Space);
    EXPECT_TRUE(app.simRunning);
    key(Qt::Key_F5);
    EXPECT_FALSE(app.simRunning);
    key(Qt::Key_Space, Qt::ControlModifier);
    key(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_FALSE(app.simRunning);
    app.editor.currentTool = KindResistor;
    key(Qt::Key_Escape);
    EXPECT_EQ(app.editor.currentTool, SelectTool);
}

TEST_F(MainWindowTest, BothPlusAndBothMinusKeysZoomButAltLeavesKeysToTheSystem) {
    const struct {
        int code;
        Qt::KeyboardModifiers modifiers;
        float factor;
    } keys[] = {{Qt::Key_Plus, Qt::KeypadModifier, 1.25f}, {Qt::Key_Equal, Qt::NoModifier, 1.25f},
                {Qt::Key_Plus, Qt::ShiftModifier, 1.25f},  {Qt::Key_Minus, Qt::KeypadModifier, 0.8f},
                {Qt::Key_Minus, Qt::NoModifier, 0.8f},     {Qt::Key_Underscore, Qt::ShiftModifier, 0.8f},
                {Qt::Key_Plus, Qt::AltModifier, 1},        {Qt::Key_Plus, Qt::ControlModifier, 1}};
    for (const auto& k : keys) {
        // The scale is reset to 20 for each key, so one press must give 25 when zooming in or 16
        // when zooming out. With Alt or Ctrl the scale stays 20.
        app.view.scale = 20;
        key(k.code, k.modifiers);
        EXPECT_FLOAT_EQ(app.view.scale, 20 * k.factor) << k.code << " " << k.modifiers;
    }
}

TEST_F(MainWindowTest, LettersWithShiftAndCtrlReachTheirCommands) {
    loadDocumentText(app, "Kestrovale 1\nR 0 0 4 0 0 0 1 \"R1\"\n", "");
    // Ctrl+A selects all and Shift+R rotates: the resistor from (0,0) to (4,0) then starts at
    // (2,2) with x2 = 2. Ctrl+Z undoes the rotation and Ctrl+Shift+Z redoes it, and Alt+R adds no
    // entry, so the undo stack still holds one.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_R, Qt::ShiftModifier);
    const Element& r = *app.sim.circuit.elements[0];
    EXPECT_EQ((IntPoint{r.x1, r.y1}), (IntPoint{2, 2}));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(app.sim.circuit.elements[0]->x2, 4);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(app.sim.circuit.elements[0]->x2, 2);
    key(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(app.editor.history.undoStack.size(), 1u);
}

TEST_F(MainWindowTest, ThePeriodKeyStepsButTheKeypadsDoesNot) {
    loadDocumentText(app, "Kestrovale 1\nR 0 0 4 0 0 0 1 \"R1\"\nGND 0 0 0 1 0 0 2 \"\"\n", "");
    // The keypad's period does not step; the main period key advances the simulation time.
    key(Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(app.sim.time, 0);
    key(Qt::Key_Period);
    EXPECT_GT(app.sim.time, 0);
}

TEST_F(MainWindowTest, CtrlClickAddsToTheSelectionAndARightClickIsJudgedWhereItEnds) {
    loadDocumentText(app, "Kestrovale 1\nR 0 0 4 0 0 0 1 \"R1\"\nR 0 6 4 6 0 0 2 \"R2\"\n", "");
    // Converts a grid point to window pixels at the current view.
    const auto at = [&](float gx, float gy) {
        return QPointF(gridToPixel(app.view, {gx, gy}).x, gridToPixel(app.view, {gx, gy}).y);
    };
    const auto mouse = [&](QEvent::Type type, QPointF p, Qt::MouseButton button,
                           Qt::KeyboardModifiers modifiers) {
        // Buttons held are the button itself except on a release, when none are held.
        QMouseEvent event(type, p, window->mapToGlobal(p), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, modifiers);
        QApplication::sendEvent(window.get(), &event);
    };
    // A plain click selects R1; a Ctrl click on R2 adds it rather than replacing R1.
    mouse(QEvent::MouseButtonPress, at(2, 0), Qt::LeftButton, Qt::NoModifier);
    mouse(QEvent::MouseButtonRelease, at(2, 0), Qt::LeftButton, Qt::NoModifier);
    mouse(QEvent::MouseButtonPress, at(2, 6), Qt::LeftButton, Qt::ControlModifier);
    mouse(QEvent::MouseButtonRelease, at(2, 6), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(app.sim.circuit.elements[0]->selected);
    EXPECT_TRUE(app.sim.circuit.elements[1]->selected);

    // A release lost to another window: the next move without the button ends the drag.
    mouse(QEvent::MouseButtonPress, at(2, 0), Qt::LeftButton, Qt::NoModifier);
    QMouseEvent moved(QEvent::MouseMove, at(2, 3), window->mapToGlobal(at(2, 3)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(window.get(), &moved);
    EXPECT_EQ(app.editor.dragState, DragState::Idle);
    EXPECT_EQ(app.sim.circuit.elements[0]->y1, 0);

    app.editor.currentTool = KindResistor;
    const QPointF palette(app.areas.palette.left + 20, app.areas.palette.top + 200);
    // A right press on the canvas released over the palette is judged at the palette, so the tool
    // is not dropped.
    mouse(QEvent::MouseButtonPress, at(2, 3), Qt::RightButton, Qt::NoModifier);
    mouse(QEvent::MouseButtonRelease, palette, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(app.editor.currentTool, KindResistor);
}

TEST_F(MainWindowTest, CircuitsTravelOnTheSystemClipboardUnderTheirOwnType) {
    const std::string circuit = "Kestrovale 1\nR 0 0 4 0 0 0 1 \"R1\" r=1000\n";
    // The circuit goes on the clipboard both under its own type and as plain text.
    // clipboardContent reports the type, and plain text put there by others reads as not a
    // circuit.
    platform.putCircuitOnClipboard(circuit);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data(circuitMimeType).toStdString(), circuit);
    EXPECT_EQ(data->text().toStdString(), circuit);
    ASSERT_TRUE(platform.clipboardContent());
    EXPECT_TRUE(platform.clipboardContent()->circuitType);
    EXPECT_EQ(platform.clipboardContent()->text, circuit);
    QGuiApplication::clipboard()->setText("plain words");
    EXPECT_FALSE(platform.clipboardContent()->circuitType);
    EXPECT_EQ(platform.clipboardContent()->text, "plain words");
}

TEST_F(MainWindowTest, WheelOverTheCanvasZoomsByOneNotch) {
    const float before = app.view.scale;
    const QPointF at(app.areas.canvas.left + 200, app.areas.canvas.top + 200);
    // An angle delta of -120 is one notch of a standard mouse wheel, turned toward the user.
    QWheelEvent event(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.get(), &event);
    EXPECT_FLOAT_EQ(app.view.scale, before * 0.86956525f);
}

TEST_F(MainWindowTest, DroppedFileIsOpened) {
    QTemporaryDir folder;
    const QString path = folder.filePath("dropped.kesv");
    std::ofstream(path.toStdString()) << "Kestrovale 1\nR 0 0 4 0 0 0 1 \"R1\" r=1000\n";
    QMimeData data;
    // Two files are dropped, but only the first one is opened; the second does not exist.
    data.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(folder.filePath("second.kesv"))});
    QDropEvent drop(QPointF(600, 400), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    window->dropEvent(&drop);
    QApplication::processEvents(); // the file opens once the drop has ended
    EXPECT_EQ(app.document.path, path.toStdString());
    EXPECT_EQ(app.sim.circuit.elements.size(), 1u);
}

TEST_F(MainWindowTest, ClosingAsksAboutUnsavedChanges) {
    // With nothing changed the close is accepted without asking.
    QCloseEvent unchanged;
    QApplication::sendEvent(window.get(), &unchanged);
    EXPECT_TRUE(unchanged.isAccepted());
    markModified(app);
    // Without a screen the question is answered with Cancel.
    QCloseEvent changed;
    QApplication::sendEvent(window.get(), &changed);
    EXPECT_FALSE(changed.isAccepted());
}

} // namespace
} // namespace kestrovale
