/*
 * Tests the source and meter elements by building small circuits from element lines, taking one
 * step or a stretch of simulated time, and checking currents, voltages, power and meter readings
 * against values worked out by hand. Each test parses its text with simFromText, steps it with
 * stepShown or runFor so that readings are refreshed, then looks elements up by the ids written in
 * the lines. Sim's realMeasurement flag decides whether the internal resistances of batteries and
 * meters are part of the circuit, and the parameterized suites check both settings. The waveform
 * suite calls sourceValue directly, with no simulation at all.
 */
#include "sim/sources.h"
#include "sim_fixture.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kestrovale {
namespace {

using test::elementOf;
using test::runFor;
using test::simFromText;
using test::stepShown;

// 9 V across 1000 Ω gives 9 mA. The source delivers that power, so it reports it as negative: 9 V
// × 9 mA = 81 mW, signed −81e-3.
TEST(DCSource, PositiveTerminalOnTopDeliversCurrent) {
    Sim sim = simFromText(R"(
V 0 4 0 0 0 0 1 "U1" v=9
R 0 0 0 4 0 0 2 "R1" r=1000
GND 0 4 0 5 0 0 3 ""
)");
    ASSERT_TRUE(stepShown(sim));
    const Element& source = *sim.findElementById(1);
    EXPECT_NEAR(source.current(), 9e-3, 1e-9);
    EXPECT_NEAR(source.voltage(), 9.0, 1e-9);
    EXPECT_NEAR(source.power(), -81e-3, 1e-7);
}

// A 5 V rail into 1 kΩ carries 5 mA, yet the rail's current() is expected as −5 mA, the opposite
// sign to the V source above.
TEST(Rail, CurrentFlowsOutOfItsTerminal) {
    Sim sim = simFromText(R"(
VCC 0 0 0 -1 0 0 1 "" v=5
R 0 0 0 4 0 0 2 "R1" r=1000
GND 0 4 0 5 0 0 3 ""
)");
    ASSERT_TRUE(stepShown(sim));
    EXPECT_NEAR(sim.findElementById(1)->current(), -5e-3, 1e-9);
    EXPECT_NEAR(sim.findElementById(1)->voltage(), 5.0, 1e-9);
}

// The resistor's current is computed within 1e-9, while the source's current is compared exactly:
// it reports its parameter. 10 mA through 1 kΩ puts 10 V at the probe, and the probe takes no
// power.
TEST(CurrentSource, DrivesItsCurrentThroughTheLoad) {
    Sim sim = simFromText(R"(
I 0 4 0 0 0 0 1 "I1" i=0.01
R 0 0 0 4 0 0 2 "R1" r=1000
GND 0 4 0 5 0 0 3 ""
PROBE 0 0 0 -2 0 0 4 ""
)");
    ASSERT_TRUE(stepShown(sim));
    EXPECT_NEAR(sim.findElementById(2)->current(), 0.01, 1e-9);
    EXPECT_EQ(sim.findElementById(1)->current(), 0.01);
    EXPECT_NEAR(sim.findElementById(4)->voltage(), 10.0, 1e-6);
    EXPECT_EQ(sim.findElementById(4)->power(), 0);
}

// ri is written into the battery line, realMeasurement is copied onto the Sim, and terminalVoltage
// is the expected result.
struct BatteryCase {
    const char* name;
    double ri;
    bool realMeasurement;
    double terminalVoltage;
    friend void PrintTo(const BatteryCase& c, std::ostream* out) { *out << c.name; }
};

class BatteryLoad : public ::testing::TestWithParam<BatteryCase> {};

// 4.5 V into 3.5 Ω.
TEST_P(BatteryLoad, InternalResistanceOnlyForRealMeasurement) {
    const BatteryCase c = GetParam();
    // Real case: 4.5 V split between ri = 1 Ω and the 3.5 Ω load gives 4.5 × 3.5 / 4.5 = 3.5 V at
    // 1 A. A negative ri is expected to give the ideal 4.5 V.
    Sim sim = simFromText("BAT 0 4 0 0 0 0 1 \"B1\" v=4.5 ri=" + std::to_string(c.ri) + R"(
R 0 0 0 4 0 0 2 "R1" r=3.5
GND 0 4 0 5 0 0 3 ""
)");
    // Set before the first step, so the first stamping already sees it.
    sim.realMeasurement = c.realMeasurement;
    ASSERT_TRUE(stepShown(sim));
    EXPECT_NEAR(sim.findElementById(1)->voltage(), c.terminalVoltage, 1e-6);
    EXPECT_NEAR(sim.findElementById(1)->current(), c.terminalVoltage / 3.5, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Sim, BatteryLoad,
                         ::testing::Values(BatteryCase{"Ideal", 1, false, 4.5}, BatteryCase{"Real", 1, true, 3.5},
                                           BatteryCase{"NegativeCountsAsZero", -1, true, 4.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Battery, SwitchingRealMeasurementNeedsOnlyARestamp) {
    Sim sim = simFromText(R"(
BAT 0 4 0 0 0 0 1 "B1" v=4.5 ri=1
R 0 0 0 4 0 0 2 "R1" r=3.5
GND 0 4 0 5 0 0 3 ""
)");
    ASSERT_TRUE(stepShown(sim));
    sim.realMeasurement = true;
    // The flag is changed between steps, so the restamp request goes with it. The next step then
    // gives the real-measurement 3.5 V.
    sim.needsRestamp = true;
    ASSERT_TRUE(stepShown(sim));
    EXPECT_NEAR(sim.findElementById(1)->voltage(), 3.5, 1e-6);
}

struct InstrumentCase {
    const char* name;
    const char* circuit; // the meter has id 2
    // realPower is the meter's own dissipation, and it is expected only with realMeasurement on.
    double idealReading, realReading, realPower;
    friend void PrintTo(const InstrumentCase& c, std::ostream* out) { *out << c.name; }
};

class RealInstrument : public ::testing::TestWithParam<InstrumentCase> {};

TEST_P(RealInstrument, LoadsTheCircuitOnlyForRealMeasurement) {
    const InstrumentCase c = GetParam();
    // Each mode gets a freshly parsed circuit, so no state carries over from the ideal run to the
    // real one.
    for (const bool real : {false, true}) {
        Sim sim = simFromText(c.circuit);
        sim.realMeasurement = real;
        ASSERT_TRUE(stepShown(sim));
        const Meter& meter = elementOf<Meter>(sim, 2);
        const double reading = real ? c.realReading : c.idealReading;
        EXPECT_NEAR(meter.meterReading(), reading, 1e-4 * reading) << (real ? "real" : "ideal");
        // An ideal meter takes no power. Its tolerance is still scaled by realPower, because a
        // zero expectation gives no scale of its own.
        EXPECT_NEAR(meter.power(), real ? c.realPower : 0.0, 1e-4 * c.realPower) << (real ? "real" : "ideal");
        if (meter.isAmmeter()) {
            EXPECT_EQ(meter.current(), meter.instant);
        }
    }
}

// Ammeter: ideal 1 V / 1 Ω = 1 A. Adding rin = 1 Ω halves that to 0.5 A, and the meter dissipates
// 0.5² × 1 = 0.25 W. Voltmeter: ideal divider 5 V. With rin the lower leg is 1 MΩ ∥ 1 MΩ = 0.5 MΩ,
// so 10 × 0.5 / 1.5 = 10/3 V, and the meter dissipates (10/3)² / 1e6 W.
INSTANTIATE_TEST_SUITE_P(Sim, RealInstrument,
                         ::testing::Values(
                             // 1 V through 1 Ω and an ammeter of 1 Ω.
                             InstrumentCase{"Ammeter", R"(
V 0 4 0 0 0 0 1 "U1" v=1
AM 0 0 4 0 0 0 2 "A1" rin=1
R 4 0 4 4 0 0 3 "R1" r=1
W 4 4 0 4 0 0 4 ""
GND 0 4 0 5 0 0 5 ""
)", 1.0, 0.5, 0.25},
                             // Two 1 MΩ from 10 V and a voltmeter of 1 MΩ across the lower one.
                             InstrumentCase{"Voltmeter", R"(
V 0 4 0 0 0 0 1 "U1" v=10
VM 4 0 4 4 0 0 2 "V1" rin=1e6
R 0 0 4 0 0 0 3 "R1" r=1e6
R 4 0 4 4 0 0 4 "R2" r=1e6
W 4 4 0 4 0 0 5 ""
GND 0 4 0 5 0 0 6 ""
)", 5.0, 10.0 / 3, 100.0 / 9 / 1e6}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 50 Hz sine of amplitude 10 V plus an offset, read by a voltmeter in the given mode: the
// reading after ten of the meter's time constants, averaged over the last period (the meter's
// own averaging leaves a ripple).
double settledReading(const char* offset, int mode) {
    // dt = 1e-4 s gives 200 steps in each 20 ms period.
    Sim sim = simFromText(std::string("AC 0 4 0 0 0 0 1 \"G1\" amp=10 freq=50 off=") + offset + R"(
GND 0 4 0 5 0 0 2 ""
VM 0 0 0 4 0 0 3 "V1" mode=)" + std::to_string(mode) + "\n", 1e-4);
    const Meter& meter = elementOf<Meter>(sim, 3);
    // Stops one 50 Hz period short of 1 s. The loop below then steps through exactly that period,
    // bounded half a step early so rounding of time adds no extra step.
    EXPECT_TRUE(runFor(sim, 0.98));
    double sum = 0;
    int count = 0;
    for (; sim.time < 1 - sim.dt / 2; ++count) {
        EXPECT_TRUE(stepShown(sim));
        sum += meter.meterReading();
    }
    return sum / count;
}

TEST(Meter, RmsAndAverageOfASine) {
    // Mode 1 is RMS, 10/√2. Mode 2 averages, leaving only the 2.5 V offset. With the offset, RMS
    // is √(10²/2 + 2.5²).
    EXPECT_NEAR(settledReading("0", 1), 10 / std::numbers::sqrt2, 0.01);
    EXPECT_NEAR(settledReading("2.5", 2), 2.5, 0.01);
    EXPECT_NEAR(settledReading("2.5", 1), std::sqrt(50 + 2.5 * 2.5), 0.01);
}

TEST(Meter, InstantReadingAndReset) {
    Sim sim = simFromText(R"(
V 0 4 0 0 0 0 1 "U1" v=3
GND 0 4 0 5 0 0 2 ""
VM 0 0 0 4 0 0 3 "V1" mode=7
)", 0.5);
    const Meter& meter = elementOf<Meter>(sim, 3);
    ASSERT_TRUE(stepShown(sim)); // a step longer than 0.1 s follows the value at once
    EXPECT_NEAR(meter.average, 3, 1e-6);
    EXPECT_NEAR(meter.meterReading(), 3, 1e-6); // an unknown mode reads the instantaneous value
    // The meter reference taken before reset is read afterwards, and its three accumulators are
    // expected to be zero.
    sim.reset();
    EXPECT_EQ(meter.average, 0);
    EXPECT_EQ(meter.meanSquare, 0);
    EXPECT_EQ(meter.instant, 0);
}

TEST(Meter, ValueLabelNamesTheMode) {
    // Built without a Sim. props[0] holds the mode, and valueLabel formats from the stored
    // averages: √50 ≈ 7.07.
    auto element = createElement(KindVoltmeter);
    auto& meter = static_cast<Meter&>(*element);
    meter.meanSquare = 50;
    meter.average = 2.5;
    meter.props[0].value = 1;
    EXPECT_EQ(meter.valueLabel(), "7.07 V RMS");
    meter.props[0].value = 2;
    {
        // The label's wording follows the current language. The inner scope restores the previous
        // language on leaving the block, and the Slovak scope lasts to the end of the test.
        test::LanguageScope english(English);
        EXPECT_EQ(meter.valueLabel(), "2.5 V avg.");
    }
    test::LanguageScope slovak(Slovak);
    EXPECT_EQ(meter.valueLabel(), "2.5 V stred.");
}

struct WaveCase {
    const char* name;
    double wave, duty, phase;
    // Multiplied by the 0.1 s period of 10 Hz before being passed to sourceValue.
    double periods;  // time in periods of 10 Hz
    double expected; // in units of the amplitude, before the offset
    friend void PrintTo(const WaveCase& c, std::ostream* out) { *out << c.name; }
};

class Waveform : public ::testing::TestWithParam<WaveCase> {};

TEST_P(Waveform, ValueAtTime) {
    const WaveCase c = GetParam();
    auto source = createElement(KindAC);
    const double amplitude = 2, offset = 0.5;
    for (auto [key, value] : {std::pair{"wave", c.wave}, {"amp", amplitude}, {"freq", 10.0}, {"off", offset},
                              {"phase", c.phase}, {"duty", c.duty}})
        source->prop(key)->value = value;
    const auto& ac = static_cast<const ACSource&>(*source);
    // SinePeak, for example: a quarter period gives 1 × amplitude 2 + offset 0.5 = 2.5.
    EXPECT_NEAR(ac.sourceValue(c.periods / 10), c.expected * amplitude + offset, 1e-9);
}

// Wave codes are 0 sine, 1 square, 2 triangle and 3 sawtooth. Fractions fall to the lower code,
// and −0.5 or 4 give sine. Duty 20 is high only for the first 20 %, so a quarter period reads −1.
// The sawtooth at 0.75 reads −1 + 2 × 0.75 = 0.5.
INSTANTIATE_TEST_SUITE_P(
    Sim, Waveform,
    ::testing::Values(WaveCase{"SineStartsAtZero", 0, 50, 0, 0, 0}, WaveCase{"SinePeak", 0, 50, 0, 0.25, 1},
                      WaveCase{"SinePhase90", 0, 50, 90, 0, 1}, WaveCase{"SquareHighFirst", 1, 50, 0, 0, 1},
                      WaveCase{"SquareLowSecondHalf", 1, 50, 0, 0.6, -1}, WaveCase{"SquareDuty20", 1, 20, 0, 0.25, -1},
                      WaveCase{"DutyAbove100IsAlwaysHigh", 1, 150, 0, 0.99, 1},
                      WaveCase{"DutyBelow0IsAlwaysLow", 1, -5, 0, 0, -1},
                      WaveCase{"TriangleStartsLow", 2, 50, 0, 0, -1}, WaveCase{"TrianglePeak", 2, 50, 0, 0.5, 1},
                      WaveCase{"TriangleFalling", 2, 50, 0, 0.75, 0}, WaveCase{"SawtoothStartsLow", 3, 50, 0, 0, -1},
                      WaveCase{"SawtoothRises", 3, 50, 0, 0.75, 0.5}, WaveCase{"WaveOnePointFiveIsSquare", 1.5, 50, 0, 0.6, -1},
                      WaveCase{"WaveThreePointNineIsSawtooth", 3.9, 50, 0, 0.75, 0.5},
                      WaveCase{"NegativeWaveIsSine", -0.5, 50, 0, 0.25, 1}, WaveCase{"WaveFourIsSine", 4, 50, 0, 0.25, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The square generator has no parameters in its line, so its defaults set the levels. The first
// step gives 5 V and 5 mA through 1 kΩ.
TEST(ACSource, SquareGeneratorSwitchesBetweenZeroAndFiveVolts) {
    Sim sim = simFromText(R"(
SQ 0 4 0 0 0 0 1 "G1"
R 0 0 0 4 0 0 2 "R1" r=1000
GND 0 4 0 5 0 0 3 ""
)", 1e-3);
    ASSERT_TRUE(stepShown(sim));
    EXPECT_NEAR(sim.findElementById(1)->voltage(), 5.0, 1e-9);
    EXPECT_NEAR(sim.findElementById(1)->current(), 5e-3, 1e-9);
    // About 0.061 s of simulated time in all, which lands where the output reads 0 V.
    ASSERT_TRUE(runFor(sim, 0.06));
    EXPECT_NEAR(sim.findElementById(1)->voltage(), 0.0, 1e-9);
}

} // namespace
} // namespace kestrovale
