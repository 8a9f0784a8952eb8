// kestrovale: the window. With "--test FOLDER" it runs the self-check instead and exits 0 only
// when every example ran without an error.

#include "app/app_state.h"
#include "app/files/recovery.h"
#include "app/layout.h"
#include "app/self_check/self_check.h"
#include "app/startup.h"
#include "platform/qt/app_icon.h"
#include "platform/qt/main_window.h"
#include "platform/qt/program_style.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_theme.h"
#include "platform/qt/self_check_writer.h"

#include <QApplication>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace kestrovale {
namespace {

// Returns 0 when runSelfCheck succeeds and 1 otherwise; this becomes the exit code of --test.
int runSelfCheckMode(App& app, const std::string& folder) {
    // Always the same picture, whatever the screen.
    app.uiScale = 1;
    app.clientWidth = 1440;
    app.clientHeight = 900;
    layoutWindow(app);
    QtScreenshotWriter writer;
    // Set after startApp, so it follows the symbol setting that start-up loaded.
    writer.ansiSymbols = !app.settings.iecSymbols;
    return runSelfCheck(app, folder, KESTROVALE_EXAMPLES_DIR, writer) ? 0 : 1;
}

int run(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLine commandLine = parseCommandLine(arguments);
    if (commandLine.showVersion) {
        std::cout << "kestrovale " << KESTROVALE_VERSION << '\n';
        return 0;
    }
    // Must precede the QApplication constructor, which picks its platform plugin from this
    // variable. A value already set in the environment is left as it is.
    if (commandLine.selfCheckFolder && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setOrganizationName("Kestrovale");
    QApplication::setApplicationName("Kestrovale");
    QApplication::setWindowIcon(iconFromSvg(QStringLiteral(":/icons/kestrovale.svg")));
    installProgramStyle();
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrovale"));

    App app;
    std::unique_ptr<MainWindow> window;
    // The callback captures window by reference, and window is still null until the main window
    // exists, so earlier redraw requests only mark the App.
    QtPlatform platform([&] {
        requestRedraw(app);
        if (window) window->scheduleFrame();
    });
    QtSettingsStore store;
    app.platform = &platform;
    app.settingsStore = &store;
    platform.headless = commandLine.selfCheckFolder.has_value();
    if (commandLine.selfCheckFolder) {
        // In self-check mode no MainWindow is created and the Qt event loop never runs.
        startApp(app, commandLine, userSpeaksSlovakOrCzech(), systemTheme());
        return runSelfCheckMode(app, *commandLine.selfCheckFolder);
    }

    window = std::make_unique<MainWindow>(app);
    platform.dialogParent = window.get();
    platform.store = &store;
    // Placing comes before startApp so the App already has its client size and layout.
    window->placeOnScreen();
    startApp(app, commandLine, userSpeaksSlovakOrCzech(), systemTheme());
    window->showPlaced();
    startRecovery(app);
    window->scheduleFrame();
    // Returns when the event loop ends, e.g. after the window accepts its close.
    return application.exec();
}

} // namespace
} // namespace kestrovale

int main(int argc, char** argv) { return kestrovale::run(argc, argv); }
