/*
 * Tests for the waveform view: reading values between samples, choosing vertical ranges and one
 * pane per unit, zooming and panning the time window, laying out the strip, plot and panes,
 * handling presses, drags and the wheel, and drawing. Waveforms are built by hand, so nothing is
 * simulated. RecordingGfx keeps every drawing call, and the tests search its texts, circles,
 * rounded rectangles and paths. Each fixture lays out before it draws or sends mouse events.
 */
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
    // 2.75 s is three quarters of the way from 2 s to 3 s, so 20 + 0.75 × 10 = 27.5.
    EXPECT_EQ(traceValueAt(waves, a, 2.75), 27.5);
    EXPECT_EQ(traceValueAt(waves, a, 9), 30);  // after the last: the last
    EXPECT_EQ(traceValueAt(waves, b, 2.5), 5); // beyond its own samples: its last
    EXPECT_EQ(traceValueAt(waves, {}, 2), 0);  // no samples at all
}

// Each unit has its range: the volts of A and the amps of B never share one.
TEST(WaveformsView, AutomaticRangesCoverTheVisibleTracesOfTheirUnitWithAMargin) {
    Waveforms waves = threeSamples();
    // The visible data is padded by 8 % of its extent: volts 10…30 become 8.4…31.6 and amps 1…5
    // become 0.68…5.32.
    ValueRange r = automaticVerticalRange(waves, QuantityVoltage);
    EXPECT_DOUBLE_EQ(r.bottom, 10 - 0.08 * 20);
    EXPECT_DOUBLE_EQ(r.top, 30 + 0.08 * 20);
    r = automaticVerticalRange(waves, QuantityCurrent);
    EXPECT_DOUBLE_EQ(r.bottom, 1 - 0.08 * 4);
    EXPECT_DOUBLE_EQ(r.top, 5 + 0.08 * 4);

    // 5…5.05 is first widened about its middle, 5.025, by a tenth of 5.05 each way, then padded by
    // 8 % of the new 1.01 extent.
    waves.waveTraces[1].samples = {5, 5.05f}; // flat: opened by a tenth of its size either way
    r = automaticVerticalRange(waves, QuantityCurrent);
    EXPECT_NEAR(r.bottom, 5.025 - 0.505 - 0.08 * 1.01, 1e-6);
    EXPECT_NEAR(r.top, 5.025 + 0.505 + 0.08 * 1.01, 1e-6);

    waves.waveTraces[1].visible = false; // nothing to show
    r = automaticVerticalRange(waves, QuantityCurrent);
    // With no visible amps the range is −1…1 padded by 8 % of 2, giving ±1.16.
    EXPECT_DOUBLE_EQ(r.bottom, -1.16);
    EXPECT_DOUBLE_EQ(r.top, 1.16);

    waves.manualRanges[QuantityVoltage] = {true, -3, 7};
    EXPECT_EQ(verticalRange(waves, QuantityVoltage).bottom, -3);
    EXPECT_DOUBLE_EQ(verticalRange(waves, QuantityCurrent).top, 1.16) << "the other unit keeps its own";
}

// Panes come in the fixed order volts, amps, watts, whatever the trace order. A hidden trace's
// unit gets no pane unless every trace is hidden, when each unit present keeps one. An empty list
// still shows a volts pane.
TEST(WaveformsView, APaneForEachUnitInUse) {
    const auto trace = [](int quantity, bool visible) {
        WaveTrace t{"T", 1, quantity, traceColors[0], {1}};
        t.visible = visible;
        return t;
    };
    const struct {
        std::vector<WaveTrace> traces;
        std::vector<int> units;
    } cases[] = {
        {{}, {QuantityVoltage}},
        {{trace(QuantityCurrent, true)}, {QuantityCurrent}},
        {{trace(QuantityPower, true), trace(QuantityVoltage, true), trace(QuantityCurrent, true)},
         {QuantityVoltage, QuantityCurrent, QuantityPower}},
        {{trace(QuantityPower, true), trace(QuantityVoltage, false)}, {QuantityPower}},
        {{trace(QuantityPower, false), trace(QuantityVoltage, false)}, {QuantityVoltage, QuantityPower}},
    };
    for (const auto& c : cases) {
        Waveforms waves = computed(1, 1e-3);
        waves.waveTraces = c.traces;
        EXPECT_EQ(unitsInUse(waves), c.units) << c.traces.size() << " traces";
    }
}

