#pragma once
// The frequency response: a small-signal analysis about the circuit's direct-current operating
// point, swept over a logarithmic range of frequencies. One independent source is the input,
// driven with 1 (V or A); every voltmeter, voltage probe and ammeter, and every oscilloscope
// voltage or current, is an output, read as gain in dB (20·log10 of the output per unit input)
// and phase in degrees, unwrapped along the sweep, with its peak and −3 dB frequencies. Also the
// CSV table. The view (drawing, cursor, zoom) lives in response_view.h.

#include "io/document.h"
#include "render/color.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrovale {

class Element;
class Sim;

// A gain that is exactly zero (an output no small signal reaches) reads this, not −∞.
constexpr double silentGain = -300;

// The peak of a trace and the frequencies where it has fallen 3 dB (to 1/√2) below it, found
// beside the peak within the sweep; 0 where there is none.
struct ResponseMarkers {
    double peakFrequency = 0; // Hz
    double peakGain = 0;      // dB
    double lowerCutoff = 0;   // Hz
    double upperCutoff = 0;   // Hz

    // A peak is marked only where the trace falls 3 dB below it somewhere.
    bool hasPeak() const { return lowerCutoff > 0 || upperCutoff > 0; }
    bool hasBand() const { return lowerCutoff > 0 && upperCutoff > 0; }
    double bandwidth() const { return upperCutoff - lowerCutoff; }
    // f0 / bandwidth, where both cut-offs exist.
    double quality() const { return peakFrequency / bandwidth(); }
};

struct ResponseTrace {
    std::string name; // as in the Waveforms view
    int elementId = 0;
    int quantity = QuantityVoltage;
    Color color;
    std::vector<double> gain;  // dB, one value per frequency
    std::vector<double> phase; // degrees, unwrapped
    ResponseMarkers markers;
    bool visible = true;
};

// The data of the last computation and the view's state; none of it is saved.
struct FrequencyResponse {
    bool valid = false;
    std::vector<double> frequencies; // Hz, increasing
    std::vector<ResponseTrace> traces;
    std::string inputName;
    ResponseSweep computed; // the sweep it was computed for
    double viewFrom = 0;    // the visible frequency window, Hz
    double viewTo = 0;
    double cursorFrequency = -1; // Hz; negative: no cursor
    int selectedTrace = 0;
    std::string circuitSnapshot;
    bool cursorDragging = false;
};

struct ResponseRun {
    ResponseSweep sweep;
    std::vector<ScopeRequest> scopeTraces; // the oscilloscope's traces, in its order
    // Told the fraction of the sweep done after every frequency (a progress display).
    std::function<void(double fraction)> progress;
};

// The sources that may drive the circuit: supply rails, DC sources and batteries, generators,
// current sources, logic inputs and clocks, in circuit order.
bool isResponseInput(const Element& element);
std::vector<const Element*> responseInputs(const Sim& sim);
// The sweep's input: the element `inputId` names when it is a source, else the first AC or
// square-wave generator, else the first source; null when the circuit has none.
const Element* responseInput(const Sim& sim, int inputId);

// The frequencies of a sweep: from `from` up by pointsPerDecade per decade, as far as `to`.
std::vector<double> sweepFrequencies(const ResponseSweep& sweep);

struct SmallSignalSweep;

// One computation. The operating point is found and the circuit linearised when the job is made,
// on the simulator's circuit as it stands, which the job leaves as it was; the sweep itself needs
// the circuit no more and is taken in as many slices as the caller likes: the window between
// frames, so that it stays responsive and can be cancelled, the command line in one go.
class ResponseJob {
  public:
    // Traces met in `previous` keep their colour and visibility. A refused request changes
    // nothing; refusal() says why.
    ResponseJob(Sim& sim, const std::vector<ResponseTrace>& previous, ResponseRun run);
    ~ResponseJob();
    ResponseJob(const ResponseJob&) = delete;
    ResponseJob& operator=(const ResponseJob&) = delete;

    // Empty when the computation was accepted.
    const std::string& refusal() const { return refusalText; }
    // Solves frequency after frequency until the sweep is done, a solve fails or `keepGoing`
    // (asked after every frequency) says stop. True while the sweep is unfinished.
    bool advance(const std::function<bool()>& keepGoing = {});
    // The part of the sweep done, 0 … 1.
    double fraction() const;
    // Ends the job, also before its end (a cancel), and hands the result to `response`: the
    // whole sweep, or the part done when a cancel leaves at least two frequencies, with the
    // markers and the notice in `message`; otherwise no valid data and the reason.
    bool finish(FrequencyResponse& response, std::string& message);

  private:
    ResponseRun run;
    std::string refusalText;
    std::string notes; // outputs left out, said with the notice
    std::string inputName;
    std::vector<double> frequencies;
    std::size_t done = 0;
    std::vector<ResponseTrace> traces;
    std::unique_ptr<SmallSignalSweep> system;
    std::string failure; // a frequency at which the circuit has no solution

    void prepare(Sim& sim, const std::vector<ResponseTrace>& previous);
    void record(std::size_t index);
    void findMarkers(ResponseTrace& trace, std::size_t traceIndex) const;
};

// Runs the whole computation at once. True with the notice in `message`, otherwise false with
// the reason; the simulation is left as it was.
bool runFrequencyResponse(Sim& sim, FrequencyResponse& response, const ResponseRun& run,
                          std::string& message);

// "Computing the frequency response… 42 %" in the interface language.
std::string responseComputingText(double fraction);

// The markers of a trace in words: "f0 = 1.59 kHz, B = 159 Hz, Q = 10", "fc = 159 Hz", or
// empty when it has none.
std::string markerSummary(const ResponseMarkers& markers);

// The CSV table: byte-order mark, a header of "f [Hz]" and for every trace "NAME: |H| [dB]" and
// "NAME: φ [°]", ';' between fields, "\r\n" after lines, numbers "%.6g" with a decimal comma in
// Slovak.
std::string responseCsv(const FrequencyResponse& response, int language);
FileFailure writeResponseCsv(const std::string& path, const FrequencyResponse& response, int language);

} // namespace kestrovale
