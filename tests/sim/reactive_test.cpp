/*
 * Checks the simulator's capacitor, inductor and transformer against closed-form results. Each
 * test builds a small circuit from text with simFromText, steps it with step or runFor, and reads
 * element voltages, currents and internal state such as lastVoltage, lastCurrent, geq, i1 and i2.
 * Several tests also call reset and check that this state returns to zero.
 */
#include "sim/reactive.h"
#include "sim/sources.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrovale {
namespace {

using test::elementOf;
using test::runFor;
using test::simFromText;

// A 5 V step through 1 kΩ into 10 µF: τ = 10 ms.
Sim rcCircuit(double dt, const char* capacitance = "1e-05") {
    // The capacitance is spliced into the C line as text. The default 1e-05 F with R1 of 1000 Ω
    // gives τ = 1000 · 1e-5 = 0.01 s.
    return simFromText(std::string(R"(
V 0 4 0 0 0 0 1 "U1" v=5
R 0 0 4 0 0 0 2 "R1" r=1000
C 4 0 4 4 0 0 3 "C1" c=)") + capacitance + R"(
W 4 4 0 4 0 0 4 ""
GND 0 4 0 5 0 0 5 ""
)", dt);
}

class RcCharging : public ::testing::TestWithParam<double> {};

TEST_P(RcCharging, CrossesSixtyThreePercentAtTheTimeConstantForAnyStep) {
    Sim sim = rcCircuit(GetParam());
    const Element& capacitor = *sim.findElementById(3);
    // An RC charge reaches 5(1 − e⁻¹) ≈ 3.16 V at t = τ.
    const double target = 5 * (1 - std::exp(-1.0));
    double before = 0;
    while (capacitor.voltage() < target) {
        before = capacitor.voltage();
        ASSERT_TRUE(sim.step());
        // This bound of two τ makes a capacitor that never reaches the target fail the test
        // instead of looping forever.
        ASSERT_LT(sim.time, 0.02);
    }
    // Linear interpolation between the last two samples places the crossing inside the final step.
    // This lets a coarse dt of 2e-4 still meet the 2% tolerance of 0.2 ms.
    const double crossing = sim.time - sim.dt * (capacitor.voltage() - target) / (capacitor.voltage() - before);
    EXPECT_NEAR(crossing, 0.01, 0.02 * 0.01);
    // The capacitor's current is the resistor's.
    sim.refreshReadings();
    EXPECT_NEAR(capacitor.current(), sim.findElementById(2)->current(), 1e-9);
}

// The steps run from τ/10000 up to τ/50.
INSTANTIATE_TEST_SUITE_P(Sim, RcCharging, ::testing::Values(1e-6, 1e-5, 1e-4, 2e-4));

TEST(Capacitor, ZeroCapacitanceIsAnOpenCircuitAndResetDischarges) {
    Sim open = rcCircuit(1e-5, "0");
    ASSERT_TRUE(runFor(open, 1e-3));
    // With zero capacitance no current flows, so R1 drops nothing and the capacitor shows the full
    // 5 V.
    EXPECT_NEAR(open.findElementById(3)->voltage(), 5.0, 1e-6);
    EXPECT_LT(std::fabs(open.findElementById(2)->current()), 1e-9);

    Sim charged = rcCircuit(1e-5);
    ASSERT_TRUE(runFor(charged, 0.02));
    // After 20 ms of charging, reset must zero lastVoltage, or the next step would start from the
    // charged state.
    charged.reset();
    EXPECT_EQ(elementOf<Capacitor>(charged, 3).lastVoltage, 0);
    ASSERT_TRUE(charged.step());
    EXPECT_LT(charged.findElementById(3)->voltage(), 0.01);
}

// 1 V straight across an inductor: the current ramps at V/L, which the trapezoidal rule
// integrates exactly.
Sim inductorCircuit(const char* inductance) {
    return simFromText(std::string(R"(
V 0 4 0 0 0 0 1 "U1" v=1
L 0 0 0 4 0 0 2 "L1" l=)") + inductance + "\nGND 0 4 0 5 0 0 3 \"\"\n", 1e-5);
}

TEST(Inductor, CurrentRampsAtVoltageOverInductance) {
    Sim sim = inductorCircuit("0.01");
    ASSERT_TRUE(runFor(sim, 1e-3));
    const double early = sim.findElementById(2)->current();
    ASSERT_TRUE(runFor(sim, 1e-3));
    // The current gains V/L · t = 1/0.01 · 1e-3 = 0.1 A over each millisecond.
    EXPECT_NEAR(sim.findElementById(2)->current() - early, 0.1, 1e-9);
    sim.reset();
    EXPECT_EQ(sim.findElementById(2)->current(), 0);
    EXPECT_EQ(elementOf<Inductor>(sim, 2).lastCurrent, 0);
}

TEST(Inductor, ZeroInductanceIsALargeButFiniteConductance) {
    Sim sim = inductorCircuit("0");
    // Past the damped parts after switching on, steps are trapezoidal again.
    ASSERT_TRUE(runFor(sim, 1e-3)) << sim.error;
    // The expected value dt/(2 · 1e-15) = 5e9 S is the trapezoidal conductance of a 1e-15 H
    // inductance in place of zero.
    EXPECT_NEAR(elementOf<Inductor>(sim, 2).geq, 1e-5 / 2e-15, 1);
}

// A sine of 10 V amplitude on the primary, an open secondary with ratio 2.
double secondaryAmplitude(const char* coupling) {
    Sim sim = simFromText(std::string(R"(
AC 0 4 0 0 0 0 1 "G1" amp=10 freq=50
W 0 0 2 0 0 0 2 ""
TR 2 2 0 0 0 0 3 "T1" l1=10 ratio=2 k=)") + coupling + R"(
W 0 4 2 4 0 0 4 ""
GND 0 4 0 5 0 0 5 ""
W 6 4 2 4 0 0 6 ""
)", 1e-5);
    double peak = 0;
    // 60 ms is three periods at 50 Hz. The peak is taken only over the last 20 ms, one full period
    // after the start-up.
    while (sim.time < 0.06) {
        EXPECT_TRUE(sim.step());
        if (sim.time > 0.04) peak = std::max(peak, std::fabs(sim.findElementById(3)->voltage()));
    }
    return peak;
}

TEST(Transformer, CouplingIsClampedBelowOneAndAboveZero) {
    // With ratio 2 and full coupling, the 10 V primary gives a 20 V secondary peak. k = 1 must
    // match 0.99999 exactly, and a negative k leaves the secondary dead.
    EXPECT_NEAR(secondaryAmplitude("1"), 20.0, 0.01);
    EXPECT_NEAR(secondaryAmplitude("0.99999"), secondaryAmplitude("1"), 1e-9);
    EXPECT_LT(secondaryAmplitude("-0.5"), 1e-6);
}

TEST(Transformer, PinCurrentsAndResetFollowTheWindings) {
    Sim sim = simFromText(R"(
V 0 4 0 0 0 0 1 "U1" v=1
W 0 0 2 0 0 0 2 ""
TR 2 2 0 0 0 0 3 "T1" l1=0.01 ratio=1 k=0.5
W 0 4 2 4 0 0 4 ""
GND 0 4 0 5 0 0 5 ""
R 6 0 6 4 0 0 6 "R1" r=10
W 6 4 2 4 0 0 7 ""
)", 1e-5);
    ASSERT_TRUE(runFor(sim, 1e-3));
    Transformer& t = elementOf<Transformer>(sim, 3);
    // Pins 0 and 1 carry the primary current in and out, and pins 2 and 3 carry the secondary
    // current.
    EXPECT_GT(t.i1, 0);
    EXPECT_EQ(t.pinCurrent(0), t.i1);
    EXPECT_EQ(t.pinCurrent(1), -t.i1);
    EXPECT_EQ(t.pinCurrent(2), t.i2);
    EXPECT_EQ(t.pinCurrent(3), -t.i2);
    // The secondary current flows through the load: into the top pin means out of R1's top.
    EXPECT_NEAR(t.i2, -sim.findElementById(6)->current(), 1e-9);
    sim.reset();
    EXPECT_EQ(t.i1, 0);
    EXPECT_EQ(t.u2, 0);
}

} // namespace
} // namespace kestrovale
