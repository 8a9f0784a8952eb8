/*
 * Checks the plot-axis helpers: niceStep picks a tick spacing, and axisTicks places labelled ticks
 * on multiples of a step, making none when there would be too many.
 */
#include "instruments/axis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrovale {
namespace {

TEST(Axis, NiceStepsAreOneTwoOrFiveTimesAPowerOfTen) {
    struct Case {
        double range;
        int n;
        double step;
    };
    // The step is range over n moved to 1, 2 or 5 times a power of ten: 34/10 = 3.4 gives 2 and
    // 0.25/10 = 0.025 gives 0.02. A range of zero or below gives 1.
    const Case cases[] = {{0, 10, 1},   {-3, 10, 1},        {10, 10, 1},       {0.25, 10, 0.02},
                          {7, 10, 0.5}, {0.0078, 8, 0.001}, {1.4e-3, 1, 1e-3}, {34, 10, 2}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(niceStep(c.range, c.n), c.step) << c.range << " / " << c.n;
}

std::vector<std::string> labels(const std::vector<AxisTick>& ticks) {
    std::vector<std::string> out;
    for (const AxisTick& t : ticks)
        out.push_back(t.label);
    return out;
}

// Labels carry the unit with its prefix, and as many digits as tell neighbours apart.
TEST(Axis, TicksAreLabelledInTheirUnit) {
    const struct {
        double bottom, top, step;
        const char* unit;
        std::vector<std::string> labels;
    } cases[] = {
        {-0.12, 0.12, 0.05, "A", {"-100 mA", "-50 mA", "0 A", "50 mA", "100 mA"}},
        {-1.2, 1.2, 0.5, "V", {"-1 V", "-500 mV", "0 V", "500 mV", "1 V"}},
        {9.99, 10.07, 0.02, "V", {"10 V", "10.02 V", "10.04 V", "10.06 V"}},
        {0, 0.2, 0.05, "s", {"0 s", "50 ms", "100 ms", "150 ms", "200 ms"}},
        {0.0101, 0.0109, 0.0002, "W", {"10.2 mW", "10.4 mW", "10.6 mW", "10.8 mW"}},
        {1.5, 1.9, 1, "V", {}},
    };
    // Ticks sit on multiples of the step inside the range, so -0.12 to 0.12 in steps of 0.05 gives
    // five, and 1.5 to 1.9 in steps of 1 gives none.
    for (const auto& c : cases)
        EXPECT_EQ(labels(axisTicks(c.bottom, c.top, c.step, c.unit)), c.labels) << c.bottom << " … " << c.top;
    const std::vector<AxisTick> ticks = axisTicks(-1, 1, 1, "V");
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_TRUE(ticks[1].zero);
    EXPECT_FALSE(ticks[0].zero);
}

// However the range came about, the ticks stay few or there are none.
TEST(Axis, AStepThatWouldMakeThousandsOfTicksMakesNone) {
    EXPECT_TRUE(axisTicks(0, 1, 1e-9, "V").empty());
    EXPECT_TRUE(axisTicks(0, 1, 0, "V").empty());
    EXPECT_TRUE(axisTicks(0, 1, -0.1, "V").empty());
    EXPECT_TRUE(axisTicks(0, 1e300 * 1e10, 1, "V").empty());
    // 501 ticks across 0 to 1 are still allowed.
    EXPECT_EQ(axisTicks(0, 1, 0.002, "V").size(), 501u);
}

} // namespace
} // namespace kestrovale
