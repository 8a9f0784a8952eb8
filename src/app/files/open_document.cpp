/*
 * Moves circuits between files and the running program. Opening goes through readFileToOpen, then
 * loadDocumentText, which parses the text and hands it to applyLoadedDocument, and then adds the
 * file to the recent-files list. Each entry point calls promptSaveChanges first, so unsaved
 * changes can be saved before they are replaced. Saving goes through saveDocument, which uses the
 * known path or asks for one, to saveDocumentAs. That writes the file atomically, then drops the
 * recovery copy and updates the recent files. app.document holds the path, the modified flag and
 * the example name that saving and windowTitle read.
 */
#include "app/files/open_document.h"

#include "app/app_state.h"
#include "app/files/examples.h"
#include "app/files/recent_files.h"
#include "app/files/recovery.h"
#include "app/status_message.h"
#include "app/views/instruments.h"
#include "app/views/response_window.h"
#include "app/views/waveforms_window.h"
#include "editor/gestures.h"
#include "editor/history.h"
#include "editor/placement.h"
#include "model/translation.h"
#include "platform/platform.h"
#include "render/canvas.h"

#include <iostream>
#include <optional>

namespace kestrovale {

bool loadDocumentText(App& app, std::string_view text, const std::string& path) {
    // The current time-base index goes to the parser. A text that fails to parse leaves the app
    // untouched, because nothing is assigned before this check.
    std::optional<LoadedDocument> loaded = parseDocument(text, app.timeBaseIndex);
    if (!loaded) {
        app.platform->showError(invalidCircuitMessage());
        return false;
    }
    // Read before the move, since applyLoadedDocument takes the loaded object over.
    const bool validUtf8 = loaded->validUtf8;
    applyLoadedDocument(app, std::move(*loaded), path);
    // Saving would write the replacement characters over the file's own bytes: the user is told.
    if (!validUtf8) {
        showStatus(app, invalidUtf8Warning(), true);
        std::cerr << "kestrovale: " << path << ": " << invalidUtf8Warning() << '\n';
    }
    return true;
}

void applyLoadedDocument(App& app, LoadedDocument&& loaded, const std::string& path) {
    Sim& sim = app.sim;
    sim.circuit = std::move(loaded.circuit);
    sim.dt = loaded.settings.dt;
    app.speed = loaded.settings.speed;
    app.timeBaseIndex = loaded.settings.timeBaseIndex;
    app.responseSweep = loaded.settings.responseSweep;
    // Bumping the edit counter makes caches keyed on it treat this as a new circuit: the paint
    // layout updated in fitCircuit and the derived readings in the frame.
    ++app.circuitEdits;
    sim.build();
    sim.reset();
    addDocumentTraces(app, loaded.settings.scopeTraces);
    // The display ranges restart at 5 and 0.001. Later frames smooth them toward the new circuit's
    // largest voltage and current.
    app.displayVoltageRange = 5;
    app.displayCurrentRange = 0.001;
    app.document = {path, false, ""};
    discardRecovery(app);
    forgetGesture(app.editor);
    clearHistory(app.editor.history);
    selectTool(app.editor, SelectTool);
    fitCircuit(app);
    app.simRunning = false;
    discardWaveforms(app);
    if (app.waveformsOpen) recalculateWaveforms(app);
    discardResponse(app);
    if (app.responseOpen) recalculateResponse(app);
    requestRedraw(app);
}

std::optional<std::string> readFileToOpen(App& app, const std::string& path) {
    std::string text;
    // On failure the error names the path and the reason, and nothing is returned, so no load is
    // attempted.
    if (const FileFailure failure = readDocumentFile(path, text)) {
        app.platform->showError(fileFailureMessage(unreadableFileMessage(), path, *failure, "\n"));
        return std::nullopt;
    }
    return text;
}

bool openDocumentFile(App& app, const std::string& path) {
    const std::optional<std::string> text = readFileToOpen(app, path);
    // A read failure and a parse failure have each already shown their error, and neither touches
    // the recent files.
    if (!text || !loadDocumentText(app, *text, path)) return false;
    adoptInstalledExample(app, path, *text);
    rememberRecentFile(app, path);
    return true;
}

void openFromDialog(App& app) {
    if (!promptSaveChanges(app)) return;
    if (const std::optional<std::string> path = app.platform->chooseFile(circuitFileDialog(false, "")))
        openDocumentFile(app, *path);
}

void openDroppedFile(App& app, const std::string& path) {
    // An empty path does nothing and asks no question.
    if (!path.empty() && promptSaveChanges(app)) openDocumentFile(app, path);
}

DocumentSettings documentSettings(const App& app) {
    return {app.sim.dt, app.speed, app.timeBaseIndex, scopeRequests(app.scope), app.responseSweep};
}

bool saveDocumentAs(App& app, const std::string& path) {
    if (const FileFailure failure =
            writeFileAtomically(path, documentText(app.sim.circuit.elements, documentSettings(app)))) {
        app.platform->showError(fileFailureMessage(unwritableFileMessage(), path, *failure, "\n"));
        return false;
    }
    app.document = {path, false, ""};
    discardRecovery(app);
    rememberRecentFile(app, path);
    showStatus(app, pick("Saved: ", "Uložené: ") + path);
    return true;
}

bool saveDocument(App& app, bool askForName) {
    const std::string& path = app.document.path;
    // With a known path and no request for a name, the document is saved in place without a
    // dialog.
    if (!askForName && !path.empty()) return saveDocumentAs(app, path);
    // The proposed name falls back from the path to the example name and then to a default. For
    // example, an unsaved example proposes its own example name.
    std::string proposed = path.empty() ? app.document.exampleName : path;
    if (proposed.empty()) proposed = pick("circuit.kesv", "obvod.kesv");
    const std::optional<std::string> chosen = app.platform->chooseFile(circuitFileDialog(true, proposed));
    // A cancelled dialog returns false without writing anything.
    return chosen && saveDocumentAs(app, *chosen);
}

FileDialogRequest circuitFileDialog(bool save, const std::string& proposedName) {
    return {save,
            proposedName,
            {{pick("Kestrovale circuits", "Obvody Kestrovale"), "*.kesv"}, {pick("All files", "Všetky súbory"), "*"}},
            "kesv"};
}

bool promptSaveChanges(App& app) {
    if (!app.document.modified) return true;
    switch (app.platform->askSaveChanges(pick("The circuit has been changed. Do you want to save the changes?",
                                              "Obvod bol zmenený. Chcete uložiť zmeny?"))) {
    // Returns true only if the save went through, so a cancelled or failed save keeps the current
    // document in place.
    case SaveAnswer::Save: return saveDocument(app, false);
    case SaveAnswer::Discard: return true;
    // Any other answer stops the caller from going ahead.
    default: return false;
    }
}

std::string windowTitle(const App& app) {
    const std::string& path = app.document.path;
    const std::string& example = app.document.exampleName;
    // find_last_of returns npos when there is no separator, and npos + 1 wraps to 0, so the whole
    // path becomes the name. For example, "a/b.kesv" gives "b.kesv".
    std::string name = path.substr(path.find_last_of("\\/") + 1);
    if (path.empty())
        name =
            example.empty() ? pick("New circuit", "Nový obvod") : example + pick(" (example)", " (príklad)");
    return "Kestrovale – " + name + (app.document.modified ? " •" : "");
}

void markModified(App& app) {
    app.document.modified = true;
    // The changed edit counter tells the layout and the derived readings that the circuit changed.
    ++app.circuitEdits;
    requestRedraw(app);
}

void fitCircuit(App& app) {
    const ElementList& elements = app.sim.circuit.elements;
    const bool showValues = app.settings.showValues;
    // The window's own layout, which the frames that follow keep: a large circuit is laid out once.
    app.paintLayout.update(elements, {showValues, app.circuitEdits});
    // The view fits the laid-out bounds, which depend on showValues, into the canvas area at the
    // UI scale.
    fitView(app.view, laidOutCircuitBounds(elements, showValues), app.areas.canvas, app.uiScale);
    requestRedraw(app);
}

} // namespace kestrovale
