/*
 * Covers the view's pixel-grid transform, snapping, zoom and fit limits, pan limits and reset. It
 * then hit-tests circuits placed through the app fixture: which element a point finds, agreement
 * between the element index and a full scan, pick tolerance, connection-point radius and end
 * handles.
 */
#include "editor/view.h"

#include "app/app_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace kestrovale {
namespace {

TEST(ViewTransform, PixelAndGridAreInverse) {
    const View view{30, 100, -50};
    // Grid = (pixel - origin) / scale: (175 - 100) / 30 = 2.5 and (40 + 50) / 30 = 3.
    const FloatPoint grid = pixelToGrid(view, 175, 40);
    EXPECT_FLOAT_EQ(grid.x, 2.5f);
    EXPECT_FLOAT_EQ(grid.y, 3.0f);
    const FloatPoint back = gridToPixel(view, grid);
    EXPECT_FLOAT_EQ(back.x, 175);
    EXPECT_FLOAT_EQ(back.y, 40);
}

TEST(ViewTransform, SnapRoundsHalvesAwayFromZero) {
    const struct {
        FloatPoint in;
        IntPoint out;
    } cases[] = {{{2.5f, -2.5f}, {3, -3}},
                 {{0.5f, -0.5f}, {1, -1}},
                 {{2.49f, -2.49f}, {2, -2}},
                 {{-0.49f, 0.49f}, {0, 0}},
                 {{7.51f, -7.51f}, {8, -8}}};
    for (const auto& c : cases)
        EXPECT_EQ(snapToGrid(c.in), c.out) << c.in.x << ", " << c.in.y;
}

struct ZoomCase {
    float uiScale;
    float factor;
    float expectedScale; // after many turns of the wheel
};

class ZoomLimits : public testing::TestWithParam<ZoomCase> {};

// Forty turns drive the scale from 22 times uiScale to a clamp, which these cases put at 5 and 120
// times uiScale; the grid point under the mouse must not move.
TEST_P(ZoomLimits, StopAtTheClampAndKeepThePointUnderTheMouse) {
    const ZoomCase c = GetParam();
    View view{22 * c.uiScale, 300, 200};
    const FloatPoint before = pixelToGrid(view, 517, 333);
    for (int i = 0; i < 40; ++i)
        zoomAt(view, 517, 333, c.factor, c.uiScale);
    EXPECT_FLOAT_EQ(view.scale, c.expectedScale);
    const FloatPoint after = pixelToGrid(view, 517, 333);
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(WheelAndCommands, ZoomLimits,
                         testing::Values(ZoomCase{1, 1.15f, 120}, ZoomCase{1, 0.86956525f, 5},
                                         ZoomCase{1.5f, 1.25f, 180}, ZoomCase{1.5f, 0.8f, 7.5f}));

struct FitCase {
    const char* what;
    FloatRect bounds;
    FloatRect canvas;
    float uiScale;
    float expectedScale;
};

class FitView : public testing::TestWithParam<FitCase> {};

TEST_P(FitView, CentresTheBoundsWithinTheScaleLimits) {
    const FitCase c = GetParam();
    View view;
    fitView(view, c.bounds, c.canvas, c.uiScale);
    EXPECT_FLOAT_EQ(view.scale, c.expectedScale) << c.what;
    // The centre of the bounds lands on the centre of the (at least 50 px) canvas.
    const float w = std::max(50.0f, c.canvas.right - c.canvas.left);
    const float h = std::max(50.0f, c.canvas.bottom - c.canvas.top);
    const FloatPoint centre =
        gridToPixel(view, {(c.bounds.left + c.bounds.right) / 2, (c.bounds.top + c.bounds.bottom) / 2});
    EXPECT_NEAR(centre.x, c.canvas.left + w / 2, 1e-3) << c.what;
    EXPECT_NEAR(centre.y, c.canvas.top + h / 2, 1e-3) << c.what;
}

// Scale is the smaller of canvas over padded bounds each way, held between 8 and 34 times uiScale.
// The empty box gives min(240/24, 300/20) = 10, and the short canvas gives min(100/24, 50/20) =
// 2.5. The resistor's 9.8 padded units would give about 123 and are capped at 34.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitView,
    testing::Values(
        // The empty-circuit box plus the 2-unit margin is 24 × 20 units.
        FitCase{"empty box", {-10, -8, 10, 8}, {236, 48, 236 + 240, 48 + 300}, 1, 10},
        FitCase{"single resistor capped", {-0.9f, -0.9f, 4.9f, 0.9f}, {236, 48, 1440, 872}, 1, 34},
        FitCase{"cap scales with the interface", {-0.9f, -0.9f, 4.9f, 0.9f}, {0, 0, 2000, 2000}, 1.5f, 51},
        FitCase{"huge circuit floored", {0, 0, 1000, 600}, {236, 48, 1440, 872}, 1, 8},
        FitCase{"short canvas computes with 50 px", {-10, -8, 10, 8}, {0, 0, 100, 10}, 0.1f, 2.5f}));

// Panned and zoomed however far, the view stays on the grid, and a point beyond the grid's
// edge snaps to the edge instead of wrapping around to the other side.
TEST(ViewTransform, PanAndZoomStopAtTheEdgeOfTheGrid) {
    View view{20, 0, 0};
    for (int drag = 0; drag < 100; ++drag)
        panView(view, 1e12f, -1e12f);
    for (int notch = 0; notch < 100; ++notch)
        zoomAt(view, 500, 500, 0.8f, 1);
    const FloatPoint corner = pixelToGrid(view, 0, 0);
    EXPECT_LE(std::fabs(corner.x), 2147483648.0f);
    EXPECT_LE(std::fabs(corner.y), 2147483648.0f);
    EXPECT_EQ(snapToGrid({3e9f, -3e9f}), (IntPoint{INT_MAX, INT_MIN}));
    // A NaN coordinate snaps to 0 while the other still rounds its half away from zero.
    EXPECT_EQ(snapToGrid({std::nanf(""), 2.5f}), (IntPoint{0, 3}));
}

TEST(ResetView, HundredPercentWithTheOriginInTheMiddle) {
    View view{77, 1, 2};
    resetView(view, {236, 48, 1440, 872}, 1.5f);
    // Full size is 22 px per unit times uiScale, here 33. The origin goes to the canvas centre,
    // ((236 + 1440) / 2, (48 + 872) / 2) = (838, 460).
    EXPECT_FLOAT_EQ(view.scale, 33);
    EXPECT_FLOAT_EQ(view.originX, 838);
    EXPECT_FLOAT_EQ(view.originY, 460);
}

TEST(Rectangles, IncludeTheirEdges) {
    // Fields run left, top, right, bottom, as the corner checks show.
    const FloatRect r{10, 20, 30, 40};
    EXPECT_TRUE(contains(r, 10, 20));
    EXPECT_TRUE(contains(r, 30, 40));
    EXPECT_FALSE(contains(r, 30.01f, 40));
    EXPECT_FALSE(contains(r, 10, 19.99f));
}

class HitTest : public test::AppTest {};

TEST_F(HitTest, ComponentsWinOverWiresAndLaterOverEarlier) {
    Element& wire = place(KindWire, {0, 0}, {8, 0});
    Element& first = place(KindResistor, {2, 0}, {6, 0});
    // The resistor covers the wire at (4,0); at (7,0) only the wire remains.
    EXPECT_EQ(elementAt(app.sim.circuit.elements, {4, 0}, app.view, 1), &first);
    Element& second = place(KindResistor, {2, 0}, {6, 0});
    EXPECT_EQ(elementAt(app.sim.circuit.elements, {4, 0}, app.view, 1), &second);
    EXPECT_EQ(elementAt(app.sim.circuit.elements, {7, 0}, app.view, 1), &wire);
    EXPECT_EQ(elementAt(app.sim.circuit.elements, {7, 3}, app.view, 1), nullptr);
}

// The index only spares tests: at every point near a crowd of overlapping components, wires
// straight, slanted and long, and a transistor, at every zoom, it finds what testing every
// element finds.
TEST_F(HitTest, TheIndexFindsWhatTestingEveryElementFinds) {
    place(KindWire, {0, 0}, {8, 0});
    place(KindResistor, {2, 0}, {6, 0});
    place(KindResistor, {2, 0}, {6, 0}); // on top of the first
    place(KindWire, {0, 0}, {5, 5});
    place(KindWire, {5, 5}, {5, -3});
    place(KindCapacitor, {5, 1}, {5, 3}); // over the wire
    place(KindNPN, {1, 3});
    // Reaches far beyond the scanned area, so the index must still report it along y = 2.
    place(KindWire, {-2000000, 2}, {2000000, 2});
    place(KindWire, {6, 6}, {6, 6}); // no length
    const ElementList& elements = app.sim.circuit.elements;
    const ElementIndex index(elements);
    // Spans the low zoom clamp to the high, since tolerances change with zoom.
    for (const float scale : {5.0f, 22.0f, 120.0f}) {
        app.view.scale = scale;
        for (float x = -3; x <= 10; x += 0.125f)
            for (float y = -5; y <= 8; y += 0.125f) {
                const Element* everyElement = elementAt(elements, {x, y}, app.view, 1);
                ASSERT_EQ(elementAt(elements, {x, y}, app.view, 1, &index), everyElement)
                    << "scale " << scale << " at " << x << ", " << y;
            }
    }
}

// Pick distance is 7 px over the scale, floored at 0.45 units. At 120 px per unit, 7 px is about
// 0.06, so the floor rules; at 5 px per unit it is 1.4.
TEST_F(HitTest, ToleranceIsSevenPixelsButAtLeastFortyFiveHundredths) {
    Element& wire = place(KindWire, {0, 0}, {8, 0});
    const struct {
        float scale;
        float distance;
        bool hit;
    } cases[] = {
        {120, 0.44f, true},
        {120, 0.46f, false}, // high zoom: 0.45 units
        {5, 1.35f, true},
        {5, 1.45f, false}, // low zoom: 7 px = 1.4 units
    };
    for (const auto& c : cases) {
        app.view.scale = c.scale;
        const Element* found = elementAt(app.sim.circuit.elements, {4, c.distance}, app.view, 1);
        EXPECT_EQ(found == &wire, c.hit) << "scale " << c.scale << " distance " << c.distance;
    }
}

// The radius is 6 px over the scale, held between 0.25 and 0.45 units: 6/22 ≈ 0.27 at 22, the
// floor at 120 and the cap at 5. So (1.44, 0) lies 0.44 from (1,0) and hits, while (0.5, 0) lies
// 0.5 from both ends and finds nothing.
TEST_F(HitTest, ConnectionPointsWithinAClampedRadius) {
    place(KindWire, {0, 0}, {1, 0});
    place(KindWire, {1, 0}, {1, 5});
    const struct {
        float scale;
        FloatPoint p;
        std::optional<IntPoint> expected;
    } cases[] = {
        {22, {0.5f, 0}, std::nullopt}, // halfway between neighbours: neither
        {5, {0.5f, 0}, std::nullopt},  // even at the largest radius, 0.45
        {5, {1.44f, 0}, IntPoint{1, 0}},   {22, {0.27f, 0}, IntPoint{0, 0}}, // 6 px at 22 px per unit
        {120, {0.27f, 0}, std::nullopt},                                     // at least 0.25 units
        {120, {0.24f, 0}, IntPoint{0, 0}},
    };
    for (const auto& c : cases) {
        app.view.scale = c.scale;
        EXPECT_EQ(connectionPointAt(app.sim, c.p, app.view, 1), c.expected) << c.scale << " at " << c.p.x;
    }
}

TEST_F(HitTest, ConnectionPointsRebuildAnEditedCircuit) {
    place(KindWire, {0, 0}, {3, 0});
    // The second wire's end must be found straight after placing it.
    EXPECT_EQ(connectionPointAt(app.sim, {3, 0}, app.view, 1), (IntPoint{3, 0}));
    place(KindWire, {3, 0}, {3, 4});
    EXPECT_EQ(connectionPointAt(app.sim, {3, 4}, app.view, 1), (IntPoint{3, 4}));
}

// Scale 20 with the origin at (100,100) puts the wire's ends at pixels (100,100) and (200,100).
TEST_F(HitTest, HandlesOnlyOnSelectedTwoPointElements) {
    app.view = {20, 100, 100};
    Element& wire = place(KindWire, {0, 0}, {5, 0});
    Element& transistor = place(KindNPN, {10, 10});
    transistor.selected = true;
    // Second end of the wire lies at pixel (200, 100).
    EXPECT_FALSE(handleAt(app.sim.circuit.elements, 200, 100, app.view, 1));
    wire.selected = true;
    // The handle zone is a square reaching 7 px each way: (207, 93) is 7 px off on both axes yet
    // hits, while 207.5 misses.
    const auto hit = handleAt(app.sim.circuit.elements, 207, 93, app.view, 1);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->element, &wire);
    EXPECT_EQ(hit->end, 1);
    EXPECT_FALSE(handleAt(app.sim.circuit.elements, 207.5f, 100, app.view, 1));
    EXPECT_EQ(handleAt(app.sim.circuit.elements, 100, 100, app.view, 1)->end, 0);
}

} // namespace
} // namespace kestrovale
