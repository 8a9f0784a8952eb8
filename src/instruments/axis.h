#pragma once
// Value axes with units: where the ticks of a range fall and how their labels read ("500 mV",
// "1.25 A"), for every plot of a quantity — the Waveforms view and its picture, and any view
// that plots a quantity against time or frequency.

#include <string>
#include <string_view>
#include <vector>

namespace kestrovale {

// A step of 1, 2 or 5 times a power of ten that divides `range` into about n parts; 1 for no range.
double niceStep(double range, int n);

struct AxisTick {
    double value = 0;
    std::string label;
    bool zero = false; // the tick at 0, which plots draw as their axis line
};

// A tick at every multiple of `step` from `bottom` to `top` (ends included, up to rounding), each
// labelled by axisLabel. A step that is not positive, or one that would make a thousand ticks,
// gives none.
std::vector<AxisTick> axisTicks(double bottom, double top, double step, std::string_view unit);

// A value on an axis whose ticks lie `step` apart, with its unit: at least three significant
// digits, and as many more as neighbouring ticks need to read differently ("10.02 V" beside
// "10.04 V"); "0 V" for the zero tick.
std::string axisLabel(double value, double step, std::string_view unit);

} // namespace kestrovale
