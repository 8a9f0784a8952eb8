/*
 * Checks the resistive elements (pot, lamp, switch, push button, changeover switch, resistor and
 * fuse) by building small circuits from text and stepping them with stepShown. Expected currents
 * come from Ohm's law with the series resistances worked out in place. Interaction tests call
 * onWheel, onClick or onRelease directly and check the props values, needsRestamp and the next
 * step's currents. Reset tests check that per-element state such as side currents, heat and blown
 * returns to zero or false.
 */
#include "sim/resistive.h"
#include "sim/sources.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrovale {
namespace {

using test::elementOf;
using test::runFor;
using test::simFromText;
using test::stepShown;

// 10 V on end A of a 10 kΩ pot whose end B is grounded; the wiper is unloaded.
class PotDivider : public ::testing::Test {
protected:
    Sim sim = simFromText(R"(
V 0 4 0 0 0 0 1 "U1" v=10
POT 0 0 0 0 0 0 2 "P1" r=10000 pos=0.3
W 4 0 4 4 0 0 3 ""
W 4 4 0 4 0 0 4 ""
GND 0 4 0 5 0 0 5 ""
)");
    // This reference into sim is valid only because sim is declared, and so built, before it.
    Pot& pot = elementOf<Pot>(sim, 2);
};

TEST_F(PotDivider, WiperSplitsTheVoltageAndPinCurrentsBalance) {
    ASSERT_TRUE(stepShown(sim));
    // 10 V across 10 kΩ drives 1 mA. Position 0.3 puts 3 kΩ on the A side, so the wiper sits at 10
    // − 1e-3 · 3000 = 7 V.
    EXPECT_NEAR(pot.voltage(), 7.0, 1e-5);
    EXPECT_NEAR(pot.pinCurrent(0), 1e-3, 1e-9);
    // With the wiper unloaded, what enters one end leaves the other, so the three pin currents sum
    // to zero.
    EXPECT_NEAR(pot.pinCurrent(0) + pot.pinCurrent(1) + pot.pinCurrent(2), 0.0, 1e-12);
}

TEST_F(PotDivider, WheelMovesTheWiperInStepsWithinItsTravel) {
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pot.onWheel(+1));
    // Three ticks take the position from 0.3 to 0.36, 0.02 each.
    EXPECT_NEAR(pot.props[1].value, 0.36, 1e-12);
    // Flagging a restamp makes the next step use the new position: 10 − 1e-3 · 3600 = 6.4 V.
    sim.needsRestamp = true;
    ASSERT_TRUE(stepShown(sim));
    EXPECT_NEAR(pot.voltage(), 6.4, 1e-5);

    // The position stays within 0 to 1. A value of −3 read from a file snaps to 0 on a downward
    // tick.
    pot.props[1].value = 1;
    pot.onWheel(+1);
    EXPECT_EQ(pot.props[1].value, 1);
    pot.props[1].value = -3; // out of range in a file
    pot.onWheel(-1);
    EXPECT_EQ(pot.props[1].value, 0);
}

TEST_F(PotDivider, ResetForgetsTheSideCurrents) {
    ASSERT_TRUE(stepShown(sim));
    sim.reset();
    for (int pin = 0; pin < 3; ++pin) EXPECT_EQ(pot.pinCurrent(pin), 0) << pin;
}

TEST_F(PotDivider, EachSideKeepsAHundredthOfAnOhm) {
    pot.props[1].value = 0;
    // Side A keeps a floor of 0.01 Ω at position 0. The wiper then sits within about 1e-5 V of the
    // full 10 V.
    EXPECT_EQ(pot.resistanceA(), 0.01);
    EXPECT_EQ(pot.resistanceB(), 10000);
    ASSERT_TRUE(stepShown(sim));
    EXPECT_NEAR(pot.voltage(), 10.0, 1e-4);
}

struct LampCase {
    double ratedVoltage, ratedPower, resistance;
};

class LampResistance : public ::testing::TestWithParam<LampCase> {};

TEST_P(LampResistance, FollowsTheRating) {
    const LampCase c = GetParam();
    Sim sim = simFromText("V 0 4 0 0 0 0 1 \"U1\" v=1\nLAMP 0 0 0 4 0 0 2 \"Z1\" vr=" + std::to_string(c.ratedVoltage) +
                          " pr=" + std::to_string(c.ratedPower) + "\nGND 0 4 0 5 0 0 3 \"\"\n");
    ASSERT_TRUE(stepShown(sim));
    // The lamp is across 1 V, so the current times the expected resistance must be 1. For 12 V and
    // 5 W that resistance is 12²/5 = 28.8 Ω.
    EXPECT_NEAR(sim.findElementById(2)->current() * c.resistance, 1.0, 1e-6);
}

// A negative rating squares to the same 28.8 Ω. The zero cases fit a floor of 1e-6 on both the
// squared voltage and the power: 1e-6/5 = 2e-7 Ω and 144/1e-6 = 1.44e8 Ω.
INSTANTIATE_TEST_SUITE_P(Sim, LampResistance,
                         ::testing::Values(LampCase{12, 5, 28.8}, LampCase{-12, 5, 28.8}, LampCase{0, 5, 2e-7},
                                           LampCase{12, 0, 1.44e8}));

