#pragma once
// The frequency response's view in the window: opening and closing it, the computation (its
// operating point and linearisation on the window's circuit as it stands, then the sweep in slices
// between frames, so the window stays responsive and Esc cancels it), its input and range, and
// its picture.

#include "instruments/frequency_response.h"

#include <memory>
#include <optional>
#include <string>

namespace kestrovale {

struct App;
class Gfx;

// A computation under way: the job sweeping the linearised circuit, and what it was asked for.
struct ResponseComputation {
    std::unique_ptr<ResponseJob> job;
    std::string snapshot; // the circuit's text when it began
    ResponseSweep sweep;
    double startedAt = 0; // s on the platform clock
    bool slowSteps = false; // its frequencies took over slowStepSeconds each when last timed
};

// Opening closes the Waveforms view and computes unless the response shown is current.
void setResponseOpen(App& app, bool open);
// Starts a computation over the circuit's sweep. The first half second runs at once, so a small
// circuit is done before the next frame; a large one goes on in slices.
void recalculateResponse(App& app);
// Whether the response shown, or under computation, belongs to the circuit as it is now and to
// its present sweep.
bool responseCurrent(const App& app);
// One slice of a computation under way; the frame calls it.
void advanceResponseComputation(App& app);
// Ends a computation under way now, keeping what it has swept.
void cancelResponseComputation(App& app);
// Forgets the computed and computing response, as loading a circuit does.
void discardResponse(App& app);
bool responseComputing(const App& app);
// The part done of a computation that has taken long enough to show its progress.
std::optional<double> shownResponseProgress(const App& app);

// A new sweep (its input or range): an open view whose response no longer fits computes anew.
// False when it is the sweep already set. The sweep is saved with the circuit, so the caller
// counts the document as modified.
bool setResponseSweep(App& app, const ResponseSweep& sweep);

// The ranges the context menu offers: from, to (Hz).
struct SweepRange {
    double from, to;
};
inline constexpr SweepRange responseRanges[] = {{1, 1e6}, {10, 1e5}, {20, 2e4}, {0.1, 1e4}, {100, 1e7}};

void paintResponseView(App& app, Gfx& gfx);
void showResponseWholeSweep(App& app);

} // namespace kestrovale
