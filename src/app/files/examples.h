#pragma once
// File → Examples: the example circuits installed with the program, listed by their titles.

#include <string>
#include <string_view>
#include <vector>

namespace kestrovale {

struct App;

struct ExampleCircuit {
    std::string path;
    std::string title; // in the interface language
};

// Where the examples are for a program started from `programFolder`: an "examples" folder beside
// it (the build tree), else the installed "../share/kestrovale/examples"; empty when neither exists.
std::string examplesFolderFor(const std::string& programFolder);

// The circuits of a folder, by title: the text of a circuit's first note, translated, or its file
// name when it has none. Files that are not circuits are left out.
std::vector<ExampleCircuit> listExamples(const std::string& folder);
// The examples of the platform's folder.
std::vector<ExampleCircuit> findExamples(App& app);

// Opens example `index` of the menu as a new circuit that was never saved, once the save-changes
// question allows, so that Save asks for a name (proposing the example's) and the example itself
// stays as it was. Its notes come in the interface language; the title names the example.
void openExample(App& app, int index);

// After a file was opened by its path (Open, a drop, the command line): when it is one of the
// installed examples, byte for byte, it becomes that example as the menu opens it — its notes in
// the interface language, a circuit never saved whose Save proposes the example's name — so that
// saving never writes the translated notes over the example.
void adoptInstalledExample(App& app, const std::string& path, std::string_view text);

} // namespace kestrovale
