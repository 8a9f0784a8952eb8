/*
 * Checks the oscilloscope: tracing elements by id and quantity with palette colours up to six
 * traces, taking samples into fixed ring buffers at a spacing set by the time base, the time
 * window, value ranges for flat traces, and painting and pressing the strip. Traces keep an
 * element id and a pointer; refreshTraces rebinds the pointers to the circuit's elements and drops
 * traces whose element has gone. sampleScope is called with the growing simulated time and writes
 * into the rings. paintScope lays out scope.areas and each trace's legendBox, and scopePress reads
 * them, so a paint has to come before any press.
 */
#include "instruments/scope.h"

#include "instruments/trace_colors.h"
#include "render/recording_gfx.h"
#include "sim/sim.h"
#include "sim/sim_fixture.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrovale {
namespace {

using test::LanguageScope;
using test::simFromText;

// Six resistors with ids 1 to 6 and a named capacitor with id 7.
constexpr const char* parts = R"(
R 0 0 4 0 0 0 1 "R1"
R 0 2 4 2 0 0 2 "R2"
R 0 4 4 4 0 0 3 "R3"
R 0 6 4 6 0 0 4 "R4"
R 0 8 4 8 0 0 5 "R5"
R 0 10 4 10 0 0 6 ""
C 0 12 4 12 0 0 7 "C1"
)";

// Each test gets a fresh simulation built from the parts above and an empty oscilloscope.
class Scope : public ::testing::Test {
  protected:
    Sim sim = simFromText(parts);
    Oscilloscope scope;

    std::vector<Color> colours() const {
        std::vector<Color> c;
        for (const ScopeTrace& t : scope.traces)
            c.push_back(t.color);
        return c;
    }
    // Samples the values after steps of `dt` until `until`; the times at which samples were taken.
    std::vector<double> sampleSteps(double dt, double until, double timePerDivision) {
        std::vector<double> taken;
        // The small tolerance keeps the last step at `until` despite the rounding in k * dt.
        for (int k = 1; k * dt <= until + 1e-12; ++k) {
            const int before = scope.traces[0].sampleCount;
            const int written = scope.traces[0].writeIndex;
            sampleScope(scope, k * dt, timePerDivision);
            // A step counts as sampled if either the write position or the count moved; comparing
            // both covers the ring before and after it fills.
            if (scope.traces[0].writeIndex != written || scope.traces[0].sampleCount != before)
                taken.push_back(k * dt);
        }
        return taken;
    }
};

TEST_F(Scope, EachElementAndQuantityIsTracedOnce) {
    EXPECT_EQ(addTrace(scope, sim, 1, QuantityVoltage), AddTraceResult::Added);
    EXPECT_EQ(addTrace(scope, sim, 1, QuantityVoltage), AddTraceResult::AlreadyShown);
    EXPECT_EQ(addTrace(scope, sim, 1, QuantityCurrent), AddTraceResult::Added);
    EXPECT_EQ(addTrace(scope, sim, 1, QuantityPower), AddTraceResult::Added);
    // Requests pair the element id with the quantity's index, in the order the traces were added.
    EXPECT_EQ(scopeRequests(scope), (std::vector<ScopeRequest>{{1, 0}, {1, 1}, {1, 2}}));
    // Colours follow the palette in order while none has been freed.
    EXPECT_EQ(colours(), (std::vector<Color>{traceColors[0], traceColors[1], traceColors[2]}));
    for (const ScopeTrace& t : scope.traces) {
        // Each ring is sized in full up front and starts with no samples.
        EXPECT_EQ(t.values.size(), std::size_t(scopeRingSize));
        EXPECT_EQ(t.sampleCount, 0);
    }
}

TEST_F(Scope, ANewTraceTakesTheFirstFreeColourAndASeventhIsRefused) {
    for (int id = 1; id <= 3; ++id)
        addTrace(scope, sim, id, QuantityVoltage);
    scope.traces.erase(scope.traces.begin() + 1); // the 1st and 3rd colours stay in use
    // The new trace takes the lowest palette colour not in use, here the second, rather than the
    // next after the last trace.
    addTrace(scope, sim, 4, QuantityVoltage);
    EXPECT_EQ(scope.traces.back().color, traceColors[1]);

    for (int id = 5; id <= 7; ++id)
        addTrace(scope, sim, id, QuantityVoltage);
    ASSERT_EQ(scope.traces.size(), 6u);
    // A seventh trace is refused and the list is left unchanged.
    EXPECT_EQ(addTrace(scope, sim, 1, QuantityCurrent), AddTraceResult::Full);
    EXPECT_EQ(scope.traces.size(), 6u);

    const Color freed = scope.traces[3].color;
    scope.traces.erase(scope.traces.begin() + 3);
    EXPECT_EQ(addTrace(scope, sim, 1, QuantityCurrent), AddTraceResult::Added);
    EXPECT_EQ(scope.traces.back().color, freed);
}