// 5 V through a contact into 1 kΩ.
constexpr const char* contactCircuit = R"(
V 0 4 0 0 0 0 1 "U1" v=5
%s
R 4 0 4 4 0 0 3 "R1" r=1000
W 4 4 0 4 0 0 4 ""
GND 0 4 0 5 0 0 5 ""
)";

Sim contact(const std::string& line) {
    char text[512];
    // The contact's element line replaces %s in the template, within a 512-byte buffer.
    std::snprintf(text, sizeof text, contactCircuit, line.c_str());
    return simFromText(text);
}

// A closed contact of 1 mΩ is in series with R1 of 1 kΩ.
constexpr double closedCurrent = 5 / 1000.001;

TEST(Switch, ClickTogglesBetweenOneMilliohmAndNothing) {
    Sim sim = contact(R"(S 0 0 4 0 0 0 2 "S1" on=0)");
    Element& s = *sim.findElementById(2);
    ASSERT_TRUE(stepShown(sim));
    EXPECT_EQ(s.current(), 0);
    EXPECT_TRUE(s.isClickable());

    // A click toggles props[0] and flags a restamp so the next step sees the new state.
    s.onClick(sim);
    EXPECT_TRUE(sim.needsRestamp);
    EXPECT_EQ(s.props[0].value, 1);
    ASSERT_TRUE(stepShown(sim));
    EXPECT_NEAR(s.current(), closedCurrent, 1e-9);

    s.onClick(sim);
    ASSERT_TRUE(stepShown(sim));
    EXPECT_EQ(s.current(), 0);
}

struct ButtonCase {
    const char* name;
    int normallyClosed;
    bool conductsReleased;
    // PrintTo makes test output name the case instead of dumping its bytes.
    friend void PrintTo(const ButtonCase& c, std::ostream* out) { *out << c.name; }
};

class PushButtonContact : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(PushButtonContact, ConductsByItsTypeAndFlipsWhileHeld) {
    const ButtonCase c = GetParam();
    Sim sim = contact("PB 0 0 4 0 0 0 2 \"TL1\" nc=" + std::to_string(c.normallyClosed));
    Element& button = *sim.findElementById(2);
    // The lambda uses EXPECT, since ASSERT cannot return from a lambda that yields a value.
    const auto conducts = [&] {
        EXPECT_TRUE(stepShown(sim));
        return button.current() > 0;
    };
    EXPECT_EQ(conducts(), c.conductsReleased);
    button.onClick(sim);
    // A second step while the button is held checks that the flipped state lasts beyond one step.
    EXPECT_EQ(conducts(), !c.conductsReleased);
    EXPECT_EQ(conducts(), !c.conductsReleased);
    button.onRelease(sim);
    EXPECT_EQ(conducts(), c.conductsReleased);
}

