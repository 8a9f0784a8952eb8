#pragma once
// The self-check mode: every example circuit is loaded, simulated and photographed, the empty
// window and the catalogue too, and a log says which examples ran without an error.

#include <functional>
#include <string>

namespace kestrovale {

struct App;

// Where the pictures go; the backend paints them offscreen.
class ScreenshotWriter {
public:
    virtual ~ScreenshotWriter() = default;
    // The whole window as it would show the App now.
    virtual bool writeWindow(App& app, const std::string& pngPath) = 0;
    virtual bool writeCatalogue(const std::string& pngPath) = 0;
};

struct ExampleRun {
    std::string name; // file name without the extension
    bool loaded = false;
    long steps = 0;
    double simulatedTime = 0;
    std::string error; // empty when the example ran
    int nonConvergedSteps = 0;
};

struct EditingRun {
    std::string built;     // what the gestures made, for the log
    double ledCurrent = 0; // through the LED once the circuit has run
    std::string error;     // empty when every step did what it should
};

// From an empty window, builds a source, a resistor, an LED, wires and ground by palette
// choices, clicks, drags and keys; runs the circuit, undoes and redoes the last step.
EditingRun runEditingScenario(App& app);
// "editing: U1 R1 D1, 1 ground and 4 wires built by gestures; D1 carries 7.1 mA; undo and redo ok"
std::string editingLogLine(const EditingRun& run);

struct InstrumentsRun {
    std::string summary; // what the pictures show, for the log
    std::string error;   // empty when everything did what it should
};

// The example the instruments are photographed on.
constexpr const char* instrumentsExample = "rc_charging.kesv";

// Loads the example, adds the capacitor's voltage to the oscilloscope beside the generator's and
// runs it with the meter panel showing, photographed as "oscilloscope"; then opens the Waveforms
// view with the cursor in the middle of the plot, photographed as "waveforms". `photograph`
// writes the window under the name it is given and says whether it could.
InstrumentsRun runInstrumentsScenario(App& app, const std::string& examplePath,
                                      const std::function<bool(const std::string& name)>& photograph);
// "instruments: 2 oscilloscope traces of 600 samples beside 1 meter; waveforms of 2 traces …; ok",
// or the same for another scenario of the instruments.
std::string instrumentsLogLine(const InstrumentsRun& run, const char* scenario = "instruments");

// The example the frequency response is photographed on.
constexpr const char* responseExample = "common_emitter_amplifier.kesv";

// Loads the example and opens the frequency response's view with the cursor at 1 kHz,
// photographed as "frequency-response".
InstrumentsRun runResponseScenario(App& app, const std::string& examplePath,
                                   const std::function<bool(const std::string& name)>& photograph);

// The example photographed in the smallest window allowed.
constexpr const char* narrowWindowExample = "rlc_resonance.kesv";

// In a window of the smallest size allowed (1000 × 640), loads the example, runs it and
// photographs the window as "narrow", then its Waveforms view as "narrow-waveforms": the toolbar
// must show every button and the view a pane for each unit its traces use. The window gets its
// size back afterwards.
InstrumentsRun runNarrowWindowScenario(App& app, const std::string& examplePath,
                                        const std::function<bool(const std::string& name)>& photograph);
// "narrow window: every toolbar button shown; waveforms in 2 panes (V, A); ok"
std::string narrowWindowLogLine(const InstrumentsRun& run);

// 0.5 s of simulated time, or the circuit's waveform time when that is shorter.
double selfCheckDuration(const App& app);

// Loads the file and simulates it frame by frame as the running window would, without pauses.
ExampleRun runExample(App& app, const std::string& path);

// "name: 1234 steps, t = 500 ms, ok, 0 non-converged steps"
std::string selfCheckLogLine(const ExampleRun& run);

// Runs every .kesv file of `examplesFolder` in name order, the instruments and the frequency
// response scenarios when the folder holds their examples, then the editing scenario, and writes the pictures
// and selfcheck.log into `outputFolder`. True when everything ran without an error.
bool runSelfCheck(App& app, const std::string& outputFolder, const std::string& examplesFolder,
                  ScreenshotWriter& writer);

} // namespace kestrovale
