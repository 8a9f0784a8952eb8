/*
 * Checks how layoutWindow splits the client area into toolbar, palette, canvas, scope and status
 * rectangles. Each case sets window size, interface scale and scope and waveform visibility on a
 * new App, lays it out once and compares all five rectangles, given as left, top, right, bottom.
 */
#include "app/layout.h"

#include "app/app_fixture.h"

#include <gtest/gtest.h>

namespace kestrovale {
namespace {

struct LayoutCase {
    const char* what;
    float width, height, uiScale;
    bool scopeVisible, waveformsOpen;
    WindowAreas expected;
};

class LayoutWindow : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutWindow, SplitsTheClientArea) {
    const LayoutCase& c = GetParam();
    App app;
    app.clientWidth = c.width;
    app.clientHeight = c.height;
    app.uiScale = c.uiScale;
    app.scopeVisible = c.scopeVisible;
    app.waveformsOpen = c.waveformsOpen;
    layoutWindow(app);
    EXPECT_EQ(app.areas.toolbar, c.expected.toolbar) << c.what;
    EXPECT_EQ(app.areas.palette, c.expected.palette) << c.what;
    EXPECT_EQ(app.areas.canvas, c.expected.canvas) << c.what;
    EXPECT_EQ(app.areas.scope, c.expected.scope) << c.what;
    EXPECT_EQ(app.areas.status, c.expected.status) << c.what;
}

constexpr FloatRect nowhere{-9, -9, -9, -9};

// At scale 1 the toolbar is 48 px, the palette 236 px wide and the status bar 28 px, and scale 2
// doubles each. The scope takes 30 % of the height, kept within 160 and 300 px times the scale:
// 900 gives 270, 500 gives 150 raised to 160, and 2400 gives 720 cut to 600.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutWindow,
    testing::Values(
        LayoutCase{"no scope", 1440, 900, 1, false, false,
                   {{0, 0, 1440, 48}, {0, 48, 236, 872}, {236, 48, 1440, 872}, {236, 872, 1440, 872}, {0, 872, 1440, 900}}},
        LayoutCase{"scope takes 30 % of the height", 1440, 900, 1, true, false,
                   {{0, 0, 1440, 48}, {0, 48, 236, 872}, {236, 48, 1440, 602}, {236, 602, 1440, 872}, {0, 872, 1440, 900}}},
        LayoutCase{"scope at least 160 px", 1000, 500, 1, true, false,
                   {{0, 0, 1000, 48}, {0, 48, 236, 472}, {236, 48, 1000, 312}, {236, 312, 1000, 472}, {0, 472, 1000, 500}}},
        LayoutCase{"scope at most 300 px, scaled", 3000, 2400, 2, true, false,
                   {{0, 0, 3000, 96}, {0, 96, 472, 2344}, {472, 96, 3000, 1744}, {472, 1744, 3000, 2344}, {0, 2344, 3000, 2400}}},
        LayoutCase{"waveforms hide the panels from hit tests", 1440, 900, 1, true, true,
                   {{0, 0, 1440, 48}, nowhere, nowhere, nowhere, {0, 872, 1440, 900}}}));

} // namespace
} // namespace kestrovale
