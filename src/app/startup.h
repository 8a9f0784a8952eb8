#pragma once
// What the command line asks for, and bringing the App to the state in which the window opens.

#include <optional>
#include <string>
#include <vector>

namespace kestrovale {

struct App;
struct SystemTheme;

struct CommandLine {
    bool selfCheckPreferences = false; // "--test" anywhere
    std::optional<std::string> selfCheckFolder; // "--test FOLDER" as the first two arguments
    std::optional<std::string> file;
    bool showVersion = false; // "--version" as the only argument
};

// `arguments` without the program name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Preferences (the fixed set in self-check mode), theme, layout, and the file named on the
// command line or an empty circuit, fitted into view.
void startApp(App& app, const CommandLine& commandLine, bool userSpeaksSlovakOrCzech,
              const SystemTheme& systemTheme);

} // namespace kestrovale
