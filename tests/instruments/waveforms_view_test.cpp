#include "instruments/waveforms_view.h"

#include "instruments/trace_colors.h"
#include "render/recording_gfx.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrovale {
namespace {

using test::LanguageScope;

TEST(WaveformsView, NiceStepsAreOneTwoOrFiveTimesAPowerOfTen) {
    struct Case {
        double range;
        int n;
        double step;
    };
    const Case cases[] = {{0, 10, 1},   {-3, 10, 1},        {10, 10, 1},       {0.25, 10, 0.02},
                          {7, 10, 0.5}, {0.0078, 8, 0.001}, {1.4e-3, 1, 1e-3}, {34, 10, 2}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(niceStep(c.range, c.n), c.step) << c.range << " / " << c.n;
}

// A computation over `span` with `step`, shown whole; its samples are the test's.
Waveforms computed(double span, double step) {
    Waveforms waves;
    waves.waveformsValid = true;
    waves.computedSpan = waves.viewEnd = span;
    waves.computedStep = step;
    return waves;
}

// Times 1, 2, 3 s; a first trace 10, 20, 30 and a second that has only two samples.
Waveforms threeSamples() {
    Waveforms waves = computed(3, 0.01);
    waves.waveTimes = {1, 2, 3};
    waves.waveTraces = {{"A", 1, QuantityVoltage, traceColors[0], {10, 20, 30}},
                        {"B", 2, QuantityCurrent, traceColors[1], {1, 5}}};
    return waves;
}

TEST(WaveformsView, ValuesBetweenSamplesAreInterpolated) {
    const Waveforms waves = threeSamples();
    const WaveTrace& a = waves.waveTraces[0];
    const WaveTrace& b = waves.waveTraces[1];
    EXPECT_EQ(traceValueAt(waves, a, 0.5), 10); // before the first time: the first sample
    EXPECT_EQ(traceValueAt(waves, a, 1), 10);
    EXPECT_EQ(traceValueAt(waves, a, 1.5), 15);
    EXPECT_EQ(traceValueAt(waves, a, 2.75), 27.5);
    EXPECT_EQ(traceValueAt(waves, a, 9), 30);  // after the last: the last
    EXPECT_EQ(traceValueAt(waves, b, 2.5), 5); // beyond its own samples: its last
    EXPECT_EQ(traceValueAt(waves, {}, 2), 0);  // no samples at all
}

TEST(WaveformsView, AutomaticRangeCoversTheVisibleTracesWithAMargin) {
    Waveforms waves = threeSamples();
    ValueRange r = automaticVerticalRange(waves);
    EXPECT_DOUBLE_EQ(r.bottom, 1 - 0.08 * 29);
    EXPECT_DOUBLE_EQ(r.top, 30 + 0.08 * 29);

    waves.waveTraces[0].visible = false;
    r = automaticVerticalRange(waves);
    EXPECT_DOUBLE_EQ(r.bottom, 1 - 0.08 * 4);

    waves.waveTraces[1].samples = {5, 5.05f}; // flat: opened by a tenth of its size either way
    r = automaticVerticalRange(waves);
    EXPECT_NEAR(r.bottom, 5.025 - 0.505 - 0.08 * 1.01, 1e-6);
    EXPECT_NEAR(r.top, 5.025 + 0.505 + 0.08 * 1.01, 1e-6);

    waves.waveTraces[1].visible = false; // nothing to show
    r = automaticVerticalRange(waves);
    EXPECT_DOUBLE_EQ(r.bottom, -1.16);
    EXPECT_DOUBLE_EQ(r.top, 1.16);

    waves.manualVerticalRange = true;
    waves.viewMin = -3;
    waves.viewMax = 7;
    EXPECT_EQ(verticalRange(waves).bottom, -3);
}

TEST(WaveformsTimeWindow, ZoomStopsAtFourStepsAndAtTheFullSpan) {
    Waveforms waves = computed(1, 1e-3);

    zoomTimeWindow(waves, 0.5, true);
    EXPECT_DOUBLE_EQ(waves.viewStart, 0.1);
    EXPECT_DOUBLE_EQ(waves.viewEnd, 0.9);
    for (int i = 0; i < 100; ++i)
        zoomTimeWindow(waves, 0.5, true);
    const double narrowest = waves.viewEnd - waves.viewStart;
    EXPECT_GE(narrowest, 4e-3);
    EXPECT_LT(narrowest * 0.8, 4e-3);

    for (int i = 0; i < 100; ++i)
        zoomTimeWindow(waves, 0.5, false);
    EXPECT_DOUBLE_EQ(waves.viewStart, 0);
    EXPECT_DOUBLE_EQ(waves.viewEnd, 1);

    // Widening near an end shifts the window back inside the span.
    waves.viewStart = 0;
    waves.viewEnd = 0.5;
    zoomTimeWindow(waves, 0.1, false);
    EXPECT_DOUBLE_EQ(waves.viewStart, 0);
    EXPECT_DOUBLE_EQ(waves.viewEnd, 0.625);
    waves.viewStart = 0.5;
    waves.viewEnd = 1;
    zoomTimeWindow(waves, 0.9, false);
    EXPECT_DOUBLE_EQ(waves.viewStart, 0.375);
    EXPECT_DOUBLE_EQ(waves.viewEnd, 1);
}

TEST(WaveformsTimeWindow, PanningStopsAtTheEndsOfTheSpan) {
    Waveforms waves;
    waves.computedSpan = 1;
    waves.viewStart = 0.2;
    waves.viewEnd = 0.4;
    panTimeWindow(waves, 0.5);
    EXPECT_NEAR(waves.viewStart, 0.3, 1e-12);
    EXPECT_NEAR(waves.viewEnd, 0.5, 1e-12);
    panTimeWindow(waves, -5);
    EXPECT_DOUBLE_EQ(waves.viewStart, 0);
    EXPECT_NEAR(waves.viewEnd, 0.2, 1e-12);
    panTimeWindow(waves, 50);
    EXPECT_NEAR(waves.viewStart, 0.8, 1e-12);
    EXPECT_DOUBLE_EQ(waves.viewEnd, 1);

    showFullRange(waves, 0.05); // nothing computed yet: the waveform time
    EXPECT_EQ(waves.viewEnd, 0.05);
}

class WaveformsViewMouse : public ::testing::Test {
  protected:
    Waveforms waves = threeSamples();
    WaveformsLayout layout;
    RecordingGfx gfx;

    WaveformsViewMouse() {
        layoutWaveforms(layout, waves, {0, 48, 1440, 872}, 1);
        drawWaveforms(gfx, waves, layout, {});
    }
    float xOf(double t) const {
        return float(layout.plot.left + t / 3 * (layout.plot.right - layout.plot.left));
    }
    float middleY() const { return (layout.plot.top + layout.plot.bottom) / 2; }
    bool drew(const std::string& text) const { return std::ranges::count(gfx.texts(), text) > 0; }
};

TEST_F(WaveformsViewMouse, TheLayoutLeavesRoomForLabelsAndGrowsWithTheTraces) {
    // Two rows: 10 + 24 + 2 + 2 × 22 + 10 below the toolbar.
    EXPECT_EQ(layout.strip, (FloatRect{0, 48, 1440, 138}));
    EXPECT_EQ(layout.plot, (FloatRect{64, 152, 1422, 842}));
    ASSERT_EQ(layout.rows.size(), 2u);
    EXPECT_EQ(layout.rows[1], (FloatRect{16, 106, 396, 128}));
    waves.waveTraces.clear();
    layoutWaveforms(layout, waves, {0, 48, 1440, 872}, 1);
    EXPECT_EQ(layout.strip.bottom, 48 + 46 + 22);
}

TEST_F(WaveformsViewMouse, PressesPlaceTheCursorSelectAndHideTraces) {
    waveformsPress(waves, layout, xOf(1.5), middleY(), false);
    EXPECT_NEAR(waves.cursorTime, 1.5, 1e-6);
    EXPECT_TRUE(waves.cursorDragging);
    waveformsMove(waves, layout, {xOf(3) + 50, middleY()}, 0, 0, false); // dragged past the end
    EXPECT_DOUBLE_EQ(waves.cursorTime, 3);
    waveformsRelease(waves);
    EXPECT_FALSE(waves.cursorDragging);

    const FloatRect row = layout.rows[1], swatch = layout.swatches[1];
    waveformsPress(waves, layout, row.right - 20, row.top + 5, false);
    EXPECT_EQ(waves.selectedTrace, 1);
    waves.manualVerticalRange = true;
    waveformsPress(waves, layout, swatch.left + 2, swatch.top + 2, false);
    EXPECT_FALSE(waves.waveTraces[1].visible);
    EXPECT_FALSE(waves.manualVerticalRange);

    waves.viewStart = 1;
    waveformsPress(waves, layout, xOf(2), middleY(), true);
    EXPECT_EQ(waves.viewStart, 0);
    EXPECT_EQ(waves.viewEnd, 3);
}

TEST_F(WaveformsViewMouse, TheWheelZoomsTimeAndWithCtrlTheValues) {
    waveformsWheel(waves, layout, xOf(1.5), middleY(), true, false);
    EXPECT_NEAR(waves.viewStart, 0.3, 1e-5);
    EXPECT_NEAR(waves.viewEnd, 2.7, 1e-5);
    waveformsWheel(waves, layout, 10, 10, true, false); // outside the plot: nothing
    EXPECT_NEAR(waves.viewStart, 0.3, 1e-5);

    const ValueRange before = verticalRange(waves);
    waveformsWheel(waves, layout, xOf(1), layout.plot.bottom, false, true); // about the bottom value
    EXPECT_TRUE(waves.manualVerticalRange);
    EXPECT_NEAR(waves.viewMin, before.bottom, 1e-9);
    EXPECT_NEAR(waves.viewMax - waves.viewMin, 1.25 * (before.top - before.bottom), 1e-9);
}

TEST_F(WaveformsViewMouse, PanningMovesTimeAndValues) {
    waves.viewStart = 1;
    waves.viewEnd = 2;
    const float width = layout.plot.right - layout.plot.left, height = layout.plot.bottom - layout.plot.top;
    const ValueRange before = verticalRange(waves);
    waveformsMove(waves, layout, {}, width / 4, height / 2, true); // dragged right and down
    EXPECT_NEAR(waves.viewStart, 0.75, 1e-9);
    EXPECT_NEAR(waves.viewEnd, 1.75, 1e-9);
    EXPECT_NEAR(waves.viewMin, before.bottom + (before.top - before.bottom) / 2, 1e-9);
    EXPECT_TRUE(waves.manualVerticalRange);
    waveformsMove(waves, layout, {}, width, 0, false); // moving without a drag pans nothing
    EXPECT_NEAR(waves.viewStart, 0.75, 1e-9);
}

TEST_F(WaveformsViewMouse, TheHeaderAndRowsReadTheCursorTime) {
    LanguageScope english(English);
    waves.cursorTime = 1.5;
    gfx.calls.clear();
    drawWaveforms(gfx, waves, layout, {});
    for (const char* text :
         {"Trace", "t = 1.5 s", "A", "15 V", "B", "3 A", "0 … 3 s,  step 10 ms", "0 s", "1 s"})
        EXPECT_TRUE(drew(text)) << text;
    // The cursor line, its diamond and a disc on each visible trace.
    EXPECT_EQ(gfx.callsOf(Op::Circle).size(), 2u);

    waves.waveformsValid = false;
    gfx.calls.clear();
    drawWaveforms(gfx, waves, layout, {});
    EXPECT_TRUE(drew("No waveforms – add a voltmeter or ammeter to the circuit and press F5."));
    gfx.calls.clear();
    drawWaveforms(gfx, waves, layout, {}, 0.42);
    EXPECT_TRUE(drew("Computing waveforms… 42 %"));
}

TEST(WaveformsCurves, OnlyTheVisibleSamplesAndOneBeyondEachSideAreDrawn) {
    Waveforms waves = computed(1, 1e-3);
    waves.viewStart = 0.2;
    waves.viewEnd = 0.3;
    WaveTrace trace{"S", 1, QuantityVoltage, traceColors[0], {}};
    for (int i = 1; i <= 1000; ++i) {
        waves.waveTimes.push_back(float(i * 1e-3));
        trace.samples.push_back(float(i % 2));
    }
    waves.waveTraces = {trace};
    WaveformsLayout layout;
    layoutWaveforms(layout, waves, {0, 48, 1440, 872}, 1);
    RecordingGfx gfx;
    drawWaveforms(gfx, waves, layout, {});
    // 0.2 … 0.3 s holds samples 200 to 300; with 199 and 301 that is 103 points, stroked.
    std::size_t points = 0;
    float leftmost = 1e9f, rightmost = -1e9f;
    for (const Call& c : gfx.callsOf(Op::Path)) {
        if (!(c.color == traceColors[0])) continue;
        points += c.points.size();
        for (const FloatPoint& p : c.points) {
            leftmost = std::min(leftmost, p.x);
            rightmost = std::max(rightmost, p.x);
        }
    }
    EXPECT_EQ(points, 103u + 2u); // the three pieces share two ends
    const float step = (layout.plot.right - layout.plot.left) / 100;
    EXPECT_NEAR(leftmost, layout.plot.left - step, 1e-2);
    EXPECT_NEAR(rightmost, layout.plot.right + step, 1e-2);
}

} // namespace
} // namespace kestrovale
