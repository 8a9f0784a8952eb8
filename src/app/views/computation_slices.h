#pragma once
// What the views of results do alike with a computation that runs in slices between frames: step
// its job for a slice of wall time, and show its progress once it has taken long enough.

#include "instruments/waveforms.h"
#include "platform/platform.h"

#include <optional>

namespace kestrovale {

// Advances `job` for `seconds` of wall time or to its end; true once it has ended.
template <class Job> bool sliceEnds(Platform& platform, Job& job, double seconds) {
    const double until = platform.now() + seconds;
    return !job.advance([&] { return platform.now() < until; });
}

// The part done of a computation (with its job and start) that has run long enough to show it.
template <class Computation>
std::optional<double> progressShown(Platform& platform, const Computation* computation) {
    if (!computation || platform.now() - computation->startedAt < progressDelay) return std::nullopt;
    return computation->job->fraction();
}

} // namespace kestrovale