// Each zoom-in keeps 80 % of the width about the anchor, so 0…1 becomes 0.1…0.9. Repeated zooms
// stop at four computed steps, 4 ms, before one more would cross it. Zooming out stops at the full
// span.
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
    // The amount is a fraction of the window width: 0.5 of a 0.2 s window moves it by 0.1 s. The
    // −5 and 50 pans stop at the span's ends with the 0.2 s width kept.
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

    // Rectangles are left, top, right, bottom, and the area begins 48 pixels down; drawing once
    // fills the recorder.
    WaveformsViewMouse() {
        layoutWaveforms(layout, waves, {0, 48, 1440, 872}, 1);
        drawWaveforms(gfx, waves, layout, {});
    }
    // Assumes the view shows the whole 0…3 s run.
    float xOf(double t) const {
        return float(layout.plot.left + t / 3 * (layout.plot.right - layout.plot.left));
    }
    float middleY() const { return (layout.plot.top + layout.plot.bottom) / 2; }
    bool drew(const std::string& text) const { return std::ranges::count(gfx.texts(), text) > 0; }
};

TEST_F(WaveformsViewMouse, TheLayoutLeavesRoomForLabelsAndGrowsWithTheTraces) {
    // Two rows: 10 + 24 + 2 + 2 × 22 + 10 below the toolbar.
    EXPECT_EQ(layout.strip, (FloatRect{0, 48, 1440, 138}));
    // The two panes split the 690-pixel plot around a 14-pixel gap, 338 pixels each.
    EXPECT_EQ(layout.plot, (FloatRect{76, 152, 1422, 842}));
    // Volts above amps, sharing the plot's height.
    ASSERT_EQ(layout.panes.size(), 2u);
    EXPECT_EQ(layout.panes[0].quantity, QuantityVoltage);
    EXPECT_EQ(layout.panes[0].rect, (FloatRect{76, 152, 1422, 490}));
    EXPECT_EQ(layout.panes[1].quantity, QuantityCurrent);
    EXPECT_EQ(layout.panes[1].rect, (FloatRect{76, 504, 1422, 842}));
    ASSERT_EQ(layout.rows.size(), 2u);
    EXPECT_EQ(layout.rows[1], (FloatRect{16, 106, 396, 128}));
    waves.waveTraces.clear();
    layoutWaveforms(layout, waves, {0, 48, 1440, 872}, 1);
    // With no traces the strip still keeps one 22-pixel row.
    EXPECT_EQ(layout.strip.bottom, 48 + 46 + 22);
}

TEST_F(WaveformsViewMouse, PressesPlaceTheCursorSelectAndHideTraces) {
    // A press in the plot places the cursor and starts a drag; dragging past the end clamps it to
    // the last time.
    waveformsPress(waves, layout, xOf(1.5), middleY(), false);
    EXPECT_NEAR(waves.cursorTime, 1.5, 1e-6);
    EXPECT_TRUE(waves.cursorDragging);
    waveformsMove(waves, layout, {xOf(3) + 50, middleY()}, 0, 0, false); // dragged past the end
    EXPECT_DOUBLE_EQ(waves.cursorTime, 3);
    waveformsRelease(waves);
    EXPECT_FALSE(waves.cursorDragging);

    const FloatRect row = layout.rows[1], swatch = layout.swatches[1];
    // A press near a row's right edge selects that trace. A press on its swatch hides it, switches
    // off its unit's manual range and updates the layout, so the amps pane goes. With the last
    // flag set, a press restores the whole span.
    waveformsPress(waves, layout, row.right - 20, row.top + 5, false);
    EXPECT_EQ(waves.selectedTrace, 1);
    waves.manualRanges[QuantityCurrent].on = true;
    waveformsPress(waves, layout, swatch.left + 2, swatch.top + 2, false);
    EXPECT_FALSE(waves.waveTraces[1].visible);
    EXPECT_FALSE(waves.manualRanges[QuantityCurrent].on);
    ASSERT_EQ(layout.panes.size(), 1u) << "the amps' pane goes with its only trace";
    EXPECT_EQ(layout.panes[0].rect, layout.plot);

    waves.viewStart = 1;
    waveformsPress(waves, layout, xOf(2), middleY(), true);
    EXPECT_EQ(waves.viewStart, 0);
    EXPECT_EQ(waves.viewEnd, 3);
}

