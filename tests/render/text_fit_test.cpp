#include "render/text_fit.h"

#include "render/recording_gfx.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrovale {
namespace {

// The recording Gfx measures 0.5 × size per byte: at size 10, 5 pixels a character.
TEST(FitText, WholeOrCutAfterTheLastClauseThatFits) {
    RecordingGfx gfx;
    const std::string hint = "Drag to move, click a switch, wheel = zoom.";
    const struct {
        float width;
        const char* breakAt;
        const char* fitted;
    } cases[] = {
        {500, ", ", "Drag to move, click a switch, wheel = zoom."},
        {200, ", ", "Drag to move, click a switch…"},
        {100, ", ", "Drag to move…"},
        {40, ", ", ""},
        {100, " ", "Drag to move,…"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fitText(gfx, hint, 10, false, c.width, c.breakAt), c.fitted) << c.width;
}

TEST(SpreadLabels, ApartWithinTheBandAndMovedNoMoreThanNeeded) {
    const struct {
        std::vector<float> wanted;
        std::vector<float> placed;
    } cases[] = {
        {{50, 100, 150}, {50, 100, 150}},   // apart already
        {{100, 100, 100}, {100, 116, 132}}, // one spot: downwards
        {{195, 195}, {176, 192}},           // at the bottom: upwards
        {{5, 100}, {8, 100}},               // above the top
        {{120, 110}, {126, 110}},           // order kept as given
    };
    for (const auto& c : cases)
        EXPECT_EQ(spreadLabels(c.wanted, 16, 0, 200), c.placed) << c.wanted.size();
    // More than fit: the top edge wins and they stay apart.
    const std::vector<float> crowded = spreadLabels(std::vector<float>(20, 50), 16, 0, 200);
    for (std::size_t i = 1; i < crowded.size(); ++i)
        EXPECT_FLOAT_EQ(crowded[i] - crowded[i - 1], 16);
    EXPECT_FLOAT_EQ(crowded.front(), 8);
}

} // namespace
} // namespace kestrovale
