#pragma once
// What the views of results do alike with a computation that runs in slices between frames: step
// its job for a slice of wall time, and show its progress once it has taken long enough.

#include "app/frame.h"
#include "instruments/waveforms.h"
#include "platform/platform.h"

#include <optional>

namespace kestrovale {

// Advances the computation's job for `seconds` of wall time or to its end, reading the clock as a
// running frame does; true once it has ended.
template <class Computation> bool sliceEnds(Platform& platform, Computation& computation, double seconds) {
    StepClock clock(platform, seconds, computation.slowSteps);
    return !computation.job->advance([&] { return clock.stepDone(); });
}

// The part done of a computation (with its job and start) that has run long enough to show it.
template <class Computation>
std::optional<double> progressShown(Platform& platform, const Computation* computation) {
    if (!computation || platform.now() - computation->startedAt < progressDelay) return std::nullopt;
    return computation->job->fraction();
}

} // namespace kestrovale