// The spacing is the screen's span over 1200.
TEST_F(Scope, SamplesAreSpacedBy1200thOfTheScreen) {
    addTrace(scope, sim, 1, QuantityVoltage);
    // 10 ms per division: 83.25 µs apart, so with 5 µs steps every 17th step is sampled.
    const std::vector<double> taken = sampleSteps(5e-6, 0.01, 0.01);
    ASSERT_GT(taken.size(), 10u);
    EXPECT_DOUBLE_EQ(taken[0], 5e-6);
    for (std::size_t i = 1; i < taken.size(); ++i)
        EXPECT_NEAR(taken[i] - taken[i - 1], 17 * 5e-6, 1e-12);

    // Steps longer than the spacing: one sample per step.
    clearSamples(scope);
    const std::vector<double> everyStep = sampleSteps(1e-3, 0.05, 1e-3);
    // At 1 ms per division the spacing is far shorter than a 1 ms step, so each of the 50 steps
    // yields a sample.
    EXPECT_EQ(everyStep.size(), 50u);
}

TEST_F(Scope, TheRingKeepsTheNewest1200SamplesInPlace) {
    addTrace(scope, sim, 7, QuantityVoltage);
    // The sampled voltage is the difference between the two pins, 2 − 0 = 2.
    sim.findElementById(7)->pinVoltages = {2, 0};
    refreshTraces(scope, sim);
    const float* storage = scope.traces[0].values.data();
    // At 0.1 ms per division each 1 ms step is sampled, so 1500 samples overflow the 1200-slot
    // ring by 300.
    for (int k = 1; k <= 1500; ++k)
        sampleScope(scope, k * 1e-3, 1e-4);
    const ScopeTrace& t = scope.traces[0];
    // Wrapping overwrites in place; the buffer is never reallocated.
    EXPECT_EQ(t.values.data(), storage);
    EXPECT_EQ(t.values.size(), std::size_t(scopeRingSize));
    EXPECT_EQ(t.sampleCount, 1200);
    // The write position wraps to 1500 mod 1200 = 300, which is also where the oldest kept sample,
    // the 301st, sits.
    EXPECT_EQ(t.writeIndex, 300);
    EXPECT_FLOAT_EQ(t.times[t.writeIndex], 0.301f); // the oldest kept
    EXPECT_FLOAT_EQ(t.values[0], 2.0f);

    clearSamples(scope);
    EXPECT_EQ(scope.traces[0].sampleCount, 0);
    // Clearing also resets the next sample time, so the next step is sampled again right away.
    EXPECT_EQ(scope.nextSampleTime, 0);
}

TEST_F(Scope, TracesFollowTheirElementsByIdAndGoWithThem) {
    addTrace(scope, sim, 7, QuantityVoltage);
    addTrace(scope, sim, 6, QuantityCurrent);
    addTrace(scope, sim, 2, QuantityPower);
    {
        LanguageScope english(English);
        EXPECT_EQ(traceName(scope.traces[0]), "C1: U");
        // An element with an empty name is called by its translated type name, in the language in
        // force when the name is asked for.
        EXPECT_EQ(traceName(scope.traces[1]), "Resistor: I");
    }
    LanguageScope slovak(Slovak);
    EXPECT_EQ(traceName(scope.traces[1]), "Rezistor: I");
    EXPECT_EQ(traceName(scope.traces[2]), "R2: P");

    std::erase_if(sim.circuit.elements, [](const ElementPtr& e) { return e->id == 6; });
    scope.traces[1].element = nullptr; // as a deleted element leaves it until the next refresh
    EXPECT_EQ(traceName(scope.traces[1]), "?");
    // The refresh drops the trace whose element is gone and rebinds the others to the elements by
    // id.
    refreshTraces(scope, sim);
    EXPECT_EQ(scopeRequests(scope), (std::vector<ScopeRequest>{{7, 0}, {2, 2}}));
    EXPECT_EQ(scope.traces[0].element, sim.findElementById(7));
}

TEST(ScopeWindow, FillsFromTheLeftThenScrolls) {
    // The window spans ten divisions, here 0.1 s; until the time passes that, it is anchored at 0.
    const ScopeWindow young = scopeWindow(0.03, 0.01);
    EXPECT_DOUBLE_EQ(young.start, 0);
    EXPECT_DOUBLE_EQ(young.end, 0.1);
    // After that it scrolls, always ending at the current time.
    const ScopeWindow old = scopeWindow(0.25, 0.01);
    EXPECT_DOUBLE_EQ(old.start, 0.15);
    EXPECT_DOUBLE_EQ(old.end, 0.25);
}

