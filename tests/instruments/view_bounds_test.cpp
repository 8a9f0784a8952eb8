// The Waveforms view and the oscilloscope strip driven by extreme sequences of their wheel, zoom
// and pan handlers over data from flat to enormous: every paint ends, and the view stays within
// its bounds. A paint that would never end fails here instead of hanging, through a Gfx that
// gives up after far more drawing than any paint needs.

#include "instruments/scope.h"
#include "instruments/trace_colors.h"
#include "instruments/waveforms_view.h"
#include "render/recording_gfx.h"
#include "sim/sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace kestrovale {
namespace {

// Counts what reaches the backend and stops a paint that goes on and on.
class BoundedGfx : public Gfx {
  public:
    static constexpr int callLimit = 200000;
    int calls = 0;

  protected:
    void count() {
        if (++calls > callLimit) throw std::runtime_error("the paint does not end");
    }
    void strokeLine(FloatPoint, FloatPoint, Color, float) override { count(); }
    void strokePath(std::span<const FloatPoint>, Color, float, bool) override { count(); }
    void fillPath(std::span<const FloatPoint>, Color) override { count(); }
    void paintCircle(FloatPoint, float, Color, float, bool) override { count(); }
    void paintRoundRect(FloatRect, float, Color, float, bool) override { count(); }
    void paintText(FloatPoint, std::string_view, const TextStyle&) override { count(); }
    void beginClip(FloatRect) override {}
    void endClip() override {}
    std::optional<FloatRect> surface() const override { return std::nullopt; }
    std::optional<FloatPoint> textExtent(std::string_view text, float size, bool) override {
        return FloatPoint{0.5f * size * float(text.size()), 1.2f * size};
    }
};

// Whether a paint of the view ends; the reason when it does not.
std::string paintEnds(const Waveforms& waves, WaveformsLayout& layout, WaveformsPointer pointer) {
    BoundedGfx gfx;
    try {
        drawWaveforms(gfx, waves, layout, pointer);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// Data over 1 s: one trace of the given samples, repeated over 2000 times.
Waveforms computedWith(const std::vector<float>& pattern) {
    Waveforms waves;
    waves.waveformsValid = true;
    waves.computedSpan = waves.viewEnd = 1;
    waves.computedStep = 1e-4;
    WaveTrace trace{"V1", 1, QuantityVoltage, traceColors[0], {}};
    for (int i = 0; i < 2000; ++i) {
        waves.waveTimes.push_back(float(i + 1) / 2000);
        trace.samples.push_back(pattern[std::size_t(i) % pattern.size()]);
    }
    waves.waveTraces = {trace, {"A1", 2, QuantityCurrent, traceColors[1], {1e-9f, 2e-9f}}};
    return waves;
}

class ViewBounds : public ::testing::TestWithParam<std::vector<float>> {
  protected:
    Waveforms waves = computedWith(GetParam());
    WaveformsLayout layout;

    ViewBounds() { layoutWaveforms(layout, waves, {0, 48, 1440, 872}, 1); }
    FloatPoint plotPoint(float fx, float fy) const {
        return {layout.plot.left + fx * (layout.plot.right - layout.plot.left),
                layout.plot.top + fy * (layout.plot.bottom - layout.plot.top)};
    }
    void expectWithinBounds(const std::string& after) const {
        EXPECT_TRUE(std::isfinite(waves.viewStart) && std::isfinite(waves.viewEnd)) << after;
        EXPECT_LE(0, waves.viewStart) << after;
        EXPECT_LE(waves.viewEnd, waves.computedSpan) << after;
        for (const int quantity : {QuantityVoltage, QuantityCurrent}) {
            const ValueRange r = verticalRange(waves, quantity);
            EXPECT_TRUE(std::isfinite(r.bottom) && std::isfinite(r.top) && r.top > r.bottom)
                << after << ", quantity " << quantity;
        }
    }
};

// Ctrl and the wheel turned up at one point, notch after notch, far beyond what shows anything:
// the range stops narrowing and every paint ends.
TEST_P(ViewBounds, TheValueZoomStopsAndEveryPaintEnds) {
    const FloatPoint at = plotPoint(0.5f, 0.37f);
    for (int notch = 0; notch < 400; ++notch) {
        waveformsWheel(waves, layout, at.x, at.y, true, true);
        ASSERT_EQ(paintEnds(waves, layout, {at.x, at.y}), "") << "after notch " << notch + 1;
    }
    expectWithinBounds("400 notches up");
    for (int notch = 0; notch < 400; ++notch) {
        waveformsWheel(waves, layout, at.x, at.y, false, true);
        ASSERT_EQ(paintEnds(waves, layout, {at.x, at.y}), "") << "after notch " << notch + 1 << " down";
    }
    expectWithinBounds("400 notches down");
}

// Random runs of the wheel with and without Ctrl, drags that pan by a pixel or by a million,
// presses and double clicks, anywhere in the view and beyond it.
TEST_P(ViewBounds, RandomWheelZoomAndPanSequencesAlwaysPaintToTheEnd) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 random(seed);
        const auto fraction = [&] { return std::uniform_real_distribution<float>(-0.1f, 1.1f)(random); };
        const float extremes[] = {0, 1, -1, 1e3f, -1e3f, 1e6f, -1e6f, 0.25f};
        for (int action = 0; action < 300; ++action) {
            const FloatPoint at = plotPoint(fraction(), fraction());
            const int kind = int(random() % 5);
            std::string what;
            if (kind == 0) {
                const bool up = random() % 2, ctrl = random() % 2;
                const int notches = int(random() % 120);
                for (int n = 0; n < notches; ++n)
                    waveformsWheel(waves, layout, at.x, at.y, up, ctrl);
                what = std::to_string(notches) + (up ? " up" : " down") + (ctrl ? " with Ctrl" : "");
            } else if (kind == 1) {
                const float dx = extremes[random() % 8], dy = extremes[random() % 8];
                waveformsMove(waves, layout, {at.x, at.y}, dx, dy, true);
                what = "pan " + std::to_string(dx) + ", " + std::to_string(dy);
            } else if (kind == 2) {
                waveformsPress(waves, layout, at.x, at.y, random() % 4 == 0);
                waveformsMove(waves, layout, {at.x + fraction() * 100, at.y}, 0, 0, false);
                waveformsRelease(waves);
                what = "press";
            } else if (kind == 3) {
                const FloatRect swatch = layout.swatches[random() % layout.swatches.size()];
                waveformsPress(waves, layout, swatch.left + 1, swatch.top + 1, false);
                what = "swatch";
            } else {
                showFullRange(waves, 1);
                what = "full range";
            }
            const std::string context =
                "seed " + std::to_string(seed) + ", action " + std::to_string(action) + ": " + what;
            ASSERT_EQ(paintEnds(waves, layout, {at.x, at.y}), "") << context;
            expectWithinBounds(context);
        }
    }
}

const float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(Data, ViewBounds,
                         testing::Values(std::vector<float>{5},                  // flat
                                         std::vector<float>{0},                  // all zeros
                                         std::vector<float>{-3, 7, 1},           // ordinary
                                         std::vector<float>{1e-30f, 2e-30f},     // tiny
                                         std::vector<float>{3e38f, -3e38f},      // the floats' limits
                                         std::vector<float>{1e6f, 1e6f + 0.5f},  // a ripple on a large value
                                         std::vector<float>{1, nan, infinity})); // what a failed run left

// The strip at the far ends of its time base and of the simulated time, with values from none to
// the floats' limits, painted for pointers anywhere: every paint ends.
TEST(ScopeStripBounds, EveryPaintEndsAtTheExtremes) {
    Sim sim = test::simFromText(R"(R 0 0 4 0 0 0 1 "R1" r=1000)");
    const double times[] = {0, 1e-9, 0.03, 1e6, 1e15, 1e300};
    const float values[] = {0, 5, -1e-30f, 3e38f, nan, infinity};
    for (const double perDivision : {1e-6, 0.01, 5.0}) {
        for (const double time : times) {
            for (const float value : values) {
                Oscilloscope scope;
                addTrace(scope, sim, 1, QuantityVoltage);
                refreshTraces(scope, sim);
                for (ScopeTrace& trace : scope.traces) {
                    trace.values.assign(scopeRingSize, value);
                    for (int k = 0; k < scopeRingSize; ++k)
                        trace.times[std::size_t(k)] = float(time * k / scopeRingSize);
                    trace.sampleCount = scopeRingSize;
                }
                for (const float mouseX : {-1e9f, 300.f, 1430.f}) {
                    BoundedGfx gfx;
                    const ScopeView view{{236, 600, 1436, 872}, 1, mouseX, 700, time, perDivision};
                    EXPECT_NO_THROW(paintScope(gfx, scope, view))
                        << perDivision << " s/div at " << time << " s, value " << value;
                }
            }
        }
    }
}

} // namespace
} // namespace kestrovale
