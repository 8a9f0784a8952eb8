/*
 * Checks that placeTooltip keeps a box of the given width and 60 pixels high inside bounds. The
 * box opens at the pointer when there is room. Past the right edge it shifts left: 1440 − 200 =
 * 1240. When it would pass the bottom (850 + 60 > 872) it opens above. A box wider than the bounds
 * starts at the left edge.
 */
#include "render/tooltip.h"

#include <gtest/gtest.h>

namespace kestrovale {
namespace {

TEST(Tooltip, StaysInsideItsBounds) {
    const FloatRect bounds{0, 48, 1440, 872};
    const struct {
        const char* what;
        float x, y;
        FloatRect expected;
    } cases[] = {
        {"room enough", 100, 100, {100, 100, 300, 160}},
        {"right edge: shifted left", 1400, 100, {1240, 100, 1440, 160}},
        {"bottom: opens above", 100, 850, {100, 760, 300, 820}},
        {"corner: both", 1400, 850, {1240, 760, 1440, 820}},
        {"wider than the bounds: starts at the left", 100, 100, {0, 100, 1600, 160}},
    };
    for (const auto& c : cases) {
        // The width is taken from each expected rectangle.
        const float width = c.expected.right - c.expected.left;
        EXPECT_EQ(placeTooltip(c.x, c.y, width, 60, bounds, 1), c.expected) << c.what;
    }
}

} // namespace
} // namespace kestrovale