// A range that is flat, or varies by 2 % or less of its size, is opened to a half-width of 5 % of
// its larger end, around its middle: 10 … 10.1 becomes 10.05 ± 0.505; zeros alone get ±1e-6.
TEST(ScopeTraceRange, FlatTracesOpenAroundTheirValue) {
    struct Case {
        double lo, hi, bottom, top;
    };
    const Case cases[] = {
        {5, 5, 4.75, 5.25},        // a constant 5 V
        {0, 0, -1e-6, 1e-6},       // only zeros
        {-2, 3, -2, 3},            // a real swing keeps its ends
        {10, 10.1, 9.545, 10.555}, // within 2 % of its size counts as flat
    };
    for (const Case& c : cases) {
        const TraceRange r = traceRange(c.lo, c.hi);
        EXPECT_NEAR(r.bottom, c.bottom, 1e-12) << c.lo << " … " << c.hi;
        EXPECT_NEAR(r.top, c.top, 1e-12) << c.lo << " … " << c.hi;
        // The plotted range adds 8 % of the span on either side.
        EXPECT_NEAR(r.plotBottom, c.bottom - 0.08 * (c.top - c.bottom), 1e-12);
        EXPECT_NEAR(r.plotTop, c.top + 0.08 * (c.top - c.bottom), 1e-12);
    }
    // For a constant 5 V the span is 0.5, so the margin is 0.04 on each side.
    EXPECT_NEAR(traceRange(5, 5).plotBottom, 4.71, 1e-12);
    EXPECT_NEAR(traceRange(5, 5).plotTop, 5.29, 1e-12);
}

class ScopeStrip : public Scope {
  protected:
    RecordingGfx gfx;
    // The fields are the strip rectangle, the scale, the mouse x and y (far off here, so no
    // cursor), the time of 0.03 s and 0.01 s per division, which by scopeWindow makes a 0 … 0.1 s
    // window.
    ScopeView view{{236, 600, 1436, 872}, 1, -1e9f, -1e9f, 0.03, 0.01};

    FloatRect plot() const { return scope.areas.plot; }
};

TEST_F(ScopeStrip, ACurveEndsAtTheTimeReachedAndTheLegendGivesItsRange) {
    LanguageScope english(English);
    addTrace(scope, sim, 7, QuantityVoltage);
    sim.findElementById(7)->pinVoltages = {5, 0};
    refreshTraces(scope, sim);
    for (int k = 1; k <= 300; ++k)
        sampleScope(scope, k * 1e-4, 0.01);
    paintScope(gfx, scope, view);

    // 300 samples of a constant are drawn column by column, one flat band from the first sample
    // to the last.
    const std::vector<Call> rects = gfx.callsOf(Op::RoundRect);
    const auto band = std::ranges::max_element(rects, {}, [&](const Call& c) {
        return c.color == scope.traces[0].color ? c.rect.right - c.rect.left : 0.0f;
    });
    const float width = plot().right - plot().left;
    // The band ends at the newest sample and begins at the first, taken at 0.1 ms, a thousandth of
    // the window.
    EXPECT_NEAR(band->rect.right, plot().left + 0.3f * width, 1);
    EXPECT_NEAR(band->rect.left, plot().left + 0.001f * width, 1);
    const std::vector<std::string> texts = gfx.texts();
    // A constant 5 V shows the flat range opened by 5 %.
    EXPECT_NE(std::ranges::find(texts, "C1: U = 5 V    [4.75 V … 5.25 V]"), texts.end());
    EXPECT_NE(std::ranges::find(texts, "10 ms / div"), texts.end());
}

TEST_F(ScopeStrip, TheCursorReadsTheNearestSample) {
    LanguageScope english(English);
    addTrace(scope, sim, 7, QuantityVoltage);
    Element& c = *sim.findElementById(7);
    refreshTraces(scope, sim);
    for (int k = 1; k <= 1000; ++k) {
        c.pinVoltages = {k * 1e-3, 0}; // 1 V per 100 ms
        sampleScope(scope, k * 1e-4, 0.01);
    }
    paintScope(gfx, scope, view); // lays out the plot
    view.time = 0.1;
    // Halfway across the 0 … 0.1 s window is 50 ms, the 500th sample, where the ramp stands at 0.5
    // V.
    view.mouseX = plot().left + 0.5f * (plot().right - plot().left);
    view.mouseY = (plot().top + plot().bottom) / 2;
    gfx.calls.clear();
    paintScope(gfx, scope, view);
    const std::vector<std::string> texts = gfx.texts();
    EXPECT_NE(std::ranges::find(texts, "t = 50 ms"), texts.end());
    EXPECT_NE(std::ranges::find(texts, "500 mV"), texts.end());
}

