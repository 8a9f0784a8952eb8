#pragma once
// Loading a circuit into the running program, and the window title that names it.

#include <optional>
#include <string>
#include <string_view>

namespace kestrovale {

struct App;
struct DocumentSettings;
struct FileDialogRequest;
struct LoadedDocument;

// Replaces the document with a circuit text: settings and oscilloscope traces from its
// directives, the simulator rebuilt and stopped, the view fitted, computed waveforms forgotten
// (an open Waveforms view computes the new circuit). An invalid text shows the load error and
// changes nothing.
bool loadDocumentText(App& app, std::string_view text, const std::string& path);
// The part of loading after the text was read: the document replaces the circuit and its
// settings, the simulation is reset and stopped, the view fitted.
void applyLoadedDocument(App& app, LoadedDocument&& loaded, const std::string& path);
// Reads a file to be opened, after the save-changes question; one that cannot be read (or is no
// regular file) shows an error naming it and the reason.
std::optional<std::string> readFileToOpen(App& app, const std::string& path);
// Reads and loads a file; an unreadable one shows an error naming it. A file that loads joins
// the recent files.
bool openDocumentFile(App& app, const std::string& path);
// File → Open: the save-changes question, the open dialog, then the chosen file.
void openFromDialog(App& app);
// Opens a file handed over from outside (dropped on the window) once the save-changes question allows.
void openDroppedFile(App& app, const std::string& path);
// The circuit-level settings a save writes.
DocumentSettings documentSettings(const App& app);
// Writes the circuit with its directives; on success the file becomes the document, joins the
// recent files, and the recovery copy goes.
bool saveDocumentAs(App& app, const std::string& path);
// Save, or Save as when asked or when the circuit has never been saved. False when cancelled or failed.
bool saveDocument(App& app, bool askForName);
// The open or save dialog for circuit files, with their filter and extension.
FileDialogRequest circuitFileDialog(bool save, const std::string& proposedName);
// Before the document is replaced or the window closed: true when it may go ahead.
bool promptSaveChanges(App& app);

// The text New and a failed start-up load give.
constexpr std::string_view emptyCircuitText = "Kestrovale 1\n";

// "Kestrovale – name.kesv •": the file name (or "New circuit") and a dot while modified.
std::string windowTitle(const App& app);

// Every edit marks the document as changed; the title shows it.
void markModified(App& app);

// Shows the whole circuit in the canvas.
void fitCircuit(App& app);

} // namespace kestrovale
