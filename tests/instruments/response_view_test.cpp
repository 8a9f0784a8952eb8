/*
 * Checks the frequency response view: reading gain and phase between sweep points on a logarithmic
 * axis, zooming and panning the frequency window inside the sweep, the layout of the trace list
 * over the gain and phase plots, axis labels, row readouts, markers, and presses, drags and wheel
 * turns. The fixture lays out and paints into a recording Gfx when it is built, so each test edits
 * the response and calls paint() again before checking the recorded calls. Press, move and wheel
 * handlers read the rectangles that the last layout left, so a layout must come before them.
 */
#include "instruments/response_view.h"

#include "instruments/trace_colors.h"
#include "render/recording_gfx.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrovale {
namespace {

// 1 Hz … 1 MHz at 10 points per decade: a first-order low-pass with its corner at 1 kHz, and a
// trace the signal does not reach.
FrequencyResponse lowPass() {
    FrequencyResponse r;
    r.valid = true;
    // Six decades at ten points per decade, so the sweep point at index 30 is 1 kHz and index 31
    // is the next one up, as the reading test relies on.
    r.computed = {1, 1e6, 10, 0};
    r.frequencies = sweepFrequencies(r.computed);
    const auto trace = [](const char* name, int id, Color color) {
        ResponseTrace t;
        t.name = name;
        t.elementId = id;
        t.color = color;
        return t;
    };
    ResponseTrace pass = trace("V1", 1, traceColors[0]);
    ResponseTrace silent = trace("S: U", 2, traceColors[1]);
    for (const double f : r.frequencies) {
        const double x = f / 1000;
        // The power of the magnitude of 1/(1+jx) in decibels: at the corner x = 1 this gives
        // -10·log10(2) ≈ -3.01 dB, and the phase gives -45°.
        pass.gain.push_back(-10 * std::log10(1 + x * x));
        pass.phase.push_back(-std::atan(x) * 180 / 3.141592653589793);
        // A trace held at silentGain reads as silent: its rows show "—" instead of a gain and a
        // phase.
        silent.gain.push_back(silentGain);
        silent.phase.push_back(0);
    }
    // Going by the marker test, the first value is the peak's frequency and the last two are the
    // cutoffs, with 0 for none; here the peak sits at 1 Hz, the end of the sweep, and only the 1
    // kHz cutoff lies inside it.
    pass.markers = {1, 0, 0, 1000};
    r.traces = {pass, silent};
    // The window opens on the whole sweep.
    r.viewFrom = 1;
    r.viewTo = 1e6;
    return r;
}

TEST(ResponseView, ReadingsAreInterpolatedOnTheLogarithmicAxis) {
    const FrequencyResponse r = lowPass();
    const ResponseTrace& t = r.traces[0];
    // Frequencies outside the sweep clamp to the end points and do not extrapolate.
    EXPECT_EQ(responseAt(r, t, 0.5).gain, t.gain.front()); // before the sweep: its first point
    EXPECT_EQ(responseAt(r, t, 2e6).phase, t.phase.back());
    EXPECT_DOUBLE_EQ(responseAt(r, t, 1000).gain, t.gain[30]);
    // Halfway between 1 kHz and 1.26 kHz on the logarithmic axis.
    const double between = std::sqrt(1000 * r.frequencies[31]);
    EXPECT_NEAR(responseAt(r, t, between).gain, (t.gain[30] + t.gain[31]) / 2, 1e-12);
    // An empty trace reads 0 instead of indexing past its data.
    EXPECT_EQ(responseAt(r, ResponseTrace{}, 100).gain, 0);
}

TEST(ResponseFrequencyWindow, ZoomStopsAtFourPointsAndAtTheWholeSweep) {
    FrequencyResponse r = lowPass();
    zoomFrequencyWindow(r, 1000, true); // about 1 kHz: 0.8 of the decades on either side
    // The window starts at log10 0 … 6 with 1 kHz at 3; each side is scaled by 0.8, which gives
    // 0.6 … 5.4.
    EXPECT_NEAR(std::log10(r.viewFrom), 3 - 0.8 * 3, 1e-9);
    EXPECT_NEAR(std::log10(r.viewTo), 3 + 0.8 * 3, 1e-9);
    // After 200 notches the narrowing has stopped: the span is at least 0.4 decade, and one more
    // 0.8 step would take it below that.
    for (int i = 0; i < 200; ++i)
        zoomFrequencyWindow(r, 1000, true);
    const double narrowest = std::log10(r.viewTo / r.viewFrom);
    EXPECT_GE(narrowest, 0.4 - 1e-9); // four points at ten per decade
    EXPECT_LT(narrowest * 0.8, 0.4);
    EXPECT_LT(r.viewFrom, 1000);
    EXPECT_GT(r.viewTo, 1000);

    for (int i = 0; i < 200; ++i)
        zoomFrequencyWindow(r, 1000, false);
    EXPECT_DOUBLE_EQ(r.viewFrom, 1);
    EXPECT_DOUBLE_EQ(r.viewTo, r.frequencies.back());

    // Widening near an end shifts the window back inside the sweep.
    r.viewFrom = 1;
    r.viewTo = 1000;
    zoomFrequencyWindow(r, 10, false);
    EXPECT_DOUBLE_EQ(r.viewFrom, 1);
    EXPECT_NEAR(std::log10(r.viewTo), 3.75, 1e-9);
}

TEST(ResponseFrequencyWindow, PanningStopsAtTheEndsOfTheSweep) {
    FrequencyResponse r = lowPass();
    r.viewFrom = 100;
    r.viewTo = 1e4;
    // The pan is a fraction of the window's width in decades: 0.5 of two decades moves it up by
    // one decade, to 1 kHz … 100 kHz.
    panFrequencyWindow(r, 0.5);
    EXPECT_NEAR(r.viewFrom, 1000, 1e-9);
    EXPECT_NEAR(r.viewTo, 1e5, 1e-7);
    // An overshooting pan stops at the sweep's start and keeps the two-decade width.
    panFrequencyWindow(r, -10);
    EXPECT_NEAR(r.viewFrom, 1, 1e-12);
    EXPECT_NEAR(r.viewTo, 100, 1e-9);
    panFrequencyWindow(r, 10);
    EXPECT_NEAR(r.viewTo, r.frequencies.back(), 1e-3);
    showWholeSweep(r);
    EXPECT_EQ(r.viewFrom, 1);
}

class ResponseViewPaint : public ::testing::Test {
  protected:
    // Fixes the language so that the labels below compare as English text.
    test::LanguageScope english{English};
    FrequencyResponse r = lowPass();
    ResponseLayout layout;
    RecordingGfx gfx;