TEST_F(WaveformsViewMouse, TheWheelZoomsTimeAndWithCtrlTheValues) {
    // Zooming in about 1.5 s keeps 2.4 of the 3 s, giving 0.3…2.7.
    waveformsWheel(waves, layout, xOf(1.5), middleY(), true, false);
    EXPECT_NEAR(waves.viewStart, 0.3, 1e-5);
    EXPECT_NEAR(waves.viewEnd, 2.7, 1e-5);
    waveformsWheel(waves, layout, 10, 10, true, false); // outside the plot: nothing
    EXPECT_NEAR(waves.viewStart, 0.3, 1e-5);

    // With Ctrl, the values of the pane under the pointer, about the value there.
    const FloatRect amps = layout.panes[1].rect;
    const ValueRange before = verticalRange(waves, QuantityCurrent);
    // A Ctrl zoom-out at the amps pane's bottom grows its range by 1 / 0.8 = 1.25 about the value
    // there, its bottom, so only the top moves. The volts stay automatic.
    waveformsWheel(waves, layout, xOf(1), amps.bottom, false, true);
    const ManualRange& zoomed = waves.manualRanges[QuantityCurrent];
    EXPECT_TRUE(zoomed.on);
    EXPECT_NEAR(zoomed.bottom, before.bottom, 1e-9);
    EXPECT_NEAR(zoomed.top - zoomed.bottom, 1.25 * (before.top - before.bottom), 1e-9);
    EXPECT_FALSE(waves.manualRanges[QuantityVoltage].on);
    waveformsWheel(waves, layout, xOf(1), (layout.panes[0].rect.bottom + amps.top) / 2, true, true);
    EXPECT_FALSE(waves.manualRanges[QuantityVoltage].on) << "between the panes";
}

TEST_F(WaveformsViewMouse, PanningMovesTimeAndValues) {
    waves.viewStart = 1;
    waves.viewEnd = 2;
    const FloatRect volts = layout.panes[0].rect;
    const float width = layout.plot.right - layout.plot.left, height = volts.bottom - volts.top;
    const ValueRange before = verticalRange(waves, QuantityVoltage);
    const WaveformsPointer inVolts{xOf(1), volts.top + 10};
    // Dragging right by a quarter of the plot moves the 1 s window back by 0.25 s. Dragging down
    // by half the pane raises the volts by half their range, which switches only that unit to
    // manual.
    waveformsMove(waves, layout, inVolts, width / 4, height / 2, true); // dragged right and down
    EXPECT_NEAR(waves.viewStart, 0.75, 1e-9);
    EXPECT_NEAR(waves.viewEnd, 1.75, 1e-9);
    EXPECT_NEAR(waves.manualRanges[QuantityVoltage].bottom, before.bottom + (before.top - before.bottom) / 2,
                1e-9);
    EXPECT_TRUE(waves.manualRanges[QuantityVoltage].on);
    EXPECT_FALSE(waves.manualRanges[QuantityCurrent].on);
    waveformsMove(waves, layout, {}, width, 0, false); // moving without a drag pans nothing
    EXPECT_NEAR(waves.viewStart, 0.75, 1e-9);
}

TEST_F(WaveformsViewMouse, TheHeaderAndRowsReadTheCursorTime) {
    LanguageScope english(English);
    // At 1.5 s, A reads halfway from 10 to 20 V, 15 V, and B halfway from 1 to 5 A, 3 A; two
    // circles mean one disc per visible trace.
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
    // The extra argument is progress, shown as a percentage while no valid waveforms exist.
    drawWaveforms(gfx, waves, layout, {}, 0.42);
    EXPECT_TRUE(drew("Computing waveforms… 42 %"));
}