// Steady traces each sit in the middle of their own range: their values at the cursor would all
// stand on one line.
TEST_F(ScopeStrip, CursorValuesOfSeveralTracesNeverCoverEachOther) {
    LanguageScope english(English);
    // The three levels are unrelated in size, so each trace's flat range is scaled on its own and
    // every value falls at the plot's middle.
    const double levels[] = {8.85, 0.015, 0.0793};
    for (int id = 1; id <= 3; ++id) {
        addTrace(scope, sim, id, QuantityVoltage);
        sim.findElementById(id)->pinVoltages = {levels[id - 1], 0};
    }
    refreshTraces(scope, sim);
    for (int k = 1; k <= 300; ++k)
        sampleScope(scope, k * 1e-4, 0.01);
    paintScope(gfx, scope, view);               // lays out the plot
    for (const float across : {0.2f, 0.299f}) { // in the middle, and at the newest sample near the edge
        view.mouseX = plot().left + across * (plot().right - plot().left);
        view.mouseY = (plot().top + plot().bottom) / 2;
        gfx.calls.clear();
        paintScope(gfx, scope, view);
        std::vector<Call> values;
        for (const Call& c : gfx.callsOf(Op::Text))
            if (c.style.bold && c.style.size == 12) values.push_back(c);
        ASSERT_EQ(values.size(), 3u) << across;
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_GE(values[i].points[0].y, plot().top) << values[i].text;
            EXPECT_LE(values[i].points[0].y, plot().bottom) << values[i].text;
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_GE(std::abs(values[i].points[0].y - values[j].points[0].y), 16) << values[i].text;
        }
    }
}

// After a reset no sample is left: the legend names the trace and its value, and no range.
TEST_F(ScopeStrip, AResetTraceShowsNoRange) {
    LanguageScope english(English);
    addTrace(scope, sim, 7, QuantityVoltage);
    refreshTraces(scope, sim);
    clearSamples(scope);
    paintScope(gfx, scope, view);
    const std::vector<std::string> texts = gfx.texts();
    EXPECT_NE(std::ranges::find(texts, "C1: U = 0 V"), texts.end());
    for (const std::string& t : texts)
        EXPECT_EQ(t.find("µV"), std::string::npos) << t;
}

// A picture of the strip shows the title, the time base and the legend, not the buttons.
TEST_F(ScopeStrip, APictureHasNoButtons) {
    addTrace(scope, sim, 1, QuantityVoltage);
    view.picture = true;
    paintScope(gfx, scope, view);
    const std::vector<std::string> texts = gfx.texts();
    // None of the button captions, in either language, appear in a picture.
    for (const char* button : {"−", "+", "Clear", "Vymazať", "✕"})
        EXPECT_EQ(std::ranges::find(texts, button), texts.end()) << button;
    EXPECT_NE(std::ranges::find(texts, "10 ms / div"), texts.end());
}

TEST_F(ScopeStrip, PressesActOnTheButtonsAndTheLegendCrosses) {
    addTrace(scope, sim, 1, QuantityVoltage);
    addTrace(scope, sim, 2, QuantityVoltage);
    // The paint fills in the button areas and the legend boxes that the presses below read.
    paintScope(gfx, scope, view);
    const auto centre = [](const FloatRect& r) {
        return FloatPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    const auto press = [&](FloatPoint p) { return scopePress(scope, p.x, p.y, 1); };
    EXPECT_EQ(press(centre(scope.areas.minus)), ScopeAction::ShorterTimeBase);
    EXPECT_EQ(press(centre(scope.areas.plus)), ScopeAction::LongerTimeBase);
    EXPECT_EQ(press(centre(scope.areas.hide)), ScopeAction::Hide);
    EXPECT_EQ(press(centre(plot())), ScopeAction::None);

    // The legend's text does nothing; its cross, the last 22 pixels, removes the trace.
    const FloatRect second = scope.traces[1].legendBox;
    EXPECT_EQ(press({second.left + 30, second.top + 10}), ScopeAction::None);
    // Only the last 22 pixels of a legend box remove the trace; a press further left does nothing.
    EXPECT_EQ(press({second.right - 10, second.top + 10}), ScopeAction::TraceRemoved);
    EXPECT_EQ(scopeRequests(scope), (std::vector<ScopeRequest>{{1, 0}}));
    // Clear removes every trace, not only the samples.
    EXPECT_EQ(press(centre(scope.areas.clear)), ScopeAction::Cleared);
    EXPECT_TRUE(scope.traces.empty());
}

TEST_F(ScopeStrip, WithoutTracesItSaysHowToAddOne) {
    LanguageScope slovak(Slovak);
    paintScope(gfx, scope, view);
    const std::vector<std::string> texts = gfx.texts();
    EXPECT_NE(std::ranges::find(texts, "Žiadne priebehy"), texts.end());
    // With no traces, no curve is drawn.
    EXPECT_TRUE(gfx.callsOf(Op::Path).empty());
}

} // namespace
} // namespace kestrovale