    ResponseViewPaint() { paint(); }
    // A progress of -1 means no computation is shown; the empty-response test passes 0.42 to get a
    // percentage.
    void paint(ResponsePointer pointer = {}, double progress = -1) {
        gfx.calls.clear();
        // The view rectangle runs from y = 48 to 872 at a scale of 1; the layout test expects a
        // 90-pixel trace strip at its top.
        layoutResponse(layout, r, {0, 48, 1440, 872}, 1);
        drawResponse(gfx, r, layout, pointer, progress);
    }
    bool drew(const std::string& text) const { return std::ranges::count(gfx.texts(), text) > 0; }
    // Places a frequency on the magnitude plot by its logarithmic fraction of the window; with 1
    // Hz … 1 MHz, 1 kHz lands halfway across.
    float xOf(double f) const {
        const FloatRect& p = layout.magnitude;
        return float(p.left +
                     std::log10(f / r.viewFrom) / std::log10(r.viewTo / r.viewFrom) * (p.right - p.left));
    }
    float middleY() const { return (layout.magnitude.top + layout.magnitude.bottom) / 2; }
};

TEST_F(ResponseViewPaint, TheLayoutStacksGainOverPhaseBelowTheTraceList) {
    EXPECT_EQ(layout.strip, (FloatRect{0, 48, 1440, 138}));
    EXPECT_EQ(layout.magnitude.left, layout.phase.left);
    EXPECT_EQ(layout.magnitude.right, layout.phase.right);
    EXPECT_LT(layout.magnitude.bottom, layout.phase.top);
    EXPECT_GT(layout.magnitude.bottom - layout.magnitude.top, layout.phase.bottom - layout.phase.top);
    EXPECT_EQ(layout.phase.bottom, 842);
    // One row for each trace, the silent one included.
    ASSERT_EQ(layout.rows.size(), 2u);
    EXPECT_TRUE(inResponsePlots(layout, 700, layout.phase.top + 5));
    EXPECT_FALSE(inResponsePlots(layout, 700, layout.magnitude.bottom + 2)); // the gap between them
}

TEST_F(ResponseViewPaint, TheFrequencyAxisIsLabelledInDecadesWithPrefixes) {
    for (const char* label : {"1 Hz", "10 Hz", "100 Hz", "1 kHz", "10 kHz", "100 kHz", "1 MHz"})
        EXPECT_TRUE(drew(label)) << label;
    EXPECT_FALSE(drew("2 kHz")); // minor lines go unlabelled over six decades
    EXPECT_TRUE(drew("-40 dB"));
    EXPECT_TRUE(drew("-45°"));

    r.viewFrom = 700;
    r.viewTo = 5000; // under a decade: every line labelled
    paint();
    for (const char* label : {"800 Hz", "1 kHz", "2 kHz", "5 kHz"})
        EXPECT_TRUE(drew(label)) << label;
    EXPECT_FALSE(drew("10 kHz"));
}

TEST_F(ResponseViewPaint, RowsReadGainRatioAndPhaseAtTheCursorAndTheMarkers) {
    r.cursorFrequency = 1000;
    paint();
    for (const char* text : {"f = 1 kHz", "-3.01 dB", "0.707", "-45.0°", "fc = 1 kHz", "—"})
        EXPECT_TRUE(drew(text)) << text;
    // A silent trace reads no gain and no phase, and its ratio is nothing.
    EXPECT_EQ(std::ranges::count(gfx.texts(), "—"), 2);
    EXPECT_TRUE(drew("0"));
    // Without a cursor the rows read the lowest frequency.
    r.cursorFrequency = -1;
    paint();
    EXPECT_TRUE(drew("f = 1 Hz"));
    // At 1 Hz the gain is about -4.3e-6 dB, which rounds to a negative zero in the readout.
    EXPECT_TRUE(drew("-0.00 dB"));
}

TEST_F(ResponseViewPaint, MarkersShowThePeakAndTheCutoffsOfVisibleTraces) {
    const auto fills = [&] { return gfx.callsOf(Op::Fill).size(); };
    EXPECT_EQ(fills(), 1u); // the corner's diamond; the peak at the sweep's end has no triangle
    // A peak inside the sweep with two cutoffs gives three filled shapes, and the label reads B =
    // 10 kHz − 100 Hz = 9.9 kHz and Q = 1 kHz / 9.9 kHz ≈ 0.101.
    r.traces[0].markers = {1000, 3, 100, 1e4};
    paint();
    EXPECT_EQ(fills(), 3u);
    EXPECT_TRUE(drew("f0 = 1 kHz, B = 9.9 kHz, Q = 0.101"));
    // A hidden trace draws no markers.
    r.traces[0].visible = false;
    paint();
    EXPECT_EQ(fills(), 0u);
}

TEST_F(ResponseViewPaint, EveryPaintEndsWhateverTheRange) {
    // A sweep over the whole allowed range with a gain that spans hundreds of decibels.
    r.computed = {minimumSweepFrequency, maximumSweepFrequency, 1, 0};
    r.frequencies = sweepFrequencies(r.computed);
    r.viewFrom = r.frequencies.front();
    r.viewTo = r.frequencies.back();
    for (ResponseTrace& t : r.traces) {
        t.gain.assign(r.frequencies.size(), 0);
        t.phase.assign(r.frequencies.size(), 0);
    }
    r.traces[0].gain.front() = 300;
    r.traces[0].phase.back() = -1e6;
    paint();
    // Even across the widest range the gridlines stay few, which bounds the work a paint does.
    EXPECT_LT(gfx.callsOf(Op::Line).size(), 500u);
    EXPECT_TRUE(drew("1 mHz"));
    EXPECT_TRUE(drew("1 THz"));
}

TEST_F(ResponseViewPaint, WithoutDataItSaysSoOrShowsTheProgress) {
    r = FrequencyResponse{};
    paint();
    EXPECT_TRUE(
        drew("No frequency response – add a voltmeter or a voltage probe and a generator, and press F5."));
    // With no valid data, a progress value replaces the instructions with a percentage.
    paint({}, 0.42);
    EXPECT_TRUE(drew("Computing the frequency response… 42 %"));
}

TEST_F(ResponseViewPaint, PressesPlaceTheCursorSelectAndHideTraces) {
    // A press on a plot puts the cursor at the frequency under the pointer and starts dragging it.
    responsePress(r, layout, xOf(1000), middleY(), false);
    EXPECT_NEAR(r.cursorFrequency, 1000, 1e-3);
    EXPECT_TRUE(r.cursorDragging);
    responseMove(r, layout, {xOf(1e6) + 50, middleY()}, 0, false); // dragged past the end
    EXPECT_DOUBLE_EQ(r.cursorFrequency, r.frequencies.back());
    responseRelease(r);
    EXPECT_FALSE(r.cursorDragging);

    // A press near the right end of a row selects that row's trace.
    responsePress(r, layout, layout.rows[1].right - 20, layout.rows[1].top + 5, false);
    EXPECT_EQ(r.selectedTrace, 1);
    // A press on a trace's colour swatch hides the trace.
    responsePress(r, layout, layout.swatches[0].left + 2, layout.swatches[0].top + 2, false);
    EXPECT_FALSE(r.traces[0].visible);

    r.viewFrom = 100;
    // With the last flag set, a press on the plots shows the whole sweep again.
    responsePress(r, layout, xOf(1000), layout.phase.top + 10, true);
    EXPECT_EQ(r.viewFrom, 1);
}

TEST_F(ResponseViewPaint, TheWheelZoomsAndARightDragPansOnlyOverThePlots) {
    // A wheel turn in the trace strip, outside the plots, leaves the window as it was.
    responseWheel(r, layout, 10, 10, true);
    EXPECT_EQ(r.viewFrom, 1);
    responseWheel(r, layout, xOf(1000), middleY(), true);
    // This is the same 0.8 zoom about 1 kHz as in the window tests, so the window now spans 0.6 …
    // 5.4, which is 4.8 decades.
    EXPECT_NEAR(std::log10(r.viewFrom), 0.6, 1e-6);
    const double from = r.viewFrom;
    const float width = layout.magnitude.right - layout.magnitude.left;
    responseMove(r, layout, {}, width / 9.6f, true); // half a decade of the 4.8 shown
    EXPECT_NEAR(std::log10(r.viewFrom), std::log10(from) - 0.5, 1e-5);
    responseMove(r, layout, {}, width, true); // no further than the sweep's start
    EXPECT_NEAR(r.viewFrom, 1, 1e-9);
}

} // namespace
} // namespace kestrovale