INSTANTIATE_TEST_SUITE_P(Sim, PushButtonContact,
                         ::testing::Values(ButtonCase{"NormallyOpen", 0, false}, ButtonCase{"NormallyClosed", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeoverSwitch, CommonFollowsTheSelectedContact) {
    // Common at the source; contact A (4, -1) feeds R1 of 1 kΩ, contact B (4, 1) R2 of 2 kΩ.
    Sim sim = simFromText(R"(
V 0 4 0 0 0 0 1 "U1" v=5
SPDT 0 0 0 0 0 0 2 "S1" pos=0
R 4 -1 8 -1 0 0 3 "R1" r=1000
R 4 1 8 1 0 0 4 "R2" r=2000
W 8 -1 8 1 0 0 5 ""
W 8 1 8 4 0 0 6 ""
W 8 4 0 4 0 0 7 ""
GND 0 4 0 5 0 0 8 ""
)");
    SPDT& s = elementOf<SPDT>(sim, 2);
    // Position 0 joins the common pin 0 to contact A on pin 1. Current enters at the common pin
    // and leaves at pin 1.
    ASSERT_TRUE(stepShown(sim));
    EXPECT_NEAR(sim.findElementById(3)->current(), closedCurrent, 1e-9);
    EXPECT_NEAR(sim.findElementById(4)->current(), 0, 1e-12);
    EXPECT_NEAR(s.pinCurrent(0), closedCurrent, 1e-9);
    EXPECT_NEAR(s.pinCurrent(1), -closedCurrent, 1e-9);
    EXPECT_EQ(s.pinCurrent(2), 0);

    s.onClick(sim);
    EXPECT_TRUE(sim.needsRestamp);
    ASSERT_TRUE(stepShown(sim));
    // After the click, R2 of 2 kΩ plus the contact's 1 mΩ carries 5/2000.001 A.
    const double throughB = 5 / 2000.001;
    EXPECT_NEAR(sim.findElementById(4)->current(), throughB, 1e-9);
    EXPECT_NEAR(sim.findElementById(3)->current(), 0, 1e-12);
    EXPECT_EQ(s.pinCurrent(1), 0);
    EXPECT_NEAR(s.pinCurrent(2), -throughB, 1e-9);

    sim.reset(); // no contact current is left over
    for (int pin = 0; pin < 3; ++pin) EXPECT_EQ(s.pinCurrent(pin), 0) << pin;
}

TEST(Resistor, ZeroOhmsAcrossASourceStaysSolvable) {
    Sim sim = simFromText("V 0 4 0 0 0 0 1 \"U1\" v=1\nR 0 0 0 4 0 0 2 \"R1\" r=0\nGND 0 4 0 5 0 0 3 \"\"\n");
    ASSERT_TRUE(stepShown(sim)) << sim.error;
    // 1 V driving 1e6 A means a resistance of zero acts as 1 µΩ.
    EXPECT_NEAR(sim.findElementById(2)->current(), 1e6, 1);
}

struct FuseCase {
    double amps;
    double blowsAfter; // s of simulated time; infinity for never
};

class FuseOverload : public ::testing::TestWithParam<FuseCase> {};

// The source drives `amps` through 0.95 Ω and the fuse's own 0.05 Ω.
TEST_P(FuseOverload, BlowsWhenTheHeatIntegralPassesItsLimit) {
    const FuseCase c = GetParam();
    const double dt = 1e-5;
    // R1 of 0.95 Ω and the fuse's 0.05 Ω make 1 Ω, so the source voltage equals the wanted
    // current.
    Sim sim = simFromText("V 0 4 0 0 0 0 1 \"U1\" v=" + std::to_string(c.amps) + R"(
R 0 0 4 0 0 0 2 "R1" r=0.95
F 4 0 4 4 0 0 3 "F1" imax=1 r=0.05
W 4 4 0 4 0 0 4 ""
GND 0 4 0 5 0 0 5 ""
)", dt);
    Fuse& fuse = elementOf<Fuse>(sim, 3);
    // The search runs 20% past the expected blow time, or 0.2 s for a fuse that should hold.
    const double limit = std::isinf(c.blowsAfter) ? 0.2 : c.blowsAfter * 1.2;
    while (!fuse.blown && sim.time < limit) ASSERT_TRUE(stepShown(sim));
    if (std::isinf(c.blowsAfter)) {
        EXPECT_FALSE(fuse.blown);
        return;
    }
    ASSERT_TRUE(fuse.blown);
    // The blow time is checked to within two steps.
    EXPECT_NEAR(sim.time, c.blowsAfter, 2 * dt);
    EXPECT_TRUE(sim.needsRestamp);
    EXPECT_TRUE(fuse.isClickable());
    ASSERT_TRUE(stepShown(sim));
    EXPECT_EQ(fuse.current(), 0);
    // The open fuse leaves the series R1 with no current.
    EXPECT_NEAR(sim.findElementById(2)->current(), 0, 1e-6); // an open circuit now
}

// The expected times fit t = 0.05/(I² − 1) for imax = 1. At 1.5 A this gives 0.05/1.25 = 0.04 s,
// and at exactly 1 A the denominator is zero and the fuse never blows.
INSTANTIATE_TEST_SUITE_P(Sim, FuseOverload,
                         ::testing::Values(FuseCase{1.0, std::numeric_limits<double>::infinity()},
                                           FuseCase{1.5, 0.04}, FuseCase{2.0, 0.05 / 3}, FuseCase{10.0, 0.05 / 99}));

TEST(Fuse, ClickReplacesOnlyABlownFuseAndResetDoesToo) {
    Sim sim = simFromText(R"(
V 0 4 0 0 0 0 1 "U1" v=3
F 0 0 0 4 0 0 2 "F1" imax=1 r=1
GND 0 4 0 5 0 0 3 ""
)", 1e-4);
    Fuse& fuse = elementOf<Fuse>(sim, 2);
    ASSERT_TRUE(stepShown(sim));
    // A click on an unblown fuse leaves its accumulated heat untouched.
    fuse.onClick(sim); // not blown: nothing happens
    EXPECT_GT(fuse.heat, 0);

    ASSERT_TRUE(runFor(sim, 0.01));
    ASSERT_TRUE(fuse.blown);
    fuse.onClick(sim);
    EXPECT_FALSE(fuse.blown);
    EXPECT_EQ(fuse.heat, 0);
    EXPECT_TRUE(sim.needsRestamp);
    ASSERT_TRUE(stepShown(sim));
    // The replaced fuse carries 3 V / 1 Ω = 3 A again.
    EXPECT_NEAR(fuse.current(), 3.0, 1e-6);

    ASSERT_TRUE(runFor(sim, 0.01));
    ASSERT_TRUE(fuse.blown);
    // Reset also restores a blown fuse and clears its heat.
    sim.reset();
    EXPECT_FALSE(fuse.blown);
    EXPECT_EQ(fuse.heat, 0);
}

} // namespace
} // namespace kestrovale
