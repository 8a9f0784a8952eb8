/*
 * Picks the oscilloscope step closest to a duration, comparing logarithms so that ratios, not
 * differences, count.
 */
#include "model/timebase.h"

#include <cmath>

namespace kestrovale {

int nearestTimeBaseIndex(double seconds) {
    if (std::isnan(seconds)) return -1;
    if (seconds <= 0) return 0;
    if (std::isinf(seconds)) return int(timePerDivisionSteps.size()) - 1;
    const double target = std::log(seconds);
    int best = 0;
    double bestDistance = INFINITY;
    for (int i = 0; i < int(timePerDivisionSteps.size()); ++i) {
        // For 3 ms: ln(3/2) ≈ 0.405 against 2 ms and ln(5/3) ≈ 0.511 against 5 ms, so index 10 (2
        // ms) wins.
        const double distance = std::fabs(std::log(timePerDivisionSteps[i]) - target);
        // Strict less-than keeps the earlier, shorter step when two distances tie.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace kestrovale
