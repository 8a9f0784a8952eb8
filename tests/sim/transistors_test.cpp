#include "sim/sim_fixture.h"
#include "sim/transistors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrovale {
namespace {

using namespace test;

// Base fed through 10 kΩ from a rail at vb, collector through 1 kΩ from a rail at vc, emitter
// grounded. The transistor has id 1.
Sim bjtCircuit(const char* tag, double vb, double vc, const std::string& parameters = "") {
    return simFromText(std::string(tag) + " 10 0 0 0 0 0 1 \"\" " + parameters + "\n" +
                       "VCC 6 0 6 -1 0 0 2 \"\" v=" + number(vb) + "\nR 6 0 10 0 0 0 3 \"\" r=10000\n" +
                       "VCC 13 -6 13 -7 0 0 4 \"\" v=" + number(vc) + "\nR 13 -6 13 -2 0 0 5 \"\" r=1000\n" +
                       "GND 13 2 13 3 0 0 6 \"\"\n");
}

struct BiasCase {
    double vb, vc;
    BJT::Region region;
};

TEST(Bjt, PnpMirrorsNpnInEveryRegion) {
    const BiasCase cases[] = {
        {0.8, 10, BJT::Region::Active}, {5, 5, BJT::Region::Saturation}, {0, 5, BJT::Region::CutOff}};
    for (const BiasCase& c : cases) {
        Sim npnSim = bjtCircuit("NPN", c.vb, c.vc), pnpSim = bjtCircuit("PNP", -c.vb, -c.vc);
        ASSERT_TRUE(runFor(npnSim, 1e-4));
        ASSERT_TRUE(runFor(pnpSim, 1e-4));
        const BJT& npn = elementOf<BJT>(npnSim, 1);
        const BJT& pnp = elementOf<BJT>(pnpSim, 1);
        EXPECT_EQ(npn.region(), c.region) << c.vb;
        EXPECT_EQ(pnp.region(), c.region) << c.vb;
        for (int pin = 0; pin < 3; ++pin)
            EXPECT_NEAR(pnp.pinCurrent(pin), -npn.pinCurrent(pin), 1e-9 + 1e-6 * std::fabs(npn.pinCurrent(pin)));
        EXPECT_NEAR(npn.ie, -(npn.ib + npn.ic), 1e-15);
        EXPECT_EQ(npnSim.nonConvergedSteps, 0);
        EXPECT_EQ(pnpSim.nonConvergedSteps, 0);
    }
}

TEST(Bjt, ActiveCollectorCurrentIsBetaTimesBase) {
    Sim sim = bjtCircuit("NPN", 1, 10, "beta=50");
    ASSERT_TRUE(runFor(sim, 1e-4));
    const BJT& t = elementOf<BJT>(sim, 1);
    EXPECT_NEAR(t.ic / t.ib, 50, 0.5);
    EXPECT_NEAR(t.current(), t.ic, 0);
}

// A transistor at rest repeats its tangent: the steps factorise nothing, yet the base and collector
// currents stay what the resistors feeding them carry, also after the base rail moves.
TEST(Bjt, RestingTransistorReusesItsFactorsAndKeepsKirchhoffsLaw) {
    for (const auto& [vb, vc] : {std::pair{0.8, 10.0}, std::pair{5.0, 5.0}}) {
        Sim sim = bjtCircuit("NPN", vb, vc);
        ASSERT_TRUE(runFor(sim, 1e-4));
        const long factorizations = sim.factorizationCount;
        ASSERT_TRUE(runFor(sim, 1e-4));
        EXPECT_EQ(sim.factorizationCount, factorizations) << vb;
        for (const double baseRail : {vb, vb + 0.1}) {
            sim.findElementById(2)->props[0].value = baseRail;
            ASSERT_TRUE(runFor(sim, 1e-4));
            const BJT& t = elementOf<BJT>(sim, 1);
            EXPECT_NEAR(t.ib, elementOf<Element>(sim, 3).current(), 1e-3 * t.ib) << baseRail;
            EXPECT_NEAR(t.ic, elementOf<Element>(sim, 5).current(), 1e-3 * t.ic) << baseRail;
            EXPECT_NEAR(t.ib, (baseRail - t.pinVoltages[0]) / 10000, 1e-3 * t.ib) << baseRail;
        }
        EXPECT_EQ(sim.nonConvergedSteps, 0);
    }
}

TEST(Bjt, CutOffCarriesOnlyReverseLeakage) {
    Sim sim = bjtCircuit("NPN", 0, 5);
    ASSERT_TRUE(runFor(sim, 1e-4));
    const BJT& t = elementOf<BJT>(sim, 1);
    EXPECT_NEAR(t.ic, 2e-14, 1e-16);
}

TEST(Bjt, GainsAndSaturationCurrentAreClamped) {
    ElementPtr e = createElement(KindNPN);
    auto& t = static_cast<BJT&>(*e);
    t.props[0].value = 0;
    t.props[1].value = 0;
    t.props[2].value = 0;
    t.applyProperties();
    EXPECT_EQ(t.is, 1e-30);
    t.pinVoltages = {0.7, 0, 0}; // forward base, collector at the emitter
    Sim sim;
    t.updateState(sim);
    // Ib = IF/βF + IR/βR with both gains at 0.001: a thousand times the junction currents.
    const double junction = 1e-30 * (std::exp(0.7 / 0.025865) - 1);
    EXPECT_NEAR(t.ib, 2000 * junction, 1e-6 * 2000 * junction);
}

// Gate from a rail at vg; the two channel ends at the rails vd and 0 V (ground), the drain
// pin at the first and the source pin at the second unless `mirrored` swaps them.
Sim mosCircuit(const char* tag, double vg, double vd, bool mirrored, const std::string& parameters = "") {
    return simFromText(std::string(tag) + " 0 0 0 0 0 " + (mirrored ? "1" : "0") + " 1 \"\" " + parameters + "\n" +
                       "VCC 0 0 -1 0 0 0 2 \"\" v=" + number(vg) + "\nVCC 3 -2 3 -3 0 0 3 \"\" v=" + number(vd) +
                       "\nGND 3 2 3 3 0 0 4 \"\"\n");
}

TEST(Mosfet, ExchangedTerminalsConductTheSameCurrentReversed) {
    for (double vd : {0.5, 1.0, 8.0}) { // ohmic and saturated
        Sim normal = mosCircuit("NMOS", 5, vd, false), swapped = mosCircuit("NMOS", 5, vd, true);
        ASSERT_TRUE(runFor(normal, 1e-4));
        ASSERT_TRUE(runFor(swapped, 1e-4));
        const MOSFET& a = elementOf<MOSFET>(normal, 1);
        const MOSFET& b = elementOf<MOSFET>(swapped, 1);
        EXPECT_GT(a.drainCurrent, 0);
        EXPECT_NEAR(b.drainCurrent, -a.drainCurrent, 1e-9);
        EXPECT_EQ(normal.nonConvergedSteps, 0);
    }
}

TEST(Mosfet, SquareLawValues) {
    Sim sim = mosCircuit("NMOS", 3.5, 8, false, "vt=1.5 k=0.05 lambda=0");
    ASSERT_TRUE(runFor(sim, 1e-4));
    const MOSFET& m = elementOf<MOSFET>(sim, 1);
    EXPECT_NEAR(m.drainCurrent, 0.05 / 2 * 2 * 2, 1e-9); // saturation, no output conductance
    EXPECT_EQ(m.region(), MOSFET::Region::Saturation);

    Sim ohmic = mosCircuit("NMOS", 3.5, 1, false, "vt=1.5 k=0.05 lambda=0");
    ASSERT_TRUE(runFor(ohmic, 1e-4));
    EXPECT_NEAR(elementOf<MOSFET>(ohmic, 1).drainCurrent, 0.05 * (2 * 1 - 0.5), 1e-9);
    EXPECT_EQ(elementOf<MOSFET>(ohmic, 1).region(), MOSFET::Region::Ohmic);
}

TEST(Mosfet, PChannelThresholdIsAMagnitude) {
    Sim positive = mosCircuit("PMOS", -4, -5, false, "vt=2"), negative = mosCircuit("PMOS", -4, -5, false, "vt=-2");
    ASSERT_TRUE(runFor(positive, 1e-4));
    ASSERT_TRUE(runFor(negative, 1e-4));
    const double current = elementOf<MOSFET>(positive, 1).drainCurrent;
    EXPECT_LT(current, -0.05); // conducts, current out of the drain
    EXPECT_DOUBLE_EQ(elementOf<MOSFET>(negative, 1).drainCurrent, current);

    Sim off = mosCircuit("PMOS", -1.9, -5, false, "vt=-2");
    ASSERT_TRUE(runFor(off, 1e-4));
    EXPECT_EQ(elementOf<MOSFET>(off, 1).drainCurrent, 0);
    EXPECT_EQ(elementOf<MOSFET>(off, 1).region(), MOSFET::Region::CutOff);
}

TEST(Mosfet, LargeSwitchingStepsConvergeThroughTheLimits) {
    Sim sim = mosCircuit("NMOS", 12, 12, false);
    ASSERT_TRUE(stepShown(sim));
    EXPECT_EQ(sim.nonConvergedSteps, 0);
    EXPECT_GT(elementOf<MOSFET>(sim, 1).drainCurrent, 1);
}

} // namespace
} // namespace kestrovale
