/*
 * Turns the program's arguments into a CommandLine, then brings the App to the state the window
 * opens in. startApp reads the settings first because the language, the measurement mode, the
 * theme and the layout all follow from them. It then loads a document.
 */
#include "app/startup.h"

#include "app/app_state.h"
#include "app/dialogs/preferences.h"
#include "app/files/examples.h"
#include "app/files/open_document.h"
#include "app/files/recent_files.h"
#include "app/layout.h"
#include "model/translation.h"
#include "platform/platform.h"

#include <algorithm>

namespace kestrovale {

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // "--test" is looked for in every position, so {"a.kesv", "--test"} sets this flag and also
    // names a.kesv as the file.
    line.selfCheckPreferences = std::ranges::find(arguments, "--test") != arguments.end();
    // Only the first argument decides among folder, version and file.
    if (arguments.size() >= 2 && arguments[0] == "--test") line.selfCheckFolder = arguments[1];
    else if (arguments.size() == 1 && arguments[0] == "--version") line.showVersion = true;
    else if (!arguments.empty()) line.file = arguments[0];
    return line;
}

void startApp(App& app, const CommandLine& commandLine, bool userSpeaksSlovakOrCzech,
              const SystemTheme& systemTheme) {
    app.selfCheck = commandLine.selfCheckPreferences;
    if (app.selfCheck) app.settings = selfCheckSettings();
    else if (app.settingsStore) app.settings = loadSettings(*app.settingsStore, userSpeaksSlovakOrCzech);
    currentLanguage = app.settings.language;
    app.sim.realMeasurement = app.settings.realMeasurement;
    loadRecentFiles(app);
    followSystemTheme(app, systemTheme);
    layoutWindow(app);
    // A file that cannot be read or loaded says why, and an empty circuit starts instead.
    const bool loaded =
        !commandLine.selfCheckFolder && commandLine.file && openDocumentFile(app, *commandLine.file);
    // A self-check with a folder never opens a file, so it also starts from the empty circuit.
    if (!loaded) loadDocumentText(app, emptyCircuitText, "");
}

} // namespace kestrovale
