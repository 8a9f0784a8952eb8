#include "sim/integrated.h"
#include "sim/sim_fixture.h"
#include "sim/sources.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrovale {
namespace {

using namespace test;

OpAmp opAmpWith(double gain, double vmax, double vmin) {
    OpAmp a;
    a.props[0].value = gain;
    a.props[1].value = vmax;
    a.props[2].value = vmin;
    return a;
}

TEST(OpAmp, CharacteristicAndItsClamps) {
    const OpAmp normal = opAmpWith(1e5, 15, -15);
    EXPECT_DOUBLE_EQ(normal.outputFor(0), 0);
    EXPECT_NEAR(normal.outputFor(1e-7), 0.01, 1e-8); // slope A at the origin
    EXPECT_NEAR(normal.outputFor(1), 15, 1e-9);
    EXPECT_NEAR(normal.outputFor(-1), -15, 1e-9);

    const OpAmp singleSupply = opAmpWith(1e5, 5, 0);
    EXPECT_DOUBLE_EQ(singleSupply.outputFor(0), 2.5);

    const OpAmp inverted = opAmpWith(1e5, 5, 7); // vmin at or above vmax: 1 mV of swing
    EXPECT_NEAR(inverted.outputFor(1), 5, 1e-9);
    EXPECT_NEAR(inverted.outputFor(-1), 4.999, 1e-9);

    const OpAmp lowGain = opAmpWith(0.2, 15, -15); // below 1 counts as 1
    EXPECT_NEAR(lowGain.outputFor(0.001), 0.001, 1e-9);
}

TEST(OpAmp, OpenLoopSaturatesAtTheUpperLimitAndDeliversItsCurrent) {
    Sim sim = simFromText("OA 10 0 0 0 0 0 1 \"\" vmax=12 vmin=-12\n"
                          "VCC 10 1 9 1 0 0 2 \"\" v=0.01\nGND 10 -1 9 -1 0 0 3 \"\"\n"
                          "R 15 0 15 4 0 0 4 \"\" r=1000\nGND 15 4 15 5 0 0 5 \"\"\n");
    ASSERT_TRUE(runFor(sim, 1e-4));
    const OpAmp& a = elementOf<OpAmp>(sim, 1);
    EXPECT_NEAR(a.voltage(), 12, 1e-6);
    EXPECT_NEAR(a.current(), -0.012, 1e-8); // the branch current: into the output pin
    EXPECT_EQ(a.power(), 0);
    EXPECT_EQ(sim.nonConvergedSteps, 0);
}

// Gain −10 (1 kΩ in, 10 kΩ feedback), limits ±12 V, driven by a 2 V, 1 kHz sine: the output
// follows −10 × the input and clips flat at the limits.
TEST(OpAmp, InvertingAmplifierConvergesInAndOutOfClipping) {
    Sim sim = simFromText("OA 10 0 0 0 0 0 1 \"\" vmax=12 vmin=-12\n"
                          "AC 2 3 2 -1 0 0 2 \"\" amp=2 freq=1000\nGND 2 3 2 4 0 0 3 \"\"\n"
                          "R 2 -1 10 -1 0 0 4 \"\" r=1000\nR 10 -1 15 0 0 0 5 \"\" r=10000\n"
                          "GND 10 1 10 2 0 0 6 \"\"\n",
                          2e-6);
    const OpAmp& a = elementOf<OpAmp>(sim, 1);
    const ACSource& source = elementOf<ACSource>(sim, 2);
    int linearChecked = 0, clippedChecked = 0;
    while (sim.time < 3e-3 - 1e-9) {
        ASSERT_TRUE(stepShown(sim));
        const double ideal = -10 * source.voltage();
        if (std::fabs(ideal) < 11) {
            EXPECT_NEAR(a.voltage(), ideal, 0.02) << sim.time;
            ++linearChecked;
        } else if (std::fabs(ideal) > 13) {
            EXPECT_NEAR(a.voltage(), std::copysign(12.0, ideal), 0.01) << sim.time;
            ++clippedChecked;
        }
    }
    EXPECT_EQ(sim.nonConvergedSteps, 0);
    EXPECT_GT(linearChecked, 500);
    EXPECT_GT(clippedChecked, 300);
}

// A 555 on a 9 V supply; TRIG, THR and optionally RST and CTRL held by rails.
struct TimerCase {
    double trig, thr;
    const char* extra; // further element lines
    bool high;
};

Sim timerCircuit(const TimerCase& c) {
    return simFromText("555 0 0 0 0 0 0 1 \"\"\nVCC 5 -4 5 -5 0 0 2 \"\" v=9\nGND 3 4 3 5 0 0 3 \"\"\n"
                       "VCC 0 2 -1 2 0 0 4 \"\" v=" + number(c.trig) + "\nVCC 0 0 -1 0 0 0 5 \"\" v=" + number(c.thr) +
                       "\n" + c.extra);
}

TEST(Timer555, LatchPriorities) {
    const TimerCase cases[] = {
        {1, 1, "", true},                                     // trigger below a third of the supply
        {5, 7, "", false},                                    // threshold above two thirds
        {1, 7, "", true},                                     // trigger wins over threshold
        {1, 1, "VCC 2 -4 2 -5 0 0 6 \"\" v=0\n", false},      // reset wins over trigger
        {1.4, 2, "VCC 7 1 8 1 0 0 6 \"\" v=3\n", true},       // external CTRL: trigger at 1.5 V
        {1.6, 2, "VCC 7 1 8 1 0 0 6 \"\" v=3\n", false},
        {2, 3.1, "VCC 7 1 8 1 0 0 6 \"\" v=3\n", false},      // threshold at 3 V
    };
    for (const TimerCase& c : cases) {
        Sim sim = timerCircuit(c);
        ASSERT_TRUE(runFor(sim, 1e-4));
        const Timer555& timer = elementOf<Timer555>(sim, 1);
        EXPECT_EQ(timer.outputHigh, c.high) << c.trig << " " << c.thr << " " << c.extra;
        EXPECT_NEAR(timer.voltage(), c.high ? 9 : 0, 1e-6);
    }
}

TEST(Timer555, PinCurrentsBalanceAndDischargeConducts) {
    // Low output; DIS pulled to 9 V through 1 kΩ sinks into the discharge transistor.
    Sim sim = timerCircuit({5, 7, "R 0 -2 -4 -2 0 0 6 \"\" r=1000\nVCC -4 -2 -5 -2 0 0 7 \"\" v=9\n", false});
    ASSERT_TRUE(runFor(sim, 1e-4));
    const Timer555& timer = elementOf<Timer555>(sim, 1);
    EXPECT_NEAR(timer.pinCurrent(Timer555::DIS), 9.0 / 1010, 1e-6);
    double sum = 0;
    for (int pin = 0; pin < 8; ++pin) sum += timer.pinCurrent(pin);
    EXPECT_NEAR(sum, 0, 1e-12);
    EXPECT_NEAR(timer.pinCurrent(Timer555::CTRL), 0, 1e-9); // open control pin
}

TEST(Timer555, ReversedSupplyNeverDrivesTheOutputAboveGround) {
    Sim sim = simFromText("555 0 0 0 0 0 0 1 \"\"\nVCC 5 -4 5 -5 0 0 2 \"\" v=-9\nGND 3 4 3 5 0 0 3 \"\"\n"
                          "VCC 0 2 -1 2 0 0 4 \"\" v=-8\n");
    ASSERT_TRUE(runFor(sim, 1e-4));
    EXPECT_LE(elementOf<Timer555>(sim, 1).voltage(), 1e-9);
}

TEST(Timer555, ResetReturnsTheLatchLow) {
    Sim sim = timerCircuit({1, 1, "", true});
    ASSERT_TRUE(runFor(sim, 1e-4));
    sim.reset();
    const Timer555& timer = elementOf<Timer555>(sim, 1);
    EXPECT_FALSE(timer.outputHigh);
    EXPECT_EQ(timer.pinCurrent(Timer555::OUT), 0);
}

} // namespace
} // namespace kestrovale
