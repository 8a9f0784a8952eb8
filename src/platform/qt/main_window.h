#pragma once
// The one top-level window: it turns Qt's events into the App's input routing and runs the
// frame loop on a timer (at most one frame per 15 ms while the simulation runs, none while it is
// stopped and nothing asked for one).

#include "platform/qt/qt_gfx.h"

#include <QTimer>
#include <QWidget>

namespace kestrovale {

struct App;

class MainWindow : public QWidget {
public:
    explicit MainWindow(App& app);

    // Runs a frame soon when the simulation runs or something asked to be redrawn.
    void scheduleFrame();
    // Size and position at start-up: 1440 × 900 centred, or the work area where that does not fit.
    void placeOnScreen();
    // Shows the window as placed: maximised where it fills the work area, so that its frame fits too.
    void showPlaced();
    // What every paint draws through; its fonts last as long as the window.
    const QtGfx& drawing() const { return gfx; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    App& app;
    QtGfx gfx;
    QTimer frameTimer;
    QTimer recoveryTimer;
    bool followingScreen = false;
    bool fillsWorkArea = false;

    void runFrame();
    void updateScale();
    void updateCursor(int x, int y);
    // How tall an owned window may be on the screen the window is on.
    void updateOwnedWindowLimit();
    // The properties or settings window while one is open, else null.
    QWidget* openOwnedWindow() const;
    // While an owned window is open this one takes no input; a press or a click on it hands the
    // keyboard to the owned window.
    bool blockedInput(QEvent* event);
};

} // namespace kestrovale
