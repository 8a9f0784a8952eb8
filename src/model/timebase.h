#pragma once
// The oscilloscope's time-per-division steps: 1, 2, 5 µs … 1, 2, 5 s.

#include <array>

namespace kestrovale {

constexpr std::array<double, 21> timePerDivisionSteps = {
    1e-6, 2e-6, 5e-6, 1e-5, 2e-5, 5e-5, 1e-4, 2e-4, 5e-4, 0.001, 0.002,
    0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5};

// 10 ms per division.
constexpr int defaultTimeBaseIndex = 12;

// The step nearest to `seconds` on a logarithmic scale (the first of equal distances); the
// shortest for zero or less, the longest for infinity, -1 for NaN.
int nearestTimeBaseIndex(double seconds);

} // namespace kestrovale
