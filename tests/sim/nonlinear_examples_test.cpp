// The example circuits with semiconductors, integrated circuits and logic show what their notes
// promise. Expected values come from each circuit's own parameters, so a retuned example keeps
// its test honest.

#include "sim/diodes.h"
#include "sim/example_fixture.h"
#include "sim/logic.h"
#include "sim/resistive.h"
#include "sim/sim_fixture.h"
#include "sim/transistors.h"

#include <gtest/gtest.h>

#include <complex>
#include <numbers>

namespace kestrovale {
namespace {

using test::Example;
using test::runFor;
using test::stepShown;

double param(const Element& e, const char* key) {
    const Property* p = e.prop(key);
    if (!p) throw std::logic_error(std::string("no property ") + key);
    return p->value;
}

void setParam(Example& example, const std::string& label, const char* key, double value) {
    Element& e = example.element(label);
    e.prop(key)->value = value;
    e.applyProperties();
    example.sim.needsRestamp = true;
}

void click(Example& example, const std::string& label) {
    example.element(label).onClick(example.sim);
}

// Times at which the samples rise through `level`.
std::vector<double> risingEdges(const Example& example, const WaveTrace& trace, double level) {
    std::vector<double> edges;
    const std::vector<float>& t = example.waves.waveTimes;
    for (std::size_t i = 1; i < t.size(); ++i)
        if (trace.samples[i - 1] < level && trace.samples[i] >= level) edges.push_back(t[i]);
    return edges;
}

double meanPeriod(const std::vector<double>& edges) {
    if (edges.size() < 2) throw std::runtime_error("fewer than two edges");
    return (edges.back() - edges.front()) / double(edges.size() - 1);
}

TEST(ExampleLedSwitch, LedCarriesTheResistorCurrentOnlyWhileTheSwitchIsOn) {
    Example example("led_switch.kesv");
    const auto& led = example.element<LED>("D1");
    EXPECT_LT(example.peakFrom("A1", 0), 1e-9);

    click(example, "S1");
    ASSERT_TRUE(runFor(example.sim, 0.01));
    const double expected =
        (param(example.element("U1"), "v") - param(led, "vf")) / param(example.element("R1"), "r");
    EXPECT_NEAR(led.current(), expected, 0.02 * expected);
    EXPECT_NEAR(example.element("A1").current(), led.current(), 1e-6 * expected);
    EXPECT_FALSE(led.isBurnt());

    click(example, "S1");
    ASSERT_TRUE(runFor(example.sim, 0.01));
    EXPECT_LT(led.current(), 1e-9);
}

TEST(ExampleLedSwitch, TenOhmsBurnTheLed) {
    Example example("led_switch.kesv");
    setParam(example, "R1", "r", 10);
    click(example, "S1");
    ASSERT_TRUE(runFor(example.sim, 0.01));
    const auto& led = example.element<LED>("D1");
    EXPECT_TRUE(led.isBurnt());
    EXPECT_EQ(led.current(), 0.0);
}

struct RectifierCase {
    const char* file;
    int diodesInSeries;   // diode drops between the source peak and the output
    int pulsesPerPeriod;  // times the capacitor is recharged per mains period
};

class RectifierExample : public ::testing::TestWithParam<RectifierCase> {};

// The output sits a diode drop (or two) below the source peak and sags between charging
// pulses by at most the load current over the recharge frequency times C.
TEST_P(RectifierExample, OutputAndRippleFollowFromTheLoadAndTheCapacitor) {
    const RectifierCase& c = GetParam();
    const Example example(c.file);
    const Element& source = example.element("G1");
    const double amplitude = param(source, "amp");
    const double frequency = param(source, "freq");
    const double load = param(example.element("R1"), "r");
    const double capacitance = param(example.element("C1"), "c");

    // The capacitor charges on the first crest; the last half of the run is steady.
    const double from = example.waves.waveTimes.back() / 2;
    const WaveTrace& v = example.trace("V1");
    double top = -1e9, bottom = 1e9;
    for (std::size_t i = 0; i < v.samples.size(); ++i)
        if (example.waves.waveTimes[i] >= from) {
            top = std::max(top, double(v.samples[i]));
            bottom = std::min(bottom, double(v.samples[i]));
        }
    const double drop = (amplitude - top) / c.diodesInSeries;
    EXPECT_GT(drop, 0.6);
    EXPECT_LT(drop, 0.9);

    const double rechargeFrequency = frequency * c.pulsesPerPeriod;
    const double bound = top / load / (rechargeFrequency * capacitance);
    EXPECT_LT(top - bottom, bound);
    EXPECT_GT(top - bottom, 0.8 * bound);

    // The output turns from falling to rising once per charging pulse.
    int pulses = 0;
    for (std::size_t i = 2; i < v.samples.size(); ++i)
        if (example.waves.waveTimes[i] >= from && v.samples[i - 1] < v.samples[i - 2] && v.samples[i] > v.samples[i - 1])
            ++pulses;
    const double seconds = example.waves.waveTimes.back() - from;
    EXPECT_NEAR(pulses, rechargeFrequency * seconds, 1);
}

INSTANTIATE_TEST_SUITE_P(Rectifiers, RectifierExample,
                         ::testing::Values(RectifierCase{"half_wave_rectifier.kesv", 1, 1},
                                           RectifierCase{"bridge_rectifier.kesv", 2, 2}));

TEST(ExampleTransistorSwitch, BaseSwitchLightsTheLampWithTheTransistorSaturated) {
    Example example("transistor_switch.kesv");
    const auto& lamp = example.element<Lamp>("Z1");
    const auto& transistor = example.element<BJT>("T1");
    EXPECT_LT(std::fabs(lamp.current()), 1e-6);

    click(example, "S1");
    ASSERT_TRUE(runFor(example.sim, 0.01));
    const double full = param(example.element("U1"), "v") / lamp.resistance();
    EXPECT_NEAR(lamp.current(), full, 0.02 * full);
    EXPECT_EQ(transistor.region(), BJT::Region::Saturation);
    EXPECT_NEAR(example.element("A1").current(), lamp.current(), 1e-6 * full);
    // A base current many times smaller switches the lamp.
    EXPECT_LT(transistor.pinCurrent(0) * 25, lamp.current());

    click(example, "S1");
    ASSERT_TRUE(runFor(example.sim, 0.01));
    EXPECT_LT(std::fabs(lamp.current()), 1e-6);
    EXPECT_EQ(transistor.region(), BJT::Region::CutOff);
}

// Amplitude and phase of the component at `frequency` of samples taken `dt` apart.
std::complex<double> fundamental(const std::vector<double>& samples, double start, double dt, double frequency) {
    std::complex<double> sum;
    for (std::size_t i = 0; i < samples.size(); ++i)
        sum += samples[i] * std::polar(1.0, -2 * std::numbers::pi * frequency * (start + double(i) * dt));
    return sum * 2.0 / double(samples.size());
}

// The gain from base to output is gm times the collector load (RC feeding RL through C3) over the
// emitter's degeneration, with gm set by the quiescent collector current: C2 bypasses RE only
// partly at 1 kHz.
TEST(ExampleCommonEmitter, GainFollowsTheQuiescentCollectorCurrent) {
    Example example("common_emitter_amplifier.kesv");
    Sim& sim = example.sim;
    ASSERT_TRUE(runFor(sim, 0.05)); // the bypass capacitor charges in the first 40 ms
    const double frequency = param(example.element("G1"), "freq");
    const auto& transistor = example.element<BJT>("T1");
    const Element& output = example.element("Výstup");

    const double start = sim.time + sim.dt;
    const int steps = int(std::lround(20 / frequency / sim.dt));
    std::vector<double> base, out;
    double collector = 0;
    for (int i = 0; i < steps; ++i) {
        ASSERT_TRUE(stepShown(sim));
        base.push_back(transistor.pinVoltages[0]);
        out.push_back(output.voltage());
        collector += transistor.current() / steps;
    }
    const std::complex<double> gain =
        fundamental(out, start, sim.dt, frequency) / fundamental(base, start, sim.dt, frequency);

    const double gm = collector / thermalVoltage;
    const double beta = param(transistor, "beta");
    const double rc = param(example.element("R3"), "r");
    const double rl = param(example.element("R5"), "r");
    const std::complex<double> jw(0, 2 * std::numbers::pi * frequency);
    const std::complex<double> emitter = 1.0 / (1.0 / param(example.element("R4"), "r") + jw * param(example.element("C2"), "c"));
    const std::complex<double> load = rc * rl / (rc + rl + 1.0 / (jw * param(example.element("C3"), "c")));
    const std::complex<double> expected = -gm * load / (1.0 + gm * (1 + 1 / beta) * emitter);
    EXPECT_LT(std::abs(gain - expected), 0.03 * std::abs(expected)) << gain << " against " << expected;
    EXPECT_GT(std::abs(gain), 100); // a transistor left cut off would match a gm of zero
}

TEST(ExampleInvertingAmplifier, OutputIsMinusR2OverR1TimesTheInput) {
    const Example example("inverting_amplifier.kesv");
    const double gain = -param(example.element("R2"), "r") / param(example.element("R1"), "r");
    const WaveTrace& in = example.trace("G1: U");
    const WaveTrace& out = example.trace("Uvýst: U");
    double largestInput = 0;
    for (std::size_t i = 0; i < in.samples.size(); ++i) {
        EXPECT_NEAR(out.samples[i], gain * in.samples[i], 1e-3) << "at " << example.waves.waveTimes[i];
        largestInput = std::max(largestInput, double(std::fabs(in.samples[i])));
    }
    EXPECT_NEAR(largestInput, param(example.element("G1"), "amp"), 1e-3);
}

TEST(ExampleAstable555, BlinksAtOnePointFourFourOverTheTimingNetwork) {
    const Example example("astable_555.kesv");
    const double ra = param(example.element("RA"), "r");
    const double rb = param(example.element("RB"), "r");
    const double c = param(example.element("C1"), "c");
    const double supply = param(example.element("U1"), "v");
    const WaveTrace& out = example.trace("IO1: U");
    // The first cycle charges C1 from 0 V instead of from a third of the supply.
    std::vector<double> edges = risingEdges(example, out, supply / 2);
    ASSERT_GE(edges.size(), 4u);
    edges.erase(edges.begin());
    const double expected = 1.44 / ((ra + 2 * rb) * c);
    EXPECT_NEAR(1 / meanPeriod(edges), expected, 0.05 * expected);
    // The LED lights while the output is high, within its rating.
    const double ledPeak = example.peakFrom("D1: I", 0);
    EXPECT_GT(ledPeak, 0.5 * param(example.element("D1"), "imax"));
    EXPECT_LT(ledPeak, param(example.element("D1"), "imax"));
}

struct AdderCase {
    bool a, b;
};

class HalfAdderExample : public ::testing::TestWithParam<AdderCase> {};

TEST_P(HalfAdderExample, SumIsExclusiveOrAndCarryIsAnd) {
    const AdderCase& c = GetParam();
    Example example("half_adder.kesv");
    if (c.a) click(example, "A");
    if (c.b) click(example, "B");
    ASSERT_TRUE(runFor(example.sim, 5 * example.sim.dt));
    EXPECT_EQ(example.element<LogicOut>("S").isHigh(), c.a != c.b);
    EXPECT_EQ(example.element<LogicOut>("C").isHigh(), c.a && c.b);
}

INSTANTIATE_TEST_SUITE_P(TruthTable, HalfAdderExample,
                         ::testing::Values(AdderCase{false, false}, AdderCase{false, true}, AdderCase{true, false},
                                           AdderCase{true, true}));

TEST(ExampleFlipFlopDivider, QTogglesAtHalfTheClockFrequency) {
    const Example example("d_flip_flop_divider.kesv");
    const auto& clock = example.element<LogicIn>("");
    const double vh = param(clock, "vh");
    const double clockPeriod = meanPeriod(risingEdges(example, example.traceOf(clock), vh / 2));
    const std::vector<double> q = risingEdges(example, example.trace("KO1: U"), vh / 2);
    ASSERT_GE(q.size(), 3u);
    EXPECT_NEAR(clockPeriod, 1 / param(clock, "freq"), 2 * example.sim.dt);
    EXPECT_NEAR(meanPeriod(q), 2 * clockPeriod, 2 * example.sim.dt);
}

class ZenerExample : public ::testing::TestWithParam<double> {};

TEST_P(ZenerExample, OutputStaysAtTheZenerVoltage) {
    Example example("zener_regulator.kesv");
    setParam(example, "U1", "v", GetParam());
    ASSERT_TRUE(runFor(example.sim, 0.01));
    EXPECT_NEAR(example.element("V1").voltage(), param(example.element("D1"), "vz"), 0.1);
}

INSTANTIATE_TEST_SUITE_P(InputVoltages, ZenerExample, ::testing::Values(8.0, 12.0, 16.0, 20.0));

} // namespace
} // namespace kestrovale
