#pragma once
// The whole state of the running program in one place: the simulator with its circuit, the
// document, the preferences, the view, the editor, the window areas and the panels. Operations
// on it are free functions elsewhere in src/app; a test builds a fresh App.

#include "app/dialogs/properties.h"
#include "app/dialogs/settings.h"
#include "app/files/recovery.h"
#include "app/status_message.h"
#include "app/surfaces/palette.h"
#include "app/surfaces/toolbar.h"
#include "editor/editor_state.h"
#include "editor/view.h"
#include "instruments/frequency_response.h"
#include "instruments/meter_panel.h"
#include "instruments/response_view.h"
#include "instruments/scope.h"
#include "instruments/waveforms.h"
#include "instruments/waveforms_view.h"
#include "io/document.h"
#include "model/geometry.h"
#include "model/timebase.h"
#include "render/labels.h"
#include "sim/sim.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrovale {

class Platform;
struct ResponseComputation;
struct WaveformComputation;

// The element whose tooltip is pending or shown, and since when (s on the platform clock).
struct ElementTooltip {
    int hoveredElementId = -1;
    double hoverSince = 0;
};

struct WindowAreas {
    FloatRect toolbar;
    FloatRect palette;
    FloatRect canvas;
    FloatRect scope;
    FloatRect status;
};

struct DocumentState {
    std::string path; // empty for a circuit never saved
    bool modified = false;
    // The file name of the example a circuit never saved was opened from; Save proposes it.
    std::string exampleName;
};

struct MouseState {
    int hoverX = -1000; // last position over the window, client pixels
    int hoverY = -1000;
    bool inCanvas = false;
    bool rightDown = false;
    bool middleDown = false;
    int pressX = 0;
    int pressY = 0;
    int lastX = 0; // previous mouse message, for panning
    int lastY = 0;
    bool leftHeld = false; // a left press in the canvas awaits its release
};

struct App {
    Sim sim;
    DocumentState document;
    Settings settings;
    View view;
    EditorState editor;
    WindowAreas areas;
    PaletteState palette;
    StatusMessage status;
    MouseState mouse;
    ToolbarState toolbar;
    std::vector<std::string> recentFiles; // newest first
    RecoveryState recovery;

    PaintLayout paintLayout;        // the canvas's labels, laid out again only when the circuit changes
    std::uint64_t circuitEdits = 0; // counts loads and edits
    // Whether the circuit holds a meter, as last found, and the edit count and size it was found
    // for: asked on every frame and pointer move, it is not worth a pass over a large circuit.
    struct MeterPresence {
        std::uint64_t edits = 0;
        std::size_t elements = 0;
        std::optional<bool> found;
    };
    mutable MeterPresence meterPresence;
    // The elements by place for the hit tests under the pointer, and the edit count and size it
    // was made for: a hover over a large circuit looks at the few elements near the pointer.
    struct HitIndex {
        std::uint64_t edits = 0;
        std::size_t elements = 0;
        std::optional<ElementIndex> index;
    };
    mutable HitIndex hitIndex;
    // The solution the wire currents and the targets of the display ranges were last derived
    // from, and those targets: a stopped circuit that did not change is not gone over again.
    struct DerivedFrom {
        double time = 0;
        std::uint64_t edits = 0;
        std::size_t elements = 0;
        double largestVoltage = 0, largestCurrent = 0;
        bool valid = false;
    };
    DerivedFrom derived;

    Platform* platform = nullptr; // clock, timers, message boxes; not owned
    SettingsStore* settingsStore = nullptr; // not owned; without one nothing is saved
    bool selfCheck = false; // fixed preferences, nothing saved

    float uiScale = 1;
    float clientWidth = 1440;
    float clientHeight = 900;
    bool redrawRequested = true;
    bool simRunning = false;
    bool slowSteps = false; // the running steps took over slowStepSeconds each when last timed
    double speed = 0.55; // 0..1, from the circuit file
    double displayVoltageRange = 5; // smoothed largest |voltage|
    double displayCurrentRange = 0.001; // smoothed largest |current|
    double voltageColourRange = 0; // the user's fixed colour scale; 0 follows the circuit
    double lastFrameTime = 0; // seconds on the platform clock
    double lastStepSeconds = -1; // wall time the last frame's steps took; −1 when it made none
    bool scopeVisible = false;
    // The Waveforms view or the frequency response's view covers the schematic; never both.
    bool waveformsOpen = false;
    bool responseOpen = false;

    // The oscilloscope; its time base is a document setting.
    Oscilloscope scope;
    int timeBaseIndex = defaultTimeBaseIndex;
    MeterPanel meterPanel;
    ElementTooltip tooltip;

    // The Waveforms view: the last computation's data and the view's state, where its parts
    // lie, the computation under way, and the setting "Waveform time" (s; 0 or less: ten
    // divisions of the time base), kept while the program runs.
    Waveforms waves;
    WaveformsLayout waveLayout;
    std::unique_ptr<WaveformComputation> waveComputation;
    double waveformTime = 0;

    // The frequency response's view: the last computation's data and the view's state, where its
    // parts lie, the sweep under way, and the sweep itself (a document setting).
    FrequencyResponse response;
    ResponseLayout responseLayout;
    std::unique_ptr<ResponseComputation> responseComputation;
    ResponseSweep responseSweep;

    // The owned windows; the main window takes no input while one is open.
    std::optional<PropertiesForm> properties; // while the properties window is open
    bool settingsWindowOpen = false;
    // The tallest client area an owned window may take: the screen's work area less a title bar
    // (pixels); 0 for no limit.
    int ownedWindowHeightLimit = 0;

    App();
    ~App();
};

inline void requestRedraw(App& app) { app.redrawRequested = true; }

// The element at a grid point of the canvas, as elementAt finds it: through the kept index of the
// circuit, made again after an edit, unless a move in flight has put elements elsewhere.
Element* elementAtPoint(const App& app, FloatPoint grid);

// What the editor's operations reach inside the App.
inline Workspace workspace(App& app) {
    return {app.sim, app.editor, app.view, app.uiScale, app.document.modified, app.circuitEdits};
}

} // namespace kestrovale
