#pragma once
// Loading a circuit into the running program, and the window title that names it.

#include <string>
#include <string_view>

namespace kestrovale {

struct App;

// Replaces the document with a circuit text: settings from its directives, the simulator
// rebuilt and stopped, the view fitted. An invalid text shows the load error and changes nothing.
bool loadDocumentText(App& app, std::string_view text, const std::string& path);
// Reads and loads a file; an unreadable one shows an error naming it.
void openDocumentFile(App& app, const std::string& path);
// The text New and a failed start-up load give.
constexpr std::string_view emptyCircuitText = "Kestrovale 1\n";

// "Kestrovale – name.kesv •": the file name (or "New circuit") and a dot while modified.
std::string windowTitle(const App& app);

// Every edit marks the document as changed; the title shows it.
void markModified(App& app);

// Shows the whole circuit in the canvas.
void fitCircuit(App& app);

} // namespace kestrovale
