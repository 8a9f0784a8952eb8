/*
 * Tests the drawing helpers that Gfx offers above its backend, using RecordingGfx, whose log shows
 * what reaches the backend after Gfx has adjusted it. The tests cover the minimum outline width,
 * point lists too short to draw, the cutoff for unreadable text, opacity and font keys. They also
 * cover the move from grid units to pixels, the local frames used for symbols and their agreement
 * with the model's pin positions, arc and Bézier sampling, and layers.
 */
#include "model/element.h"
#include "render/gfx.h"
#include "recording_gfx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace kestrovale {
namespace {

// Compares both coordinates separately, with 1e-4 as the default slack for float rounding in the
// transforms.
void expectNear(FloatPoint actual, FloatPoint expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

struct WidthCase {
    float requested;
    float painted;
};

// Each case gives the width asked of the draw… forms and the width the backend must receive.
class StrokeWidthTest : public ::testing::TestWithParam<WidthCase> {};

// Every outline reaches the backend at least 0.6 pixels wide, whichever operation draws it.
TEST_P(StrokeWidthTest, OutlinesHaveTheMinimumWidth) {
    const WidthCase c = GetParam();
    RecordingGfx gfx;
    const FloatPoint points[] = {{0, 0}, {5, 0}, {5, 5}};
    gfx.drawLine({0, 0}, {10, 0}, {}, c.requested);
    gfx.drawPolyline(points, {}, c.requested, false);
    gfx.drawCircle({0, 0}, 3, {}, c.requested, false);
    gfx.drawRoundRect({0, 0, 4, 4}, 1, {}, c.requested, false);
    // Each of the four calls reaches the backend as exactly one call; the open three-point
    // polyline arrives as one Path.
    ASSERT_EQ(gfx.calls.size(), 4u);
    for (const Call& call : gfx.calls) EXPECT_FLOAT_EQ(call.width, c.painted);
}

// Widths of 0, 0.3 and 0.6 are raised to or kept at 0.6, while 2.5 passes unchanged, so the floor
// only lifts and never lowers.
INSTANTIATE_TEST_SUITE_P(Widths, StrokeWidthTest,
                         ::testing::Values(WidthCase{0, 0.6f}, WidthCase{0.3f, 0.6f}, WidthCase{0.6f, 0.6f},
                                           WidthCase{2.5f, 2.5f}));

// The 0.6 floor applies only to outlines; filled circles and rounded rectangles keep width 0.
TEST(GfxTest, FilledShapesKeepTheirWidthUntouched) {
    RecordingGfx gfx;
    gfx.drawCircle({0, 0}, 3, {}, 0, true);
    gfx.drawRoundRect({0, 0, 4, 4}, 1, {}, 0, true);
    for (const Call& call : gfx.calls) EXPECT_EQ(call.width, 0);
}

struct PointListCase {
    int points;
    bool closed;
    bool polygon;
    std::optional<Op> painted; // nothing when the list is too short to draw
};

class PointListTest : public ::testing::TestWithParam<PointListCase> {};

TEST_P(PointListTest, ShortListsDegradeOrVanish) {
    const PointListCase c = GetParam();
    RecordingGfx gfx;
    std::vector<FloatPoint> points;
    // Points (i, i²) are all distinct, for example (0,0), (1,1), (2,4).
    for (int i = 0; i < c.points; ++i) points.push_back({float(i), float(i * i)});
    if (c.polygon)
        gfx.fillPolygon(points, {});
    else
        gfx.drawPolyline(points, {}, 1, c.closed);
    // No expected op means the helper must make no backend call at all.
    if (!c.painted) {
        EXPECT_TRUE(gfx.calls.empty());
        return;
    }
    ASSERT_EQ(gfx.calls.size(), 1u);
    EXPECT_EQ(gfx.calls[0].op, *c.painted);
    EXPECT_EQ(gfx.calls[0].points.size(), std::size_t(c.points));
    EXPECT_EQ(gfx.calls[0].closed, c.closed);
}

// One point draws nothing; two open points become a Line; two closed points, or three open ones,
// become a Path; a polygon needs three points and otherwise vanishes.
INSTANTIATE_TEST_SUITE_P(Lists, PointListTest,
                         ::testing::Values(PointListCase{1, false, false, std::nullopt},
                                           PointListCase{2, false, false, Op::Line},
                                           PointListCase{2, true, false, Op::Path},
                                           PointListCase{3, false, false, Op::Path},
                                           PointListCase{2, false, true, std::nullopt},
                                           PointListCase{3, false, true, Op::Fill}));

template <std::size_t... I>
void drawManyPointsShortForm(Gfx& gfx, std::index_sequence<I...>) {
    // The pack expands into a braced list of one point per index; this short form keeps only the
    // first 64 of them.
    gfx.polyline({FloatPoint{float(I), 0}...}, {}, 0.1f);
    gfx.polygon({FloatPoint{float(I), float(I % 2)}...}, {});
}

TEST(GfxTest, ShortFormStopsAtTheSixtyFourthPointButTheVectorFormDoesNot) {
    RecordingGfx gfx;
    drawManyPointsShortForm(gfx, std::make_index_sequence<70>{});
    std::vector<FloatPoint> many(70);
    for (int i = 0; i < 70; ++i) many[i] = {float(i), float(i % 2)};
    gfx.polyline(many, {}, 0.1f);
    // The short-form polyline and polygon give one call each, cut to 64 points, while the vector
    // polyline keeps all 70.
    ASSERT_EQ(gfx.calls.size(), 3u);
    EXPECT_EQ(gfx.calls[0].points.size(), 64u);
    EXPECT_EQ(gfx.calls[1].points.size(), 64u);
    EXPECT_EQ(gfx.calls[2].points.size(), 70u);
}

struct TextSizeCase {
    float size; // grid units
    float scale;
    bool drawn;
};

class SmallTextTest : public ::testing::TestWithParam<TextSizeCase> {};

// Text below five pixels is unreadable; both grid-unit helpers skip it.
TEST_P(SmallTextTest, TextBelowFivePixelsIsSkipped) {
    const TextSizeCase c = GetParam();
    RecordingGfx gfx;
    gfx.scale = c.scale;
    // Size is in grid units; the pixel size is size × scale, and only texts of at least 5 pixels
    // are drawn.
    gfx.localText({1, 1}, "R1", {.size = c.size});
    gfx.gridText({1, 1}, "R1", {.size = c.size});
    const auto texts = gfx.callsOf(Op::Text);
    ASSERT_EQ(texts.size(), c.drawn ? 2u : 0u);
    // Each drawn text reaches the backend with its size already turned into pixels.
    for (const Call& t : texts) EXPECT_FLOAT_EQ(t.style.size, c.size * c.scale);
}

// 0.2 × 20 = 4 px is skipped; 0.2 × 26 = 5.2 px is drawn; 0.25 × 20 = 5 px is drawn, so exactly
// five pixels is enough; 0.62 × 8 = 4.96 px is skipped.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallTextTest,
                         ::testing::Values(TextSizeCase{0.2f, 20, false}, TextSizeCase{0.2f, 26, true},
                                           TextSizeCase{0.25f, 20, true}, TextSizeCase{0.62f, 8, false}));

TEST(GfxTest, EmptyTextIsNeitherDrawnNorMeasuredByTheBackend) {
    RecordingGfx gfx;
    gfx.drawText({0, 0}, "", {.size = 12});
    EXPECT_TRUE(gfx.calls.empty());
    // Gfx answers for empty text itself: width 0 and height 1.3 × 12 = 15.6, not the 1.2 × 12 =
    // 14.4 that RecordingGfx's textExtent would give.
    const FloatPoint empty = gfx.measureText("", 12, false);
    EXPECT_FLOAT_EQ(empty.x, 0);
    EXPECT_FLOAT_EQ(empty.y, 15.6f);
    // Non-empty text goes to the backend: 0.5 × 12 × 2 = 12 > 0.
    EXPECT_GT(gfx.measureText("ab", 12, false).x, 0);
}

TEST(GfxTest, OpacityFadesEveryColourItPasses) {
    RecordingGfx gfx;
    gfx.opacity = 0.6f;
    gfx.drawLine({0, 0}, {1, 1}, rgb(0x102030, 0.5f), 1);
    gfx.drawText({0, 0}, "x", {.color = rgb(0x102030)});
    ASSERT_EQ(gfx.calls.size(), 2u);
    // Opacity multiplies the alpha of every colour: 0.5 × 0.6 = 0.3 for the line; the text's full
    // alpha becomes 0.6.
    EXPECT_FLOAT_EQ(gfx.calls[0].color.a, 0.3f);
    EXPECT_FLOAT_EQ(gfx.calls[1].color.a, 0.6f);
    // Only alpha is faded; the colour channels pass unchanged.
    EXPECT_FLOAT_EQ(gfx.calls[0].color.r, rgb(0x102030).r);
}

TEST(GfxTest, FontsAreSharedPerQuarterPixel) {
    // Sizes are rounded to quarter pixels: 13.0 × 4 = 52 and 13.1 × 4 = 52.4 both round to 52, so
    // the two sizes share a font.
    EXPECT_EQ(textFormatKey(13.0f, false, false), textFormatKey(13.1f, false, false));
    EXPECT_NE(textFormatKey(13.1f, false, false), textFormatKey(13.2f, false, false));
    // 13.2 × 4 = 52.8 rounds to 53, and with both flags false the key is that quarter count times
    // 4.
    EXPECT_EQ(textFormatKey(13.2f, false, false), 53 * 4);
    // Each boolean flag changes the key, and the two flags give keys that differ from each other.
    EXPECT_NE(textFormatKey(13, true, false), textFormatKey(13, false, false));
    EXPECT_NE(textFormatKey(13, false, true), textFormatKey(13, true, false));
}

TEST(GfxTest, HelpersScaleAndMoveToPixels) {
    RecordingGfx gfx;
    gfx.scale = 40;
    gfx.originX = 100;
    gfx.originY = -20;
    // Grid to pixels is p × scale + origin: (1,2) becomes (140, 60) and (3,2) becomes (220, 60);
    // the width 0.11 × 40 = 4.4 px.
    gfx.line({1, 2}, {3, 2}, {}, 0.11f);
    gfx.circle({1, 1}, 0.5f, {}, 0.1f);
    ASSERT_EQ(gfx.calls.size(), 2u);
    expectNear(gfx.calls[0].points[0], {140, 60});
    expectNear(gfx.calls[0].points[1], {220, 60});
    EXPECT_FLOAT_EQ(gfx.calls[0].width, 4.4f);
    // The radius is scaled too: 0.5 × 40 = 20.
    EXPECT_FLOAT_EQ(gfx.calls[1].radius, 20);
}

TEST(GfxTest, RectanglesTurnWithTheLocalFrame) {
    RecordingGfx gfx;
    gfx.scale = 1;
    gfx.setLocalOriented({0, 0}, 1, false);
    // fillRect reaches the backend as a filled path of four turned corners, not as a rectangle.
    gfx.fillRect({0, 0}, {2, 1}, {});
    ASSERT_EQ(gfx.calls.size(), 1u);
    // Rotation 1 maps (x, y) to (−y, x): the corners (0,0), (2,0), (2,1) and (0,1) become these,
    // in the same order.
    const std::vector<FloatPoint> expected = {{0, 0}, {0, 2}, {-1, 2}, {-1, 0}};
    ASSERT_EQ(gfx.calls[0].points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) expectNear(gfx.calls[0].points[i], expected[i]);
}

TEST(GfxTest, TwoPinFrameRunsFromTheFirstPinToTheSecond) {
    RecordingGfx gfx;
    // Setting the frame along two pins puts local (0,0) on the first pin.
    gfx.setLocalAlong({2, 3}, {2, -1});
    expectNear(gfx.local.apply({0, 0}), {2, 3});
    // Local x counts grid units along the direction of travel: the pins are 4 apart, so x = 4
    // reaches the second pin.
    expectNear(gfx.local.apply({4, 0}), {2, -1});
    // +y is 90° clockwise of the direction of travel: travelling up, +y points right.
    expectNear(gfx.local.apply({0, 1}), {3, 3});
    // When both pins coincide there is no direction, and the frame falls back to unturned axes at
    // that point.
    gfx.setLocalAlong({5, 5}, {5, 5});
    expectNear(gfx.local.apply({1, 0}), {6, 5});
    expectNear(gfx.local.apply({0, 1}), {5, 6});
}

TEST(GfxTest, OrientedFrameTurnsClockwiseAndMirrorsY) {
    RecordingGfx gfx;
    gfx.setLocalOriented({10, 10}, 1, false);
    // Rotation 1 turns local +x to screen +y: (1,0) lands at (10,11).
    expectNear(gfx.local.apply({1, 0}), {10, 11});
    gfx.setLocalOriented({10, 10}, 0, true);
    // Mirroring flips local y: (0,1) lands at (10,9).
    expectNear(gfx.local.apply({0, 1}), {10, 9});
}

struct Orientation {
    int rotation;
    bool mirrored;
};

class OrientedFrameTest : public ::testing::TestWithParam<Orientation> {};

// Symbols drawn in the frame must land where the model puts the pins.
TEST_P(OrientedFrameTest, AgreesWithThePinTransformOfTheModel) {
    const Orientation o = GetParam();
    ElementPtr pot = createElement(KindPot);
    pot->x1 = 7;
    pot->y1 = -3;
    pot->rotation = o.rotation;
    pot->mirrored = o.mirrored;
    RecordingGfx gfx;
    gfx.setLocalOriented({7, -3}, o.rotation, o.mirrored);
    // For each pin, the frame applied to the model's pin offset must give the model's pin
    // position, so symbols drawn in the frame meet the wires.
    for (int pin = 0; pin < pot->pinCount(); ++pin) {
        const IntPoint offset = pot->pinOffset(pin);
        const IntPoint expected = pot->pinPosition(pin);
        expectNear(gfx.local.apply({float(offset.x), float(offset.y)}), {float(expected.x), float(expected.y)});
    }
}

// Four quarter turns, each with and without mirroring.
INSTANTIATE_TEST_SUITE_P(AllEight, OrientedFrameTest,
                         ::testing::Values(Orientation{0, false}, Orientation{1, false}, Orientation{2, false},
                                           Orientation{3, false}, Orientation{0, true}, Orientation{1, true},
                                           Orientation{2, true}, Orientation{3, true}));

TEST(GfxTest, ArcRunsClockwiseThroughSegmentsPlusOnePoints) {
    // Eight segments give nine points from angle 0 to π, radius 2, around (1,1).
    const std::vector<FloatPoint> points = arcPoints({{1, 1}, 2, 0, std::numbers::pi_v<float>, 8});
    ASSERT_EQ(points.size(), 9u);
    expectNear(points[0], {3, 1});
    // Angle π/2 lands below the centre at (1,3): with y pointing down, rising angles run clockwise
    // on screen.
    expectNear(points[4], {1, 3});
    expectNear(points[8], {-1, 1});
    RecordingGfx gfx;
    // A negative segment count draws nothing.
    gfx.arc({{1, 1}, 2, 0, 1, -1}, {}, 0.1f);
    EXPECT_TRUE(gfx.calls.empty());
}

TEST(GfxTest, QuadraticBezierStartsAndEndsOnItsEndPoints) {
    std::vector<FloatPoint> points{{-9, -9}};
    quadBezierPoints({0, 0}, {2, 4}, {4, 0}, points, 4);
    // Four segments append five points after the existing (−9,−9).
    ASSERT_EQ(points.size(), 6u); // appended after what was there
    expectNear(points[1], {0, 0});
    // At t = 0.5 the point is 0.25·(0,0) + 0.5·(2,4) + 0.25·(4,0) = (2,2).
    expectNear(points[3], {2, 2});
    expectNear(points[5], {4, 0});
}

// A backend that keeps no layers paints them like anything else, from its own coordinates.
TEST(GfxTest, ALayerIsPaintedThroughAndLeavesTheCoordinatesAsTheyWere) {
    RecordingGfx gfx;
    gfx.scale = 7;
    // The callback receives the same Gfx with its current state, here scale 7.
    gfx.layer({0, 0, 50, 50}, [](Gfx& g) {
        EXPECT_EQ(g.scale, 7);
        g.scale = 30;
        g.opacity = 0.5f;
        g.line({0, 0}, {1, 0}, rgb(0), 0.1f);
    });
    ASSERT_EQ(gfx.callsOf(Op::Line).size(), 1u);
    // The line was drawn at the scale set inside the layer: 1 × 30 = 30.
    EXPECT_FLOAT_EQ(gfx.calls[0].points[1].x, 30);
    // Scale and opacity changed inside the layer are put back afterwards.
    EXPECT_EQ(gfx.scale, 7);
    EXPECT_EQ(gfx.opacity, 1);
}

} // namespace
} // namespace kestrovale
