#pragma once
// The Waveforms view in the window: opening and closing it, the computation that runs in slices
// between frames on a copy of the circuit (so the window stays responsive, the circuit can be
// edited meanwhile and Esc cancels it), and saving the result as CSV.

#include "instruments/waveforms.h"
#include "sim/sim.h"

#include <memory>
#include <optional>
#include <string>

namespace kestrovale {

struct App;
class Gfx;

// A computation under way: its own copy of the circuit, the job stepping it, and the circuit's
// text when it began.
struct WaveformComputation {
    Sim sim;
    std::unique_ptr<WaveformJob> job;
    std::string snapshot;
    std::vector<ScopeRequest> scopeTraces;
    double span = 0;      // s
    double startedAt = 0; // s on the platform clock
    bool slowSteps = false; // its steps took over slowStepSeconds each when last timed
};

// A slice of computation gets this much wall time per frame (s).
constexpr double computationSlice = 0.05;

void setWaveformsOpen(App& app, bool open);
// Starts a computation over the waveform time with the simulator's step. The first half second
// runs at once, so a short run is done before the next frame; a longer one goes on in slices.
void recalculateWaveforms(App& app);
// Whether the curves shown, or under computation, belong to the circuit as it is now (its
// elements and time step), to the oscilloscope's traces and to the present waveform time.
bool waveformsCurrent(const App& app);
// One slice of a computation under way; the frame calls it.
void advanceWaveformComputation(App& app);
// Ends a computation under way now, keeping what it has recorded.
void cancelWaveformComputation(App& app);
// Forgets computed and computing waveforms, as loading a circuit does.
void discardWaveforms(App& app);
bool waveformsComputing(const App& app);
// The part done of a computation that has taken long enough to show its progress.
std::optional<double> shownWaveformProgress(const App& app);
// The setting, or ten divisions of the time base while it is 0 or less.
double currentWaveformTime(const App& app);

// The view in the window, with the progress of a long computation over its plot.
void paintWaveformsView(App& app, Gfx& gfx);
void showWaveformsFullRange(App& app);

} // namespace kestrovale
