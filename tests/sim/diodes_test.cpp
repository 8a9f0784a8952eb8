#include "sim/diodes.h"
#include "sim/sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrovale {
namespace {

using test::elementOf;
using test::runFor;
using test::simFromText;

TEST(Junction, ReverseLeakageAndExponentCap) {
    Diode diode;
    diode.applyProperties();
    EXPECT_NEAR(diode.junctionAt(-1).current, -1e-14, 1e-20);
    EXPECT_NEAR(diode.junctionAt(-1).conductance, 1e-12, 1e-15); // only the minimum slope
    const Diode::Operating huge = diode.junctionAt(1000);
    EXPECT_TRUE(std::isfinite(huge.current));
    EXPECT_TRUE(std::isfinite(huge.conductance));
    EXPECT_DOUBLE_EQ(huge.current, diode.junctionAt(300 * diode.nvt).current);
    EXPECT_NEAR(diode.vcrit, 0.730, 0.001);
}

TEST(Junction, ModelParametersAreClamped) {
    Zener zener;
    zener.props[0].value = 0.4;
    zener.applyProperties();
    EXPECT_EQ(zener.vz, 1);
    // 5 mA at the breakdown voltage.
    EXPECT_NEAR(zener.junctionAt(-1).current, -0.005, 1e-6);

    LED led;
    led.applyProperties();
    EXPECT_NEAR(led.vcrit, 1.83, 0.01);
    led.props[1].value = 0.1; // forward voltage below the usable range
    led.props[2].value = 0;   // no rating
    led.applyProperties();
    EXPECT_NEAR(led.junctionAt(0.3).current, 1e-6, 1e-12);

    Diode diode;
    diode.props[0].value = 0;
    diode.props[1].value = 0.01;
    diode.applyProperties();
    EXPECT_EQ(diode.is, 1e-30);
    EXPECT_DOUBLE_EQ(diode.nvt, 0.1 * thermalVoltage);
}

TEST(Junction, LimitingPullsBackLargeForwardSteps) {
    const LimitedVoltage small = limitJunctionVoltage(0.65, 0.64, thermalVoltage, 0.73);
    EXPECT_FALSE(small.limited);
    const LimitedVoltage jump = limitJunctionVoltage(5, 0.6, thermalVoltage, 0.73);
    EXPECT_TRUE(jump.limited);
    EXPECT_NEAR(jump.v, 0.6 + thermalVoltage * std::log(1 + 4.4 / thermalVoltage), 1e-12);
    EXPECT_NEAR(limitJunctionVoltage(5, 0, thermalVoltage, 0.73).v, thermalVoltage * std::log(5 / thermalVoltage), 1e-12);
}

// A 1 kΩ resistor feeds the diode line (id 3, between (4, 0) and (4, 4)) from a source of `volts`.
Sim diodeCircuit(double volts, const std::string& diodeLine) {
    return simFromText("V 0 4 0 0 0 0 1 \"\" v=" + std::to_string(volts) + "\n" + "R 0 0 4 0 0 0 2 \"\" r=1000\n" +
                       diodeLine + "\nW 4 4 0 4 0 0 4 \"\"\nGND 0 4 0 5 0 0 5 \"\"\n");
}

TEST(Diodes, ForwardDiodeConvergesToTheShockleyPoint) {
    Sim sim = diodeCircuit(5, "D 4 0 4 4 0 0 3 \"\"");
    ASSERT_TRUE(runFor(sim, 1e-3));
    const Diode& d = elementOf<Diode>(sim, 3);
    const double v = d.voltage();
    EXPECT_NEAR(v, 0.6, 0.1);
    EXPECT_NEAR(d.currentValue, (5 - v) / 1000, 1e-7);
    EXPECT_EQ(sim.nonConvergedSteps, 0);
}

TEST(Diodes, ZenerRegulatesInReverse) {
    Sim sim = diodeCircuit(12, "ZD 4 4 4 0 0 0 3 \"\" vz=5.1"); // cathode towards the supply
    const Element& z = elementOf<Diode>(sim, 3);
    ASSERT_TRUE(runFor(sim, 1e-3));
    EXPECT_NEAR(-z.voltage(), 5.1, 0.15);
    EXPECT_EQ(sim.nonConvergedSteps, 0);
}

// A DC source of 5 V feeding `stages` sections of 1 kΩ along the top, each closed by a diode to the
// grounded bottom rail: one unknown per stage and the source's branch, so 45 stages are solved sparse.
Sim diodeLadder(int stages) {
    std::string lines = "V 0 4 0 0 0 0 1 \"\" v=5\nGND 0 4 0 5 0 0 2 \"\"\n";
    int id = 3;
    for (int k = 0; k < stages; ++k) {
        const std::string x = std::to_string(4 * k), next = std::to_string(4 * k + 4);
        lines += "R " + x + " 0 " + next + " 0 0 0 " + std::to_string(id++) + " \"\" r=1000\n";
        lines += "D " + next + " 0 " + next + " 4 0 0 " + std::to_string(id++) + " \"\"\n";
        lines += "W " + x + " 4 " + next + " 4 0 0 " + std::to_string(id++) + " \"\"\n";
    }
    return simFromText(lines);
}

// Once the circuit rests, every junction stays within Newton's tolerance of its last tangent: the
// steps reuse their factors and evaluate no exponential, yet every diode's current stays the one
// its own curve gives at its voltage, and Kirchhoff's law holds at the last node. After the supply
// changes, the tangents are drawn afresh for the new operating point.
TEST(Diodes, RestingJunctionsReuseTheirFactorsAndStayOnTheirCurves) {
    for (const int stages : {1, 45}) {
        Sim sim = diodeLadder(stages);
        ASSERT_TRUE(runFor(sim, 1e-3)) << stages;
        const long factorizations = sim.factorizationCount;
        ASSERT_TRUE(runFor(sim, 1e-3)) << stages;
        EXPECT_EQ(sim.factorizationCount, factorizations) << stages;
        for (const double volts : {5.0, 2.0}) {
            sim.circuit.elements.front()->props[0].value = volts;
            ASSERT_TRUE(runFor(sim, 1e-3)) << stages;
            const auto& last = elementOf<Diode>(sim, 3 * stages + 1);
            const auto& lastResistor = elementOf<Element>(sim, 3 * stages);
            for (const ElementPtr& e : sim.circuit.elements) {
                if (const auto* d = dynamic_cast<const Diode*>(e.get())) {
                    EXPECT_NEAR(d->currentValue, d->junctionAt(d->voltage()).current, 1e-3 * d->currentValue)
                        << stages;
                }
            }
            EXPECT_NEAR(lastResistor.voltage() / 1000, last.currentValue, 1e-3 * last.currentValue)
                << stages << ' ' << volts;
            EXPECT_NEAR(last.voltage(), 0.55, 0.15) << stages << ' ' << volts;
            EXPECT_EQ(sim.nonConvergedSteps, 0);
        }
    }
}

Sim ledOnCurrentSource(double amps, const char* parameters = "") {
    return simFromText("I 0 4 0 0 0 0 1 \"\" i=" + std::to_string(amps) + "\nLED 0 0 0 4 0 0 2 \"\" " + parameters +
                           "\nGND 0 4 0 5 0 0 3 \"\"\n",
                       1e-5);
}

TEST(Diodes, LedBurnsAfterTenMillisecondsAtThreeTimesItsRating) {
    Sim sim = ledOnCurrentSource(0.06);
    LED& led = elementOf<LED>(sim, 2);
    ASSERT_TRUE(runFor(sim, 0.0095));
    EXPECT_FALSE(led.burnt);
    EXPECT_NEAR(led.brightness(), 1.5, 1e-6);
    ASSERT_TRUE(runFor(sim, 0.001));
    EXPECT_TRUE(led.burnt);
    EXPECT_TRUE(led.isClickable());
    ASSERT_TRUE(sim.step());
    EXPECT_EQ(led.currentValue, 0);

    led.onClick(sim);
    EXPECT_FALSE(led.burnt);
    ASSERT_TRUE(sim.step());
    EXPECT_NEAR(led.currentValue, 0.06, 1e-6);
}

TEST(Diodes, LedNeverBurnsAtTwiceItsRatingOrWhenBurningIsOff) {
    for (const auto& [amps, parameters] : {std::pair{0.04, ""}, std::pair{1.0, "burn=0"}}) {
        Sim sim = ledOnCurrentSource(amps, parameters);
        ASSERT_TRUE(runFor(sim, 0.05));
        EXPECT_FALSE(elementOf<LED>(sim, 2).burnt) << amps;
    }
}

TEST(Diodes, ResetRestoresABurntLed) {
    Sim sim = ledOnCurrentSource(0.2);
    ASSERT_TRUE(runFor(sim, 0.01));
    LED& led = elementOf<LED>(sim, 2);
    ASSERT_TRUE(led.burnt);
    sim.reset();
    EXPECT_FALSE(led.burnt);
    EXPECT_EQ(led.heat, 0);
    EXPECT_EQ(led.vPrev, 0);
}

} // namespace
} // namespace kestrovale
