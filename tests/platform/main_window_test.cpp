#include "platform/qt/main_window.h"

#include "app/app_state.h"
#include "app/open_document.h"
#include "platform/qt/qt_platform.h"
#include "render/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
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

class MainWindowTest : public testing::Test {
protected:
    App app;
    QtPlatform platform{[] {}};
    std::unique_ptr<DropTarget> window;

    MainWindowTest() {
        platform.headless = true;
        app.platform = &platform;
        window = std::make_unique<DropTarget>(app);
        platform.dialogParent = window.get();
        window->placeOnScreen();
        loadDocumentText(app, emptyCircuitText, "");
    }

    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(window.get(), &event);
    }
};

TEST_F(MainWindowTest, OpensNoLargerThanTheWorkAreaAndNoSmallerThanItsMinimum) {
    const float s = app.uiScale;
    EXPECT_EQ(window->minimumSize(), QSize(int(1000 * s), int(640 * s)));
    const QRect area = window->screen()->availableGeometry();
    EXPECT_EQ(window->width(), std::max(int(1000 * s), std::min(int(1440 * s), area.width())));
    EXPECT_EQ(window->height(), std::max(int(640 * s), std::min(int(900 * s), area.height())));
    EXPECT_EQ(app.clientWidth, float(window->width()));
    EXPECT_EQ(app.areas.status.bottom, float(window->height()));
    window->resize(400, 300);
    EXPECT_EQ(window->size(), window->minimumSize());
}

TEST_F(MainWindowTest, FontsLiveAsLongAsTheWindow) {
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
    EXPECT_NEAR(palette().accent.g, 136 / 255.0f, 1e-4f);
    QApplication::setPalette(before);
    QApplication::processEvents();
    EXPECT_FALSE(darkTheme());
    setPalette(true);
    // A theme change that leaves the palette as it was still brings the palette back in step.
    QEvent themeChange(QEvent::ThemeChange);
    QApplication::sendEvent(window.get(), &themeChange);
    EXPECT_FALSE(darkTheme());
    EXPECT_EQ(palette().accent, rgb(0x2F6FE0)); // no accent of the platform's own: the default blue
}

TEST_F(MainWindowTest, SpaceAndF5RunAndPauseWithoutCtrl) {
    key(Qt::Key_Space);
    EXPECT_TRUE(app.simRunning);
    key(Qt::Key_F5);
    EXPECT_FALSE(app.simRunning);
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(app.simRunning);
    app.editor.currentTool = KindResistor;
    key(Qt::Key_Escape);
    EXPECT_EQ(app.editor.currentTool, SelectTool);
}

TEST_F(MainWindowTest, WheelOverTheCanvasZoomsByOneNotch) {
    const float before = app.view.scale;
    const QPointF at(app.areas.canvas.left + 200, app.areas.canvas.top + 200);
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
    data.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(folder.filePath("second.kesv"))});
    QDropEvent drop(QPointF(600, 400), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    window->dropEvent(&drop);
    EXPECT_EQ(app.document.path, path.toStdString());
    EXPECT_EQ(app.sim.circuit.elements.size(), 1u);
}

TEST_F(MainWindowTest, ClosingAsksAboutUnsavedChanges) {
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
