/*
 * Turns menu ids and key presses into edits, view changes, file actions and simulation control on
 * the shared App. runCommand sends each id to a group handler by the range it falls in, and then
 * asks for a redraw, so a new command id must lie inside its group's range. onKeyDown chooses a
 * key table by the view that is open and by Ctrl, and runs the bound command through runCommand.
 * Edit commands go through editing(), so a gesture of the mouse ends before they act. Arrow keys
 * move the selection step by step, and the move is put down by finishKeyMove when the key is
 * released or another key is pressed.
 */
#include "app/commands.h"

#include "app/app_state.h"
#include "app/dialogs/preferences.h"
#include "app/dialogs/properties.h"
#include "app/dialogs/settings_window.h"
#include "app/files/examples.h"
#include "app/files/image_export.h"
#include "app/files/instrument_exports.h"
#include "app/files/open_document.h"
#include "app/files/recent_files.h"
#include "app/files/spice_export.h"
#include "app/frame.h"
#include "app/layout.h"
#include "app/status_message.h"
#include "app/surfaces/help.h"
#include "app/views/instruments.h"
#include "app/views/response_window.h"
#include "app/views/waveforms_window.h"
#include "editor/clipboard.h"
#include "editor/gestures.h"
#include "editor/history.h"
#include "editor/placement.h"
#include "io/circuit_text.h"
#include "model/translation.h"
#include "platform/platform.h"

#include <algorithm>
#include <span>
#include <string>

