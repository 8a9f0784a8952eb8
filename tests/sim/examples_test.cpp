// The example circuits load, simulate, and show the physics they are there to teach.

#include "app/document.h"
#include "instruments/timebase.h"
#include "instruments/waveforms.h"
#include "model/translation.h"
#include "sim/resistive.h"
#include "sim/sim.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrovale {
namespace {

// An example loaded as the window opens it, with the waveforms of its own time span computed.
struct Example {
    Sim sim;
    Waveforms waves;
    std::string notice;

    explicit Example(const std::string& file) {
        std::string bytes;
        EXPECT_TRUE(readDocumentFile(std::string(KESTROVALE_EXAMPLES) + "/" + file, bytes)) << file;
        std::optional<LoadedDocument> document = parseDocument(bytes, defaultTimeBaseIndex);
        if (!document) throw std::runtime_error("not a circuit: " + file);
        sim.circuit = std::move(document->circuit);
        sim.dt = document->settings.dt;
        WaveformRun run;
        run.span = effectiveWaveformTime(0, document->settings.timeBaseIndex);
        run.step = sim.dt;
        run.scopeTraces = oscilloscopeTraceList(document->settings.scopeTraces);
        EXPECT_TRUE(runWaveforms(sim, waves, run, notice)) << file << ": " << notice;
        EXPECT_TRUE(sim.error.empty()) << file;
    }

    const WaveTrace& trace(const std::string& name) const {
        for (const WaveTrace& t : waves.waveTraces)
            if (t.name == name) return t;
        throw std::runtime_error("no trace " + name);
    }

    // Largest magnitude of a trace over the samples from time `from` on.
    double peakFrom(const std::string& name, double from) const {
        const WaveTrace& t = trace(name);
        double peak = 0;
        for (std::size_t i = 0; i < waves.waveTimes.size(); ++i)
            if (waves.waveTimes[i] >= from) peak = std::max(peak, double(std::fabs(t.samples[i])));
        return peak;
    }
};

class EveryExample : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryExample, SimulatesWithMetersAndATranslatedTitle) {
    test::LanguageScope slovak(Slovak);
    const Example example(GetParam());
    EXPECT_FALSE(example.waves.waveTraces.empty());
    EXPECT_GT(example.waves.waveTimes.size(), 100u);
    const auto translatedNote = [](const ElementPtr& e) {
        if (e->kind != KindText) return false;
        test::LanguageScope english(English);
        return tr(e->props[0].text) != e->props[0].text;
    };
    EXPECT_TRUE(std::ranges::any_of(example.sim.circuit.elements, translatedNote));
}

INSTANTIATE_TEST_SUITE_P(Examples, EveryExample,
                         ::testing::Values("rc_charging.kesv", "rlc_resonance.kesv", "transformer.kesv",
                                           "pot_divider.kesv"));

TEST(ExampleRcCharging, CapacitorPassesSixtyThreePercentAtTheTimeConstant) {
    const Example example("rc_charging.kesv");
    const WaveTrace& v = example.trace("V1");
    const std::vector<float>& t = example.waves.waveTimes;
    const double target = 5 * (1 - std::exp(-1.0));
    const auto above = std::ranges::find_if(v.samples, [&](float s) { return s >= target; });
    ASSERT_NE(above, v.samples.end());
    const std::size_t i = std::size_t(above - v.samples.begin());
    ASSERT_GT(i, 0u);
    const double crossing = t[i - 1] + (t[i] - t[i - 1]) * (target - v.samples[i - 1]) / (v.samples[i] - v.samples[i - 1]);
    EXPECT_NEAR(crossing, 0.01, 0.02 * 0.01);
}

TEST(ExampleRlcResonance, CurrentPeaksNearATenthOfAnAmpInPhaseWithTheSource) {
    const Example example("rlc_resonance.kesv");
    // The envelope's time constant 2L/R is 2 ms; after 15 ms the oscillation has settled.
    EXPECT_NEAR(example.peakFrom("A1", 0.015), 0.1, 0.003);
    const WaveTrace& current = example.trace("A1");
    const WaveTrace& source = example.trace("G1: U");
    double product = 0, currentSquares = 0, sourceSquares = 0;
    for (std::size_t i = 0; i < example.waves.waveTimes.size(); ++i) {
        if (example.waves.waveTimes[i] < 0.015) continue;
        product += current.samples[i] * source.samples[i];
        currentSquares += current.samples[i] * current.samples[i];
        sourceSquares += source.samples[i] * source.samples[i];
    }
    EXPECT_GT(product / std::sqrt(currentSquares * sourceSquares), 0.99);
}

TEST(ExampleTransformer, SecondaryAmplitudeIsALittleBelowATenthOfThePrimary) {
    const Example example("transformer.kesv");
    const double secondary = example.peakFrom("V2", 0.46);
    EXPECT_LT(secondary, 32.5);
    EXPECT_GT(secondary, 32.0);
    EXPECT_NEAR(example.peakFrom("V1", 0.46), 325, 0.1);
}

TEST(ExamplePotDivider, WiperVoltageFollowsTheWheel) {
    Example example("pot_divider.kesv");
    EXPECT_NEAR(example.trace("V1").samples.back(), 7.0, 1e-3);
    Element& pot = *std::ranges::find_if(example.sim.circuit.elements, [](const ElementPtr& e) {
        return e->kind == KindPot;
    })->get();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(pot.onWheel(-1));
    example.sim.needsRestamp = true;
    ASSERT_TRUE(example.sim.step());
    EXPECT_NEAR(pot.voltage(), 8.0, 1e-3);
}

} // namespace
} // namespace kestrovale
