/*
 * Places ticks at whole multiples of a step across a range and labels each through formatQuantity
 * with just enough significant digits. niceStep picks the step, axisTicks walks its multiples and
 * calls axisLabel for each tick.
 */
#include "instruments/axis.h"

#include "model/si_number.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

namespace {

// However far an axis was zoomed, it has at most this many ticks, so a paint always ends.
constexpr double tickLimit = 1000;

} // namespace

// Example: range 17 and n 5 give r = 3.4, p = 1 and m = 3.4, so the step is 2; a NaN, infinite or
// non-positive range gives 1.
double niceStep(double range, int n) {
    if (!(range > 0) || !std::isfinite(range)) return 1;
    const double r = range / n, p = std::pow(10.0, std::floor(std::log10(r))), m = r / p;
    return p * (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10);
}

std::vector<AxisTick> axisTicks(double bottom, double top, double step, std::string_view unit) {
    std::vector<AxisTick> ticks;
    if (!(step > 0) || !std::isfinite(bottom) || !std::isfinite(top)) return ticks;
    // The 1e-6 keeps an end that division lands just below: 0.3 / 0.1 is 2.9999999999999996, and
    // it still yields the tick at 3.
    const double first = std::ceil(bottom / step), last = std::floor(top / step + 1e-6);
    // The negated test also refuses a NaN difference, which happens when top / step overflows to
    // infinity.
    if (!(last - first < tickLimit)) return ticks;
    for (double k = first; k <= last; ++k) {
        const double v = k * step;
        // k can be −0.0 (ceil(−0.3)), and it still compares equal to 0; forcing 0.0 keeps the
        // label from reading "-0".
        const bool zero = k == 0;
        ticks.push_back({zero ? 0.0 : v, axisLabel(zero ? 0.0 : v, step, unit), zero});
    }
    return ticks;
}

std::string axisLabel(double value, double step, std::string_view unit) {
    if (value == 0) return formatQuantity(0, unit, 1);
    // Example: value 10.02 and step 0.02 give 1 − (−2) + 1 = 4 digits, so the label reads "10.02".
    const int needed = int(std::floor(std::log10(std::fabs(value))) - std::floor(std::log10(step))) + 1;
    return formatQuantity(value, unit, std::clamp(needed, 3, 15));
}

} // namespace kestrovale
