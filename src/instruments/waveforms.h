#pragma once
// The off-line transient analysis behind the Waveforms view: reset the simulator, run it over
// a span, record every meter and oscilloscope quantity (thinned to about 20 000 samples), and
// write the result as a CSV table. The view itself (drawing, cursor, zoom) lives elsewhere.

#include "io/document.h"
#include "render/color.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace kestrovale {

class Element;
class Sim;

// "V", "A" or "W".
const char* quantityUnit(int quantity);

// The quantity codes, each with its unit: voltage, current, power.
constexpr std::size_t quantityCount = 3;

// A vertical range the user chose for the values of one unit (by the wheel with Ctrl or by
// dragging); while off, the range follows the curves.
struct ManualRange {
    bool on = false;
    double bottom = 0;
    double top = 0;
};

struct WaveTrace {
    std::string name;
    int elementId = 0;
    int quantity = QuantityVoltage;
    Color color;
    std::vector<float> samples;
    bool visible = true;
};

// The data of the last computation and the view's state; none of it is saved.
struct Waveforms {
    bool waveformsValid = false;
    std::vector<float> waveTimes; // s, increasing
    std::vector<WaveTrace> waveTraces;
    double computedSpan = 0;
    double computedStep = 0;
    double viewStart = 0;
    double viewEnd = 0;
    std::array<ManualRange, quantityCount> manualRanges{}; // by quantity code
    double cursorTime = -1; // negative: no cursor
    int selectedTrace = 0;
    std::string circuitSnapshot;
    std::vector<ScopeRequest> scopeTraces; // the oscilloscope's, recorded besides the meters
    bool cursorDragging = false;
};

struct WaveformRun {
    double span = 0; // s
    double step = 0; // s; the run uses it clamped to 1e-9 … 0.1
    std::vector<ScopeRequest> scopeTraces; // the oscilloscope's traces, in its order
    // Told the fraction of the span done after every recorded sample (a progress display).
    std::function<void(double fraction)> progress;
};

// One computation, taken in as many slices as the caller likes: the window runs it between
// frames so that it stays responsive and can be cancelled, the command line in one go.
class WaveformJob {
  public:
    // Checks the request against the circuit and prepares the run: the simulator reset with the
    // run's step and the traces created. A refused request changes nothing; refusal() says why.
    // Traces met in `previous` keep their colour and visibility.
    WaveformJob(Sim& sim, const std::vector<WaveTrace>& previous, WaveformRun run);
    WaveformJob(const WaveformJob&) = delete;
    WaveformJob& operator=(const WaveformJob&) = delete;

    // Empty when the run was accepted.
    const std::string& refusal() const { return refusalText; }
    // Steps on until the span is covered, a step fails or `keepGoing` (asked after every step)
    // says stop. True while the run is unfinished.
    bool advance(const std::function<bool()>& keepGoing = {});
    // The part of the span covered, 0 … 1.
    double fraction() const;
    // Ends the run, also before its end (a cancel), and hands the result to `waves`: everything
    // recorded when the run completed or at least two samples exist, with its notice in
    // `message`; otherwise no valid data and the reason. The simulator gets its own step back and
    // stays at the time reached.
    bool finish(Waveforms& waves, std::string& message);

  private:
    Sim& sim;
    WaveformRun run;
    std::string refusalText;
    std::vector<float> times;
    std::vector<WaveTrace> traces;
    std::vector<Element*> recorded; // the element of every trace
    double liveDt = 0;
    double step = 0;
    double nextSampleTime = 0;
    // Asked after every step: the time from which the span counts as covered (half a step short
    // of its end), and the least time between samples.
    double coveredFrom = 0;
    double sampleSpacing = 0;
    bool failed = false;

    bool covered() const;
    void recordSample();
};

// The traces a computation records, in order and with their names, without samples: every
// voltmeter and ammeter, then the oscilloscope's traces that are new.
std::vector<WaveTrace> recordedTraces(const Sim& sim, const std::vector<ScopeRequest>& scopeTraces);

// Runs the computation from a reset simulator. On success (also a failure late enough to leave
// a partial result) returns true with the finishing notice in `message` (which counts the steps
// that ended at the Newton iteration limit, when there were any); otherwise returns false with
// the reason. The caller stops the live simulation and clears the oscilloscope's
// samples first, and shows the message afterwards. The simulator is left at the end of the
// run with its own dt.
bool runWaveforms(Sim& sim, Waveforms& waves, const WaveformRun& run, std::string& message);

// The warning that `steps` steps of a computation ended at the Newton iteration limit, so its
// results are not to be trusted.
std::string iterationLimitWarning(int steps);

// The value of a quantity code (voltage, current, power) of an element.
double quantityValue(const Element& element, int quantity);

// The designator, or the kind's name without one, then ": U", ": I" or ": P".
std::string quantityTraceName(const Element& element, int quantity);
// A trace's name in the view and the CSV: a voltmeter's voltage and an ammeter's current keep
// the bare name, anything else is a quantityTraceName.
std::string waveTraceName(const Element& element, int quantity);

// A run shows its progress once it has taken this long (s).
constexpr double progressDelay = 0.5;
// "Computing waveforms… 42 %" in the interface language.
std::string computingText(double fraction);

// The setting "Waveform time" when positive, otherwise ten divisions of the time base.
double effectiveWaveformTime(double waveformTimeSetting, int timeBaseIndex);

// The circuit as the last computation saw it; a different text means the data is stale.
std::string waveformSnapshot(const Sim& sim);

// The CSV table: byte-order mark, a header of "t [s]" and "name [unit]" columns, ';' between
// fields, "\r\n" after lines, numbers "%.6g" with a decimal comma in Slovak.
std::string waveformsCsv(const Waveforms& waves, int language);
// Written in one step like a circuit save; the reason when it could not be.
FileFailure writeWaveformsCsv(const std::string& path, const Waveforms& waves, int language);
// "Could not save the file." in the interface language.
const char* csvUnwritableMessage();

} // namespace kestrovale