// The series RLC circuit's picture: ±10 V across the capacitor and ±100 mA through the loop.
TEST(WaveformsPanes, EachUnitFillsItsPaneAndReadsItsUnit) {
    LanguageScope english(English);
    Waveforms waves = computed(0.02, 2e-6);
    WaveTrace volts{"V1", 1, QuantityVoltage, traceColors[0], {}},
        amps{"A1", 2, QuantityCurrent, traceColors[1], {}};
    for (int i = 0; i <= 400; ++i) {
        // A 1590 Hz sine and cosine, 401 samples over 20 ms.
        const double t = 0.02 * i / 400, phase = 2 * 3.14159265 * 1590 * t;
        waves.waveTimes.push_back(float(t));
        volts.samples.push_back(float(10 * std::sin(phase)));
        amps.samples.push_back(float(0.1 * std::cos(phase)));
    }
    waves.waveTraces = {volts, amps};
    WaveformsLayout layout;
    layoutWaveforms(layout, waves, {0, 48, 1366, 740}, 1);
    RecordingGfx gfx;
    drawWaveforms(gfx, waves, layout, {});
    ASSERT_EQ(layout.panes.size(), 2u);
    // Every value label stands beside its own pane, in its unit.
    int labelled[2] = {0, 0};
    // Value labels are the texts drawn 8 pixels left of the plot. Each label must sit in a pane
    // and carry that pane's unit, with volts never rescaled to millivolts.
    for (const Call& c : gfx.callsOf(Op::Text)) {
        if (c.points[0].x != layout.plot.left - 8) continue;
        for (std::size_t i = 0; i < 2; ++i) {
            const FloatRect& pane = layout.panes[i].rect;
            if (c.points[0].y < pane.top || c.points[0].y > pane.bottom) continue;
            ++labelled[i];
            EXPECT_TRUE(c.text.ends_with(i == 0 ? " V" : "A")) << c.text;
            EXPECT_FALSE(c.text.ends_with(" mV")) << c.text;
        }
    }
    EXPECT_GE(labelled[0], 3);
    EXPECT_GE(labelled[1], 3);
    // The current is no flat line: it spans most of its pane as the voltage spans its own.
    for (std::size_t i = 0; i < 2; ++i) {
        float top = 1e9f, bottom = -1e9f;
        // Many samples a column are drawn as a band per column.
        for (const Call& c : gfx.callsOf(Op::RoundRect))
            if (c.filled && c.color == traceColors[i] && c.rect.left >= layout.plot.left - 2) {
                top = std::min(top, c.rect.top);
                bottom = std::max(bottom, c.rect.bottom);
            }
        const FloatRect& pane = layout.panes[i].rect;
        EXPECT_GT(bottom - top, 0.8f * (pane.bottom - pane.top)) << i;
        EXPECT_GE(top, pane.top - 1) << i;
        EXPECT_LE(bottom, pane.bottom + 1) << i;
    }
}

// The labels of the time axis stay inside the view, the last one too; a picture of the view has
// no hint about the mouse.
TEST(WaveformsPanes, TimeLabelsStayInsideAndAPictureHasNoMouseHint) {
    LanguageScope english(English);
    Waveforms waves = threeSamples();
    for (const bool picture : {false, true}) {
        WaveformsLayout layout;
        layoutWaveforms(layout, waves, {0, 48, 1000, 612}, 1);
        layout.picture = picture;
        RecordingGfx gfx;
        drawWaveforms(gfx, waves, layout, {});
        bool last = false;
        for (const Call& c : gfx.callsOf(Op::Text)) {
            // Time labels are the texts at plot.bottom + 14, each centered on its x. Half their
            // measured width must fit inside the 1000-pixel window on both sides.
            if (c.points[0].y != layout.plot.bottom + 14) continue;
            const float half = gfx.measureText(c.text, c.style.size, false).x / 2;
            EXPECT_LE(c.points[0].x + half, 1000) << c.text;
            EXPECT_GE(c.points[0].x - half, 0) << c.text;
            last = last || c.text == "3 s";
        }
        EXPECT_TRUE(last);
        const auto texts = gfx.texts();
        const bool hint =
            std::ranges::any_of(texts, [](const std::string& t) { return t.starts_with("Right-click"); });
        EXPECT_EQ(hint, !picture);
    }
}

TEST(WaveformsCurves, OnlyTheVisibleSamplesAndOneBeyondEachSideAreDrawn) {
    Waveforms waves = computed(1, 1e-3);
    waves.viewStart = 0.2;
    waves.viewEnd = 0.3;
    WaveTrace trace{"S", 1, QuantityVoltage, traceColors[0], {}};
    // Samples alternate 1 and 0 each millisecond, sample i at i ms. A 0.1 s view gives one step a
    // hundredth of the plot width, placing the extra points one step outside each edge.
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
