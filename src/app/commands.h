#pragma once
// Every action that is not a gesture on the canvas is a numbered command run by one dispatcher;
// the menus, the toolbar and the keyboard all end up here.

#include "model/geometry.h"

#include <optional>

namespace kestrovale {

struct App;

enum Command : int {
    CommandNew = 100,
    CommandOpen = 101,
    CommandSave = 102,
    CommandSaveAs = 103,
    CommandExportPng = 104,
    CommandExit = 105,
    CommandExportSvg = 106,
    CommandExportPdf = 107,
    CommandExportSpice = 108,
    CommandUndo = 200,
    CommandRedo = 201,
    CommandCut = 202,
    CommandCopy = 203,
    CommandPaste = 204,
    CommandDuplicate = 205,
    CommandDelete = 206,
    CommandSelectAll = 207,
    CommandRotateRight = 208,
    CommandMirror = 209,
    CommandRotateLeft = 210,
    CommandFitView = 300,
    CommandZoomIn = 301,
    CommandZoomOut = 302,
    CommandScopeStrip = 303,
    CommandShowValues = 304,
    CommandCurrentDots = 305,
    CommandMeterPanel = 307,
    CommandAnsiSymbols = 309,
    CommandRun = 400,
    CommandSingleStep = 401,
    CommandReset = 402,
    CommandSettings = 600,
    CommandModeBasic = 601,
    CommandModeExtended = 602,
    CommandSlovak = 603,
    CommandEnglish = 604,
    CommandThemeSystem = 605,
    CommandThemeDark = 606,
    CommandThemeLight = 607,
    CommandIdealMeasurement = 608,
    CommandRealMeasurement = 609,
    CommandWiresByVoltage = 610,
    CommandWiresByNode = 611,
    CommandWiresSingleColour = 612,
    CommandWaveforms = 613,
    CommandSchematic = 614,
    CommandRecalculate = 615,
    CommandFullRange = 616,
    CommandExportCsv = 617,
    CommandExportWaveformsImage = 618, // the Waveforms view as a PNG image
    CommandExportScopeImage = 619,     // the oscilloscope strip as a PNG image
    CommandFrequencyResponse = 620,    // the frequency response's view (toggle)
    CommandResponseRecalculate = 621,
    CommandResponseWholeSweep = 622,
    CommandExportResponseCsv = 623,
    CommandExportResponseImage = 624,
    CommandHelp = 700,
    CommandAbout = 701,
    CommandProperties = 800,
    CommandTogglePress = 801,
    CommandScopeVoltage = 802,
    CommandScopeCurrent = 803,
    CommandScopePower = 804,
    CommandWireColour0 = 850, // 850 + j sets colour j of the ten
    CommandWireColour9 = 859,
    CommandExample0 = 1000, // 1000 + i opens example i of File → Examples
    CommandExampleLast = 1099,
    CommandRecent0 = 1100, // 1100 + i opens entry i of File → Recent files
    CommandRecentLast = 1107,
    CommandResponseInput0 = 1200, // 1200 + i drives the frequency response from source i
    CommandResponseInputLast = 1299,
    CommandResponseRange0 = 1300, // 1300 + i sweeps range i of responseRanges
    CommandResponseRangeLast = 1309,
};

// Runs a command; every command ends by asking for a redraw. An unknown number only does that.
void runCommand(App& app, int id);

// The keys the program answers; the backend maps its key events onto these.
enum class Key {
    Other,
    Escape,
    Space,
    F1,
    F5,
    Home,
    Delete,
    Backspace,
    Left,
    Up,
    Right,
    Down,
    Plus,  // the keypad's plus and the main keyboard's plus/equals key
    Minus, // the keypad's minus and the main keyboard's minus/underscore key
    Period,
    Comma,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z
};

struct KeyModifiers {
    bool ctrl = false;
    bool shift = false;
};

void onKeyDown(App& app, Key key, KeyModifiers modifiers);
// A key let go (not a repeat): an arrow key puts down what it moved.
void onKeyUp(App& app, Key key);
// The keyboard's move ends wherever another input comes first or the window loses the keyboard.
void finishKeyMove(App& app);

// Starts or pauses the simulation; starting clears a previous error.
void toggleRun(App& app);

// Whether Paste would bring anything in: a circuit on the system clipboard (or, where there is
// none, in the program's own copy).
bool canPaste(App& app);
// Pastes with the group's top-left corner at a grid point, or two units from where it was copied;
// says so in the status line when there is no circuit to paste.
void pasteAt(App& app, std::optional<IntPoint> topLeft);

// The warning that an edit stopped at the edge of the grid, or was refused there.
void showGridEdgeWarning(App& app);

} // namespace kestrovale