namespace kestrovale {

namespace {

// An edit from the keyboard or a menu during a gesture of the mouse first ends that gesture,
// whichever it was, as Esc does: no gesture keeps hold of elements the edit may remove or move
// away, and a wire drawn from a terminal puts its tool down.
Workspace editing(App& app) {
    Workspace ws = workspace(app);
    cancelGesture(ws);
    return ws;
}

ElementList& elements(App& app) {
    return app.sim.circuit.elements;
}

void showCopied(App& app, int count) {
    showStatus(app, pick("Copied items: ", "Skopírované prvky: ") + std::to_string(count));
}

// copySelection reports how many items were copied. With none, the system clipboard is left alone
// and no status is shown; otherwise the editor's clipboard text is also put on the system
// clipboard.
void copy(App& app, Workspace& ws) {
    const int count = copySelection(ws);
    if (count == 0) return;
    app.platform->putCircuitOnClipboard(app.editor.clipboardText);
    showCopied(app, count);
}

// What Paste brings in follows the system clipboard, as in every desktop program: a circuit
// copied here, in another window or sent in a message (the program's own type, or text that
// begins as a circuit file does), and nothing for any other text, whose lines could read as
// elements. The program's own copy serves only where there is no system clipboard.
ElementList clipboardElements(App& app) {
    // No value means there is no system clipboard; only in that case is the program's own copy in
    // editor.clipboardText read.
    const std::optional<ClipboardContent> system = app.platform->clipboardContent();
    if (!system) return readClipboardElements(app.editor.clipboardText);
    // Text that is neither of the circuit type nor begins as a circuit file gives an empty list,
    // which both canPaste and pasteAt read as nothing to paste.
    if (!system->circuitType && !beginsAsCircuit(system->text)) return {};
    return readClipboardElements(system->text);
}

void duplicate(App& app, Workspace& ws) {
    const PasteResult duplicated = duplicateSelection(ws);
    // A duplicate held at the grid edge still reports its count, and the warning is shown after
    // it.
    if (duplicated.count > 0) showCopied(app, duplicated.count);
    if (duplicated.heldAtGridEdge) showGridEdgeWarning(app);
}

void zoomAboutCanvasCentre(App& app, float factor) {
    const FloatRect& r = app.areas.canvas;
    // The factors 1.25 and 0.8 multiply to 1, so Zoom In followed by Zoom Out returns to the same
    // scale, both centred on the middle of the canvas area.
    zoomAt(app.view, (r.left + r.right) / 2, (r.top + r.bottom) / 2, factor, app.uiScale);
}

// A quarter of a frame's steps, and the simulation left paused.
void singleStep(App& app) {
    // The run flag is cleared first, so the frame loop adds no steps of its own and the simulation
    // stays paused after this step.
    app.simRunning = false;
    Sim& sim = app.sim;
    sim.error.clear();
    refreshTraces(app);
    // With stepsPerFrame at 10 this gives 10 / 4 = 2 steps; at 3 the division gives 0, and max
    // raises it to 1. The loop stops at the first step that returns false, and the scope takes a
    // sample after each step that succeeds.
    const int steps = std::max(1, stepsPerFrame(app.speed) / 4);
    for (int i = 0; i < steps && sim.step(); ++i) sampleScope(app);
}

void resetSimulation(App& app) {
    // The scope's samples are cleared along with the simulation, so its traces restart together
    // with the time.
    app.sim.reset();
    clearSamples(app.scope);
    showStatus(app, pick("Simulation reset (t = 0).", "Simulácia bola resetovaná (t = 0)."));
}

void newCircuit(App& app) {
    // Nothing changes if the save prompt is declined or the empty circuit fails to load; the view
    // is reset only after a load that succeeds.
    if (!promptSaveChanges(app) || !loadDocumentText(app, emptyCircuitText, "")) return;
    resetView(app.view, app.areas.canvas, app.uiScale);
}

// A momentary press for a push button, a toggle for everything else that reacts to clicks.
void togglePress(App& app) {
    Element* e = singleSelectedElement(elements(app));
    // Acts only on one selected element that reports itself clickable. A push button gets onClick
    // and then onRelease at once, so a single command presses and releases it.
    if (!e || !e->isClickable()) return;
    e->onClick(app.sim);
    if (e->kind == KindPushButton) e->onRelease(app.sim);
}

void setWireColour(App& app, int colour) {
    const auto isSelectedWire = [](const ElementPtr& e) { return e->selected && e->kind == KindWire; };
    // When no wire is selected the command returns before editing(), so no gesture is cancelled
    // and no change is marked.
    if (std::ranges::none_of(elements(app), isSelectedWire)) return;
    Workspace ws = editing(app);
    // markChange is called once, before any wire is touched, so recolouring every selected wire
    // counts as one change.
    markChange(ws);
    for (const ElementPtr& e : elements(app)) {
        // A wire without properties is skipped; for the others the colour goes into the first
        // property, and applyProperties then applies it.
        if (!isSelectedWire(e) || e->props.empty()) continue;
        e->props[0].value = colour;
        e->applyProperties();
    }
}

void runEditCommand(App& app, int id) {
    // The Workspace is made once through editing(), so every edit command below first ends any
    // gesture of the mouse.
    Workspace ws = editing(app);
    switch (id) {
    case CommandUndo:
        if (!undo(ws)) showStatus(app, pick("Nothing to undo.", "Nie je čo vrátiť."));
        break;
    case CommandRedo:
        if (!redo(ws)) showStatus(app, pick("Nothing to redo.", "Nie je čo zopakovať."));
        break;
    case CommandCut:
        // Cut copies and then deletes; when nothing is selected, copy shows nothing.
        copy(app, ws);
        deleteSelection(ws);
        break;
    case CommandCopy:
        copy(app, ws);
        break;
    case CommandPaste:
        // The paste goes at the last snapped point only while the pointer is in the canvas;
        // otherwise no position is given and placement is left to paste.
        pasteAt(app, app.mouse.inCanvas ? std::optional(app.editor.lastSnappedPoint) : std::nullopt);
        break;
    case CommandDuplicate:
        duplicate(app, ws);
        break;
    case CommandDelete:
        deleteSelection(ws);
        break;
    case CommandSelectAll:
        selectAll(elements(app));
        break;
    case CommandRotateRight:
    case CommandRotateLeft:
        // The same handler serves both rotations, and the id chooses the direction; a rotation
        // that returns false shows the grid edge warning.
        if (!rotateSelection(ws, id == CommandRotateLeft)) showGridEdgeWarning(app);
        break;
    case CommandMirror:
        mirrorSelection(ws);
        break;
    default:
        break;
    }
}

void runViewCommand(App& app, int id) {
    Settings& settings = app.settings;
    switch (id) {
    case CommandFitView:
        fitCircuit(app);
        break;
    case CommandZoomIn:
        zoomAboutCanvasCentre(app, 1.25f);
        break;
    case CommandZoomOut:
        zoomAboutCanvasCentre(app, 0.8f);
        break;
    case CommandScopeStrip:
        setScopeVisible(app, !app.scopeVisible);
        break;
    case CommandShowValues:
        setDisplaySwitch(app, DisplaySwitch::Values, !settings.showValues);
        break;
    case CommandCurrentDots:
        setDisplaySwitch(app, DisplaySwitch::CurrentDots, !settings.currentDots);
        break;
    case CommandMeterPanel:
        setDisplaySwitch(app, DisplaySwitch::MeterPanel, !settings.meterPanel);
        break;
    case CommandAnsiSymbols:
        // Passes 1 when IEC symbols are on and 0 when they are off, so the command switches from
        // whichever style is showing.
        setSymbols(app, settings.iecSymbols ? 1 : 0);
        break;
    default:
        break;
    }
}

void runFileCommand(App& app, int id) {
    switch (id) {
    case CommandNew:
        newCircuit(app);
        break;
    case CommandOpen:
        openFromDialog(app);
        break;
    case CommandExportPng:
        exportImage(app, ImageFormat::Png);
        break;
    case CommandExportSvg:
        exportImage(app, ImageFormat::Svg);
        break;
    case CommandExportPdf:
        exportImage(app, ImageFormat::Pdf);
        break;
    case CommandExportSpice:
        exportSpiceNetlist(app);
        break;
    case CommandSave:
        saveDocument(app, false);
        break;
    case CommandSaveAs:
        saveDocument(app, true);
        break;
    case CommandExit:
        app.platform->requestClose();
        break;
    default:
        break;
    }
}

void runSimulationCommand(App& app, int id) {
    switch (id) {
    case CommandRun:
        // Run recalculates in whichever results view is open and toggles the simulation only over
        // the schematic.
        if (app.waveformsOpen)
            recalculateWaveforms(app);
        else if (app.responseOpen)
            recalculateResponse(app);
        else
            toggleRun(app);
        break;
    case CommandSingleStep:
        singleStep(app);
        break;
    case CommandReset:
        resetSimulation(app);
        break;
    default:
        break;
    }
}

void runWaveformsCommand(App& app, int id) {
    switch (id) {
    case CommandWaveforms:
        setWaveformsOpen(app, !app.waveformsOpen);
        break;
    case CommandSchematic:
        // Schematic closes both results views, because either one may be covering the schematic.
        setWaveformsOpen(app, false);
        setResponseOpen(app, false);
        break;
    case CommandRecalculate:
        recalculateWaveforms(app);
        break;
    case CommandFullRange:
        showWaveformsFullRange(app);
        break;
    case CommandExportCsv:
        exportWaveformsCsv(app);
        break;
    case CommandExportWaveformsImage:
        exportWaveformsImage(app);
        break;
    case CommandExportScopeImage:
        exportScopeImage(app);
        break;
    default:
        break;
    }
}

// The sweep is saved with the circuit: a new one modifies the document.
void changeResponseSweep(App& app, const ResponseSweep& sweep) {
    // The document is marked modified only when setResponseSweep returns true.
    if (setResponseSweep(app, sweep)) markModified(app);
}

void chooseResponseInput(App& app, int index) {
    const std::vector<const Element*> inputs = responseInputs(app.sim);
    // An index past the last response input is ignored.
    if (index >= int(inputs.size())) return;
    ResponseSweep sweep = app.responseSweep;
    // The sweep keeps the input's element id, not its index in the list.
    sweep.inputId = inputs[std::size_t(index)]->id;
    changeResponseSweep(app, sweep);
}

void chooseResponseRange(App& app, int index) {
    // An index past the end of responseRanges is ignored.
    if (index >= int(std::size(responseRanges))) return;
    ResponseSweep sweep = app.responseSweep;
    sweep.from = responseRanges[index].from;
    sweep.to = responseRanges[index].to;
    changeResponseSweep(app, sweep);
}

void runResponseCommand(App& app, int id) {
    switch (id) {
    case CommandFrequencyResponse:
        setResponseOpen(app, !app.responseOpen);
        break;
    case CommandResponseRecalculate:
        recalculateResponse(app);
        break;
    case CommandResponseWholeSweep:
        showResponseWholeSweep(app);
        break;
    case CommandExportResponseCsv:
        exportResponseCsv(app);
        break;
    case CommandExportResponseImage:
        exportResponseImage(app);
        break;
    default:
        // Ids from CommandResponseRange0 up choose a range and lower ones choose an input. This
        // relies on runCommand sending only ids within CommandResponseInput0 to
        // CommandResponseRangeLast here.
        if (id >= CommandResponseRange0)
            chooseResponseRange(app, id - CommandResponseRange0);
        else
            chooseResponseInput(app, id - CommandResponseInput0);
        break;
    }
}

// Settings… and the preferences of the View and Simulation menus.
void runSettingsCommand(App& app, int id) {
    // Each branch after the first tests only an upper bound, because runCommand sends only ids
    // from CommandSettings to CommandWiresSingleColour. For example, a theme id lies above
    // CommandEnglish and at most CommandThemeLight, and its offset from CommandThemeSystem is the
    // choice. Every id above CommandRealMeasurement sets the wire colours.
    if (id == CommandSettings) openSettingsWindow(app);
    else if (id <= CommandModeExtended) setMode(app, id - CommandModeBasic);
    else if (id <= CommandEnglish) setLanguage(app, id - CommandSlovak);
    else if (id <= CommandThemeLight) setTheme(app, id - CommandThemeSystem);
    else if (id <= CommandRealMeasurement) setRealMeasure(app, id - CommandIdealMeasurement);
    else setWireColours(app, id - CommandWiresByVoltage);
}

void runSelectionCommand(App& app, int id) {
    if (id == CommandProperties) {
        // Properties needs exactly one selected element; with none or several it does nothing.
        if (Element* e = singleSelectedElement(elements(app))) openPropertiesWindow(app, *e);
    } else if (id == CommandTogglePress)
        togglePress(app);
    else if (id >= CommandScopeVoltage && id <= CommandScopePower)
        addTraceOfSelection(app, id - CommandScopeVoltage);
    else if (id >= CommandWireColour0 && id <= CommandWireColour9)
        setWireColour(app, id - CommandWireColour0);
}

void escape(App& app) {
    EditorState& editor = app.editor;
    Workspace ws = workspace(app);
    // Esc does one thing at a time: a gesture in progress is cancelled and nothing else happens.
    // Otherwise the select tool clears the selection, and any other tool gives way to the select
    // tool.
    if (cancelGesture(ws)) return;
    if (editor.currentTool == SelectTool)
        clearSelection(elements(app));
    else
        selectTool(editor, SelectTool);
}

// A key that runs a command; `shifted`, when set, is the command with Shift held.
struct KeyBinding {
    Key key;
    int command;
    // 0 means the key has no Shift variant, and runBinding then runs command.
    int shifted = 0;
};

// In the results views Esc returns to the schematic and the plain keys recalculate or show the
// whole range; no edit keys are bound here.
constexpr KeyBinding waveformsBindings[] = {{Key::F5, CommandRecalculate},
                                            {Key::Space, CommandRecalculate},
                                            {Key::Home, CommandFullRange},
                                            {Key::Escape, CommandSchematic}};
constexpr KeyBinding waveformsCtrlBindings[] = {
    {Key::O, CommandOpen}, {Key::S, CommandSave}, {Key::T, CommandSchematic}, {Key::Comma, CommandSettings}};
constexpr KeyBinding responseBindings[] = {{Key::F5, CommandResponseRecalculate},
                                           {Key::Space, CommandResponseRecalculate},
                                           {Key::Home, CommandResponseWholeSweep},
                                           {Key::Escape, CommandSchematic}};
constexpr KeyBinding responseCtrlBindings[] = {
    {Key::O, CommandOpen}, {Key::S, CommandSave}, {Key::T, CommandWaveforms}, {Key::Comma, CommandSettings}};
constexpr KeyBinding plainBindings[] = {{Key::Delete, CommandDelete},
                                        {Key::Backspace, CommandDelete},
                                        {Key::Space, CommandRun},
                                        {Key::F5, CommandRun},
                                        {Key::Home, CommandFitView},
                                        {Key::F, CommandMirror},
                                        {Key::R, CommandRotateRight, CommandRotateLeft},
                                        {Key::Plus, CommandZoomIn},
                                        {Key::Minus, CommandZoomOut},
                                        {Key::F1, CommandHelp},
                                        {Key::Period, CommandSingleStep}};
constexpr KeyBinding ctrlBindings[] = {{Key::A, CommandSelectAll},
                                       {Key::C, CommandCopy},
                                       {Key::D, CommandDuplicate},
                                       {Key::E, CommandExportPng},
                                       {Key::N, CommandNew},
                                       {Key::O, CommandOpen},
                                       {Key::R, CommandReset},
                                       {Key::S, CommandSave, CommandSaveAs},
                                       {Key::T, CommandWaveforms},
                                       {Key::V, CommandPaste},
                                       {Key::X, CommandCut},
                                       {Key::Y, CommandRedo},
                                       {Key::Z, CommandUndo, CommandRedo},
                                       {Key::Comma, CommandSettings}};

// Runs the command bound to the key; false when the key has none here.
bool runBinding(App& app, std::span<const KeyBinding> bindings, Key key, bool shift) {
    // Only the first entry for a key is used; each table lists a key once.
    const auto binding = std::ranges::find(bindings, key, &KeyBinding::key);
    if (binding == bindings.end()) return false;
    // The Shift variant is taken only when Shift is held and the entry has one.
    runCommand(app, shift && binding->shifted ? binding->shifted : binding->command);
    return true;
}

// A view of results answers its own keys; Ctrl+Space does nothing there.
void resultsKey(App& app, std::span<const KeyBinding> plain, std::span<const KeyBinding> ctrl, Key key,
                KeyModifiers modifiers) {
    // Shift variants never apply in a results view. A Ctrl key not in the Ctrl table falls through
    // to the plain table: Ctrl+F5 recalculates as F5 does, while Ctrl+Space is stopped on the next
    // line.
    if (modifiers.ctrl && runBinding(app, ctrl, key, false)) return;
    if (key == Key::Space && modifiers.ctrl) return;
    runBinding(app, plain, key, false);
}

bool isArrow(Key key) {
    return key == Key::Left || key == Key::Up || key == Key::Right || key == Key::Down;
}

// A held key repeats: the moves only carry the selection, and it is put down once, at the
// key's release.
void moveSelectionByKey(App& app, int dx, int dy) {
    Workspace ws = workspace(app);
    // Only the first move of a key move cancels a gesture; repeats while keyMoveInFlight keep
    // carrying the same selection.
    if (!app.editor.keyMoveInFlight) cancelGesture(ws);
    if (!moveSelectionBy(ws, dx, dy)) showGridEdgeWarning(app);
}

void chooseTool(App& app, int kind) {
    switchTool(app.editor, kind);
    // Choosing the ground tool also sets the placement rotation to 0.
    if (kind == KindGround) app.editor.placementRotation = 0;
}

void plainKey(App& app, Key key, bool shift) {
    // A bound key returns here and relies on runCommand for its redraw; keys in the switch, and
    // keys that do nothing, get the redraw at the end.
    if (runBinding(app, plainBindings, key, shift)) return;
    switch (key) {
    case Key::Escape:
        escape(app);
        break;
    case Key::Left:
        moveSelectionByKey(app, -1, 0);
        break;
    case Key::Up:
        moveSelectionByKey(app, 0, -1);
        break;
    case Key::Right:
        moveSelectionByKey(app, 1, 0);
        break;
    case Key::Down:
        moveSelectionByKey(app, 0, 1);
        break;
    case Key::G:
        chooseTool(app, KindGround);
        break;
    case Key::W:
        chooseTool(app, KindWire);
        break;
    default:
        break;
    }
    requestRedraw(app);
}

} // namespace

bool canPaste(App& app) {
    return !clipboardElements(app).empty();
}

void pasteAt(App& app, std::optional<IntPoint> topLeft) {
    Workspace ws = editing(app);
    PastePlacement placement;
    placement.topLeftAt = topLeft;
    // Paste reads the clipboard with the same rule as canPaste, so a menu enabled by canPaste
    // pastes what it promised.
    const PasteResult pasted = paste(ws, clipboardElements(app), placement);
    if (pasted.count == 0)
        showStatus(app, pick("The clipboard holds no circuit.", "Schránka neobsahuje žiadny obvod."), true);
    else if (pasted.heldAtGridEdge)
        showGridEdgeWarning(app);
}

void showGridEdgeWarning(App& app) {
    showStatus(
        app,
        pick("The selection cannot go past the edge of the grid.", "Výber sa nedá posunúť za okraj mriežky."),
        true);
}

void toggleRun(App& app) {
    // The error is cleared only when the simulation starts, not when it stops.
    app.simRunning = !app.simRunning;
    if (app.simRunning) app.sim.error.clear();
    // lastFrameTime is set to the present on either change, so frame time is measured from the
    // toggle.
    app.lastFrameTime = app.platform->now();
    requestRedraw(app);
}

void runCommand(App& app, int id) {
    // The ranges are tested in this order, and any id that matches none of them goes to the
    // selection commands.
    if (id >= CommandNew && id <= CommandExportSpice)
        runFileCommand(app, id);
    else if (id >= CommandUndo && id <= CommandRotateLeft)
        runEditCommand(app, id);
    else if (id >= CommandFitView && id <= CommandAnsiSymbols)
        runViewCommand(app, id);
    else if (id >= CommandRun && id <= CommandReset)
        runSimulationCommand(app, id);
    else if (id == CommandHelp)
        showHelp(app);
    else if (id == CommandAbout)
        showAbout(app);
    else if (id >= CommandExample0 && id <= CommandExampleLast)
        openExample(app, id - CommandExample0);
    else if (id >= CommandRecent0 && id <= CommandRecentLast)
        openRecentFile(app, id - CommandRecent0);
    else if (id >= CommandSettings && id <= CommandWiresSingleColour)
        runSettingsCommand(app, id);
    else if (id >= CommandWaveforms && id <= CommandExportScopeImage)
        runWaveformsCommand(app, id);
    else if ((id >= CommandFrequencyResponse && id <= CommandExportResponseImage) ||
             (id >= CommandResponseInput0 && id <= CommandResponseRangeLast))
        runResponseCommand(app, id);
    else
        runSelectionCommand(app, id);
    requestRedraw(app);
}

void onKeyDown(App& app, Key key, KeyModifiers modifiers) {
    // Any key other than a plain arrow, including Ctrl with an arrow, first puts down a key move,
    // so the next command sees the selection where it ended.
    if (!isArrow(key) || modifiers.ctrl) finishKeyMove(app);
    // Esc stops a computation first, wherever it was started from.
    if (key == Key::Escape && (waveformsComputing(app) || responseComputing(app))) {
        // Esc cancels both computations and returns, so the same press does not also close the
        // view.
        cancelWaveformComputation(app);
        cancelResponseComputation(app);
        return;
    }
    // A results view takes the keys first, then Ctrl keys, then plain keys; only the Ctrl table
    // gets the Shift state.
    if (app.waveformsOpen)
        resultsKey(app, waveformsBindings, waveformsCtrlBindings, key, modifiers);
    else if (app.responseOpen)
        resultsKey(app, responseBindings, responseCtrlBindings, key, modifiers);
    else if (modifiers.ctrl)
        runBinding(app, ctrlBindings, key, modifiers.shift);
    else
        plainKey(app, key, modifiers.shift);
}

void onKeyUp(App& app, Key key) {
    if (isArrow(key)) finishKeyMove(app);
}

void finishKeyMove(App& app) {
    Workspace ws = workspace(app);
    // A redraw is asked for only when endKeyMove reports that a move was put down.
    if (endKeyMove(ws)) requestRedraw(app);
}

} // namespace kestrovale
