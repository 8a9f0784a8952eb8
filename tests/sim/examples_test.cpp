// The example circuits load, simulate, and show the physics they are there to teach.

#include "model/translation.h"
#include "sim/example_fixture.h"
#include "sim/resistive.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrovale {
namespace {

using test::Example;

// One test per example file, whose name is the parameter; Example loads the file and runs its
// waveforms in its constructor, so a bad file fails here.
class EveryExample : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryExample, SimulatesWithMetersAndATranslatedTitle) {
    // Slovak stays active for the whole test, so loading and simulating run under a language other
    // than English.
    test::LanguageScope slovak(Slovak);
    const Example example(GetParam());
    EXPECT_EQ(example.sim.nonConvergedSteps, 0);
    EXPECT_FALSE(example.waves.waveTraces.empty());
    EXPECT_GT(example.waves.waveTimes.size(), 100u);
    // True only for a text element whose first property's text is changed by tr while English is
    // set; the inner scope covers just this check.
    const auto translatedNote = [](const ElementPtr& e) {
        if (e->kind != KindText) return false;
        test::LanguageScope english(English);
        return tr(e->props[0].text) != e->props[0].text;
    };
    EXPECT_TRUE(std::ranges::any_of(example.sim.circuit.elements, translatedNote));
}

// Every file in examples/, named after it ("led_switch.kesv" runs as led_switch_kesv).
INSTANTIATE_TEST_SUITE_P(Examples, EveryExample, ::testing::ValuesIn(test::exampleFileNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             // Test names take only letters, digits and underscores, so
                             // "rc_charging.kesv" becomes rc_charging_kesv.
                             std::ranges::replace(name, '.', '_');
                             return name;
                         });

TEST(ExampleRcCharging, CapacitorPassesSixtyThreePercentAtTheTimeConstant) {
    const Example example("rc_charging.kesv");
    const WaveTrace& v = example.trace("V1");
    const std::vector<float>& t = example.waves.waveTimes;
    // 63.2 % of the 5 V step: 5 × (1 − e⁻¹) ≈ 3.161 V.
    const double target = 5 * (1 - std::exp(-1.0));
    const auto above = std::ranges::find_if(v.samples, [&](float s) { return s >= target; });
    ASSERT_NE(above, v.samples.end());
    const std::size_t i = std::size_t(above - v.samples.begin());
    ASSERT_GT(i, 0u);
    // Linear interpolation between the last sample below the target and the first at or above it,
    // e.g. 3.0 V at 9 ms and 3.2 V at 10 ms give 9.8 ms.
    const double crossing = t[i - 1] + (t[i] - t[i - 1]) * (target - v.samples[i - 1]) / (v.samples[i] - v.samples[i - 1]);
    // The crossing must fall within 2 % of a 10 ms time constant.
    EXPECT_NEAR(crossing, 0.01, 0.02 * 0.01);
}

TEST(ExampleRlcResonance, CurrentPeaksNearATenthOfAnAmpInPhaseWithTheSource) {
    const Example example("rlc_resonance.kesv");
    // The envelope's time constant 2L/R is 2 ms; after 15 ms the oscillation has settled.
    EXPECT_NEAR(example.peakFrom("A1", 0.015), 0.1, 0.003);
    const WaveTrace& current = example.trace("A1");
    const WaveTrace& source = example.trace("G1: U");
    // Normalised correlation of current and source after settling; a value near 1 means the two
    // are in phase.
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
    // From 0.46 s on, the secondary peak lies between 32.0 and 32.5 V against a 325 V primary, a
    // ratio just under 0.1.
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
    // Five wheel steps of −1 must each be accepted, and they move the wiper reading from 7 V to 8
    // V.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(pot.onWheel(-1));
    // The step must restamp, or the new wiper position would not reach the solved circuit.
    example.sim.needsRestamp = true;
    ASSERT_TRUE(example.sim.step());
    example.sim.refreshReadings();
    EXPECT_NEAR(pot.voltage(), 8.0, 1e-3);
}

} // namespace
} // namespace kestrovale
