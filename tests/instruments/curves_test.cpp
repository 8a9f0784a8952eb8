#include "instruments/curves.h"

#include "render/recording_gfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrovale {
namespace {

constexpr Color yellow = rgb(0xFFD24A);

std::vector<FloatPoint> sine(int count, float left, float right) {
    std::vector<FloatPoint> points;
    for (int i = 0; i < count; ++i) {
        const float x = left + (right - left) * float(i) / float(count - 1);
        points.push_back({x, 300 + 100 * std::sin(x * 0.05f)});
    }
    return points;
}

// The band the drawn rectangles cover in the column starting at `x`.
std::pair<float, float> coverage(const std::vector<Call>& rects, float x) {
    float top = 1e9f, bottom = -1e9f;
    for (const Call& r : rects)
        if (r.rect.left <= x && x + 1 <= r.rect.right) {
            top = std::min(top, r.rect.top);
            bottom = std::max(bottom, r.rect.bottom);
        }
    return {top, bottom};
}

TEST(Curves, AFewPointsAreStrokedInPiecesThatShareTheirEnds) {
    RecordingGfx gfx;
    const std::vector<FloatPoint> points = sine(100, 0, 1000);
    drawSampledCurve(gfx, points, yellow, 1.8f, 0, 1000);
    const std::vector<Call> pieces = gfx.callsOf(Op::Path);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].points.front(), points.front());
    for (std::size_t k = 1; k < pieces.size(); ++k)
        EXPECT_EQ(pieces[k].points.front(), pieces[k - 1].points.back());
    EXPECT_EQ(pieces.back().points.back(), points.back());
    EXPECT_FALSE(pieces[0].closed);
    EXPECT_FLOAT_EQ(pieces[0].width, 1.8f);
}

TEST(Curves, ManyPointsAreDrawnColumnByColumnCoveringWhatTheStrokeWould) {
    RecordingGfx gfx;
    std::vector<FloatPoint> points = sine(5000, 10, 510);
    points[2500].y = 50; // a one-sample spike
    drawSampledCurve(gfx, points, yellow, 2, 0, 600);
    const std::vector<Call> rects = gfx.callsOf(Op::RoundRect);
    EXPECT_TRUE(gfx.callsOf(Op::Path).empty());
    EXPECT_LE(rects.size(), 501u); // columns 10 to 510
    for (int column = 10; column < 510; ++column) {
        float lo = 1e9f, hi = -1e9f;
        for (const FloatPoint& p : points)
            if (int(std::floor(p.x)) == column) {
                lo = std::min(lo, p.y);
                hi = std::max(hi, p.y);
            }
        const auto [top, bottom] = coverage(rects, float(column));
        EXPECT_LE(top, lo - 1) << column; // half the width above the highest sample
        EXPECT_GE(bottom, hi + 1) << column;
    }
    EXPECT_FLOAT_EQ(coverage(rects, float(int(points[2500].x))).first, 49);
    EXPECT_EQ(coverage(rects, 600).first, 1e9f); // nothing beyond the last point
}

TEST(Curves, AJumpBetweenColumnsLeavesNoGapAndAFlatStretchIsOneRectangle) {
    RecordingGfx gfx;
    std::vector<FloatPoint> points;
    for (int i = 0; i < 400; ++i)
        points.push_back({float(i) / 4, i < 200 ? 100.0f : 20.0f});
    drawSampledCurve(gfx, points, yellow, 2, -50, 150); // points from 0 to 99.75: 4 per column
    const std::vector<Call> rects = gfx.callsOf(Op::RoundRect);
    ASSERT_EQ(rects.size(), 3u); // low flat, the step, high flat
    // Each reaches half a pixel into its neighbours: a 2-pixel line is 2 pixels thick at the step.
    EXPECT_EQ(rects[0].rect, (FloatRect{-0.5f, 99, 49.5f, 101}));
    EXPECT_EQ(rects[1].rect, (FloatRect{48.5f, 19, 50.5f, 101}));
    EXPECT_EQ(rects[2].rect, (FloatRect{49.5f, 19, 100.5f, 21}));
    EXPECT_EQ(rects[0].color, yellow);
}

// Two samples a fraction of a pixel apart on either side of a column boundary make one vertical
// edge, not two half edges side by side that look like a step in the signal.
TEST(Curves, ASteepEdgeAcrossAColumnBoundaryIsOneStraightStroke) {
    for (const float offset : {0.1f, 0.2f, 0.25f}) {
        RecordingGfx gfx;
        std::vector<FloatPoint> points;
        for (float x = offset; x < 100; x += 0.3f)
            points.push_back({x, x < 50 ? 100.0f : 20.0f});
        drawSampledCurve(gfx, points, yellow, 2, 0, 150);
        const std::vector<Call> rects = gfx.callsOf(Op::RoundRect);
        bool wholeEdge = false;
        for (const Call& r : rects) {
            EXPECT_FALSE(r.rect.top > 25 && r.rect.top < 95) << "a part-way edge at " << r.rect.left;
            EXPECT_FALSE(r.rect.bottom > 25 && r.rect.bottom < 95) << "a part-way edge at " << r.rect.left;
            wholeEdge = wholeEdge || (r.rect.top <= 19 && r.rect.bottom >= 101);
        }
        EXPECT_TRUE(wholeEdge) << offset;
    }
}

} // namespace
} // namespace kestrovale
