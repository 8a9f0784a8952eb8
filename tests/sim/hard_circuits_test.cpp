// Classic teaching circuits that a plain Newton iteration with the trapezoidal rule gets wrong:
// positive feedback, hard switching, ideal sources on capacitors and fast transistor edges. The
// expected readings come from hand analysis of each circuit's own values.

#include "sim/diodes.h"
#include "sim/integrated.h"
#include "sim/logic.h"
#include "sim/netlist.h"
#include "sim/reactive.h"
#include "sim/resistive.h"
#include "sim/sources.h"
#include "sim/transistors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace kestrovale {
namespace {

using test::Netlist;

// Steps until `seconds` of simulated time have passed, calling `each` after every step with every
// reading up to date.
void runEach(Sim& sim, double seconds, const std::function<void()>& each) {
    const double end = sim.time + seconds - sim.dt / 2;
    while (sim.time < end) {
        ASSERT_TRUE(sim.step()) << sim.error;
        sim.refreshReadings();
        each();
    }
}

// Times at which `value` rises through `level`, read after every step.
std::vector<double> risingCrossings(Sim& sim, double seconds, double level, const std::function<double()>& value) {
    std::vector<double> times;
    double previous = NAN; // no crossing before the first step
    runEach(sim, seconds, [&] {
        const double now = value();
        if (previous < level && now >= level) times.push_back(sim.time);
        previous = now;
    });
    return times;
}

// The first element of a kind.
Element& firstOfKind(const Sim& sim, int kind) {
    for (const ElementPtr& e : sim.circuit.elements)
        if (e->kind == kind) return *e;
    throw std::logic_error("no element of that kind");
}

// Mean period over the crossings after the first `skipped`.
double meanPeriod(const std::vector<double>& crossings, std::size_t skipped) {
    if (crossings.size() < skipped + 2) return 0;
    return (crossings.back() - crossings[skipped]) / double(crossings.size() - skipped - 1);
}

// ---- Op-amp with positive feedback, and the saturation recoveries the step limiting serves --

// Inverting Schmitt trigger: a 10 V, 100 Hz triangle into U−, U+ at half the output. The output
// sits on a rail and flips when the input crosses ±15 V / 2.
TEST(OpAmpFeedback, SchmittTriggerSwitchesAtItsThresholds) {
    Netlist n(1e-5);
    n.add(KindOpAmp, {"in", "p", "out"});
    n.add(KindResistor, {"out", "p"}, {{"r", 10e3}});
    n.add(KindResistor, {"p", "0"}, {{"r", 10e3}});
    n.add(KindAC, {"0", "in"}, {{"wave", 2}, {"amp", 10}, {"freq", 100}});
    std::vector<double> fallsAt, risesAt;
    double previous = 0;
    runEach(n.sim, 0.03, [&] {
        const double out = n.voltage("out");
        EXPECT_GT(std::fabs(out), 14.99) << "at " << n.sim.time;
        EXPECT_LT(std::fabs(out), 15 + 1e-6) << "at " << n.sim.time;
        if (previous > 0 && out < 0) fallsAt.push_back(n.voltage("in"));
        if (previous < 0 && out > 0) risesAt.push_back(n.voltage("in"));
        previous = out;
    });
    ASSERT_GE(fallsAt.size(), 3u);
    ASSERT_GE(risesAt.size(), 2u);
    // The triangle moves 0.04 V per step.
    for (double v : fallsAt) EXPECT_NEAR(v, 7.5, 0.05);
    for (double v : risesAt) EXPECT_NEAR(v, -7.5, 0.05);
    EXPECT_EQ(n.sim.nonConvergedSteps, 0);
}

// Op-amp relaxation oscillator: RC from the output to U−, U+ at β = 1/2 of the output. The
// capacitor swings between β·vmin and β·vmax; the rails are unequal so that it starts by itself.
TEST(OpAmpFeedback, RelaxationOscillatorRunsAtItsAnalyticPeriod) {
    const double r = 10e3, c = 100e-9, beta = 0.5, vmax = 15, vmin = -13;
    Netlist n(1e-5);
    n.add(KindOpAmp, {"m", "p", "out"}, {{"vmax", vmax}, {"vmin", vmin}});
    n.add(KindResistor, {"out", "m"}, {{"r", r}});
    n.add(KindCapacitor, {"m", "0"}, {{"c", c}});
    n.add(KindResistor, {"out", "p"}, {{"r", 10e3}});
    n.add(KindResistor, {"p", "0"}, {{"r", 10e3}});
    double lowest = 0, highest = 0;
    const std::vector<double> rises = risingCrossings(n.sim, 0.06, 0, [&] {
        lowest = std::min(lowest, n.voltage("out"));
        highest = std::max(highest, n.voltage("out"));
        return n.voltage("out");
    });
    const double charging = r * c * std::log((vmax - beta * vmin) / (vmax - beta * vmax));
    const double discharging = r * c * std::log((beta * vmax - vmin) / (beta * vmin - vmin));
    EXPECT_NEAR(meanPeriod(rises, 2), charging + discharging, 0.01 * (charging + discharging));
    EXPECT_GE(lowest, vmin - 1e-6);
    EXPECT_LE(highest, vmax + 1e-6);
    EXPECT_EQ(n.sim.nonConvergedSteps, 0);
}

// A single-supply comparator (0 … 5 V) against 2.5 V: the output is on one rail or the other.
TEST(OpAmpFeedback, SingleSupplyComparatorSitsOnItsRails) {
    Netlist n(2e-6);
    n.add(KindOpAmp, {"ref", "in", "out"}, {{"vmax", 5}, {"vmin", 0}});
    n.add(KindAC, {"0", "in"}, {{"amp", 2}, {"freq", 1000}, {"off", 2.5}});
    n.add(KindRail, {"ref"}, {{"v", 2.5}});
    runEach(n.sim, 3e-3, [&] {
        const double difference = n.voltage("in") - 2.5;
        if (std::fabs(difference) > 1e-3) {
            EXPECT_NEAR(n.voltage("out"), difference > 0 ? 5 : 0, 1e-6) << n.sim.time;
        }
    });
    EXPECT_EQ(n.sim.nonConvergedSteps, 0);
}

// Precision half-wave rectifier: the op-amp drives a diode whose cathode, loaded by 1 kΩ, is
// fed back to U−. The output is the positive half of the input without the diode drop; in the
// negative half the op-amp saturates and must recover at every zero crossing.
TEST(OpAmpFeedback, PrecisionRectifierRecoversFromSaturationEveryCycle) {
    Netlist n(2e-6);
    n.add(KindOpAmp, {"out", "in", "drive"});
    n.add(KindDiode, {"drive", "out"});
    n.add(KindResistor, {"out", "0"}, {{"r", 1e3}});
    n.add(KindAC, {"0", "in"}, {{"amp", 1}, {"freq", 1000}});
    runEach(n.sim, 3e-3, [&] {
        const double in = n.voltage("in");
        if (std::fabs(in) > 0.01) {
            EXPECT_NEAR(n.voltage("out"), std::max(in, 0.0), 1e-3) << n.sim.time;
        }
        EXPECT_GE(n.voltage("drive"), -15 - 1e-6);
    });
    EXPECT_EQ(n.sim.nonConvergedSteps, 0);
}

// Integrator (10 kΩ, 100 nF, rails ±4 V) fed a ±1 V, 50 Hz square wave: it ramps at 1 V/ms into
// saturation, and after the input turns it waits until U− has come back through 0 V.
TEST(OpAmpFeedback, SaturatingIntegratorRampsAndRecovers) {
    Netlist n(1e-5);
    n.add(KindOpAmp, {"m", "0", "out"}, {{"vmax", 4}, {"vmin", -4}});
    n.add(KindResistor, {"in", "m"}, {{"r", 10e3}});
    n.add(KindCapacitor, {"m", "out"}, {{"c", 100e-9}});
    n.add(KindSquare, {"0", "in"}, {{"amp", 1}, {"off", 0}, {"freq", 50}});
    const double tau = 1e-3;
    // U− charges toward +1 V while the output is stuck at −4 V (from 4 ms to 10 ms), then
    // falls toward −1 V and crosses 0 V after τ·ln(1 + (1 − e^(−6))).
    const double recovered = 10e-3 + tau * std::log(2 - std::exp(-6.0));
    struct Reading {
        double time, out;
    };
    const Reading expected[] = {{2e-3, -2}, {7e-3, -4}, {15e-3, -4 + (15e-3 - recovered) / tau}, {19.5e-3, 4}};
    for (const Reading& r : expected) {
        ASSERT_NO_FATAL_FAILURE(runEach(n.sim, r.time - n.sim.time, [&] {
            EXPECT_LE(std::fabs(n.voltage("out")), 4 + 1e-6) << n.sim.time;
        }));
        EXPECT_NEAR(n.voltage("out"), r.out, 0.02) << "at " << r.time;
    }
    EXPECT_EQ(n.sim.nonConvergedSteps, 0);
}

// An inverting amplifier (gain −10, 0.5 V in) with a current source of 1e306 A into its
// summing node: the iterates overflow and the simulation stops. With the source set to 0 the
// edit rebuilds the circuit, and nothing of the overflowed iterate may linger in the op-amp's
// limiting or in the starting point: the amplifier gives −5 V again.
TEST(OpAmpFeedback, AnOverflowedIterateDoesNotPoisonTheNextRun) {
    Netlist n(1e-5);
    n.add(KindOpAmp, {"m", "0", "out"}, {{"vmax", 12}, {"vmin", -12}});
    n.add(KindResistor, {"in", "m"}, {{"r", 1000}});
    n.add(KindResistor, {"m", "out"}, {{"r", 10000}});
    n.add(KindRail, {"in"}, {{"v", 0.5}});
    Element& spoiler = n.add(KindCurrentSource, {"0", "m"}, {{"i", 1e306}});
    EXPECT_FALSE(n.sim.step());
    EXPECT_EQ(n.sim.error, infiniteValueMessage);
    spoiler.props[0].value = 0;
    n.sim.needsRebuild = true;
    ASSERT_NO_FATAL_FAILURE(runEach(n.sim, 1e-4, [] {}));
    EXPECT_NEAR(n.voltage("out"), -5, 1e-3);
}

// ---- MOSFET switching ----------------------------------------------------------------------

// A default N-MOSFET, gate at 10 V, switching 100 Ω from 12 V: deep in the ohmic region, where
// K·(8.5·Vds − Vds²/2)·(1 + λ·Vds) = (12 − Vds)/100 gives Vds ≈ 0.28 V and Id ≈ 0.117 A.
TEST(MosfetSwitching, SwitchSettlesDeepInTheOhmicRegion) {
    Netlist n(1e-5);
    const auto& m = static_cast<const MOSFET&>(n.add(KindNMOS, {"g", "d", "0"}));
    n.add(KindRail, {"g"}, {{"v", 10}});
    n.add(KindRail, {"vdd"}, {{"v", 12}});
    const Element& load = n.add(KindResistor, {"vdd", "d"}, {{"r", 100}});
    ASSERT_NO_FATAL_FAILURE(runEach(n.sim, 1e-3, [] {}));
    EXPECT_NEAR(m.voltage(), 0.28, 0.005);
    EXPECT_NEAR(m.current(), 0.1172, 0.0005);
    EXPECT_NEAR(m.current(), load.current(), 1e-6);
    EXPECT_EQ(n.sim.nonConvergedSteps, 0);
}

// A CMOS inverter on 5 V hard-switched by a 0/5 V, 1 kHz square wave: the output is the
// complement of the input at every step and never leaves the supply.
TEST(MosfetSwitching, CmosInverterSwitchesRailToRail) {
    Netlist n(5e-6);
    n.add(KindPMOS, {"in", "out", "vdd"});
    n.add(KindNMOS, {"in", "out", "0"});
    n.add(KindRail, {"vdd"}, {{"v", 5}});
    n.add(KindSquare, {"0", "in"}, {{"freq", 1000}});
    runEach(n.sim, 5e-3, [&] { EXPECT_NEAR(n.voltage("out"), 5 - n.voltage("in"), 1e-3) << n.sim.time; });
    EXPECT_EQ(n.sim.nonConvergedSteps, 0);
}

// A MOSFET hard-switching 10 Ω + 10 mH from 12 V at 1 kHz, with a flyback diode across the
// coil: at turn-off the drain is caught one diode drop above the supply, and the coil current
// never exceeds 12 V / 10 Ω.
TEST(MosfetSwitching, FlybackDiodeBoundsTheDrain) {
    Netlist n(1e-5);
    n.add(KindNMOS, {"g", "d", "0"});
    n.add(KindSquare, {"0", "g"}, {{"amp", 5}, {"off", 5}, {"freq", 1000}});
    n.add(KindRail, {"vdd"}, {{"v", 12}});
    n.add(KindResistor, {"vdd", "a"}, {{"r", 10}});
    const Element& coil = n.add(KindInductor, {"a", "d"}, {{"l", 10e-3}});
    n.add(KindDiode, {"d", "vdd"});
    double highest = 0, lowest = 0, largestCurrent = 0;
    runEach(n.sim, 0.01, [&] {
        highest = std::max(highest, n.voltage("d"));
        lowest = std::min(lowest, n.voltage("d"));
        largestCurrent = std::max(largestCurrent, std::fabs(coil.current()));
    });
    EXPECT_GT(highest, 12.5);
    EXPECT_LT(highest, 13.2);
    EXPECT_GT(lowest, -0.1);
    EXPECT_GT(largestCurrent, 0.5);
    EXPECT_LT(largestCurrent, 1.2);
    EXPECT_EQ(n.sim.nonConvergedSteps, 0);
}

// ---- Every non-linear element holds its own equation at an accepted step ----------------------

// A diode carrying about 1 mA from a 1000 V rail into 1 MΩ; a switch adds a second 1 MΩ, which
// doubles the current. The same rail feeds a 10 A load, so the test of successive iterates lets
// the rail's current and the nodes near 1000 V move by a milliampere and a tenth of a volt — while
// one Newton step up a diode's exponential is a factor of e in current. At every accepted step the
// current on the diode's own curve must be what leaves the node through the resistors.
TEST(NewtonAcceptance, DiodeCurrentIsOnItsCurveAtEveryStep) {
    Netlist n(1e-5);
    n.add(KindRail, {"h"}, {{"v", 1000}});
    n.add(KindResistor, {"h", "0"}, {{"r", 100}});
    const Element& diode = n.add(KindDiode, {"h", "k"});
    const Element& r1 = n.add(KindResistor, {"k", "0"}, {{"r", 1e6}});
    Element& toggle = n.add(KindSwitch, {"k", "s"});
    const Element& r2 = n.add(KindResistor, {"s", "0"}, {{"r", 1e6}});
    const auto check = [&] {
        const double leaving = r1.current() + r2.current();
        EXPECT_NEAR(diode.current(), leaving, 1e-3 * leaving) << n.sim.time;
    };
    for (int i = 0; i < 4; ++i) {
        runEach(n.sim, 1e-4, check);
        toggle.onClick(n.sim);
    }
    EXPECT_EQ(n.sim.nonConvergedSteps, 0);
}

// ---- Trapezoidal ringing ---------------------------------------------------------------------

struct RingingCase {
    const char* name;
    double dt;
    double seconds;
    int events; // jumps the circuit goes through during the run, the start included
    std::function<void(Netlist&)> build;
    std::function<void(Sim&)> midway; // done half-way through the run
};

void PrintTo(const RingingCase& c, std::ostream* os) { *os << c.name; }

class Ringing : public ::testing::TestWithParam<RingingCase> {};

// 1 µF straight across an ideal source: its current is a spike at each jump of the source or
// the circuit and must be gone a couple of steps later, not alternate between ±2CV/dt.
TEST_P(Ringing, CapacitorCurrentDiesOutAfterEveryJump) {
    const RingingCase& c = GetParam();
    Netlist n(c.dt);
    c.build(n);
    const Element& capacitor = firstOfKind(n.sim, KindCapacitor);
    int stepsWithCurrent = 0;
    for (int half = 0; half < 2; ++half) {
        if (half == 1 && c.midway) c.midway(n.sim);
        runEach(n.sim, c.seconds / 2, [&] { stepsWithCurrent += std::fabs(capacitor.current()) > 1e-6; });
    }
    EXPECT_LE(stepsWithCurrent, 2 * c.events);
}

void dcAcrossCapacitor(Netlist& n) {
    n.add(KindDC, {"0", "a"}, {{"v", 5}});
    n.add(KindCapacitor, {"a", "0"}, {{"c", 1e-6}});
}

INSTANTIATE_TEST_SUITE_P(
    Sources, Ringing,
    ::testing::Values(
        RingingCase{"Reset", 1e-5, 0.01, 2, dcAcrossCapacitor, [](Sim& sim) { sim.reset(); }},
        RingingCase{"Rebuild", 1e-5, 0.01, 2, dcAcrossCapacitor,
                    [](Sim& sim) {
                        firstOfKind(sim, KindDC).props[0].value = 3;
                        sim.needsRebuild = true;
                    }},
        RingingCase{"SwitchToggle", 1e-5, 0.01, 2,
                    [](Netlist& n) {
                        n.add(KindDC, {"0", "a"}, {{"v", 5}});
                        n.add(KindSwitch, {"a", "b"});
                        n.add(KindCapacitor, {"b", "0"}, {{"c", 1e-6}});
                    },
                    [](Sim& sim) { firstOfKind(sim, KindSwitch).onClick(sim); }},
        RingingCase{"SquareWaveEdges", 1e-5, 0.05, 11,
                    [](Netlist& n) {
                        n.add(KindSquare, {"0", "a"}, {{"freq", 100}, {"phase", 1}});
                        n.add(KindCapacitor, {"a", "0"}, {{"c", 1e-6}});
                    },
                    nullptr},
        RingingCase{"SawtoothWraps", 1e-5, 0.05, 6,
                    [](Netlist& n) {
                        n.add(KindAC, {"0", "a"}, {{"wave", 3}, {"freq", 100}});
                        n.add(KindCapacitor, {"a", "0"}, {{"c", 1e-10}});
                    },
                    nullptr},
        RingingCase{"ClockEdges", 1e-3, 2, 9,
                    [](Netlist& n) {
                        n.add(KindClock, {"a"});
                        n.add(KindCapacitor, {"a", "0"}, {{"c", 1e-6}});
                    },
                    nullptr}),
    [](const ::testing::TestParamInfo<RingingCase>& info) { return std::string(info.param.name); });

// The same capacitor behind an RMS ammeter: once charged the reading falls to nothing instead
// of holding 2CV/dt.
TEST(RingingReading, RmsAmmeterReadsNoCurrentIntoAChargedCapacitor) {
    Netlist n(1e-5);
    n.add(KindDC, {"0", "a"}, {{"v", 5}});
    const auto& meter = static_cast<const Meter&>(n.add(KindAmmeter, {"a", "b"}, {{"mode", 1}}));
    n.add(KindCapacitor, {"b", "0"}, {{"c", 1e-6}});
    ASSERT_NO_FATAL_FAILURE(runEach(n.sim, 0.5, [] {}));
    EXPECT_LT(meter.meterReading(), 1e-3);
}

// A sine into an RC low-pass stays exact: the mend must not cost accuracy on smooth waveforms.
TEST(RingingReading, SmoothWaveformKeepsTrapezoidalAccuracy) {
    Netlist n(1e-5);
    n.add(KindAC, {"0", "in"}, {{"amp", 1}, {"freq", 1000}});
    n.add(KindResistor, {"in", "out"}, {{"r", 1e3}});
    n.add(KindCapacitor, {"out", "0"}, {{"c", 159.15e-9}}); // corner at 1 kHz
    ASSERT_NO_FATAL_FAILURE(runEach(n.sim, 0.02, [] {}));
    double peak = 0;
    runEach(n.sim, 1e-3, [&] { peak = std::max(peak, n.voltage("out")); });
    EXPECT_NEAR(peak, 1 / std::sqrt(2.0), 2e-3);
}

// ---- A transistor astable with an LED in each collector ---------------------------------------

class LedAstable : public ::testing::TestWithParam<double> {};

// 9 V, 470 Ω + red LED in each collector, 47 kΩ to each base, 1 µF and 0.68 µF cross-coupling
// (unequal, as real parts are, so that it starts one way). Each half period the switching
// collector pushes the other base from Ube down by the collector swing
// ΔU = 9 V − U(LED) − Uce(sat), and it recharges toward 9 V through 47 kΩ until it reaches Ube
// again: T/2 = R·C·ln((9 − Ube + ΔU)/(9 − Ube)). Every switching is a jump: the two transistors
// flip each other over faster than any step.
TEST_P(LedAstable, OscillatesAtItsAnalyticPeriodWithTheLedsWithinRating) {
    const double rb = 47e3, c1 = 1e-6, c2 = 0.68e-6;
    Netlist n(GetParam());
    n.add(KindRail, {"vcc"}, {{"v", 9}});
    const Element* leds[2];
    for (const std::string side : {"1", "2"}) {
        const std::string other = side == "1" ? "2" : "1";
        n.add(KindResistor, {"vcc", "k" + side}, {{"r", 470}});
        leds[side == "2"] = &n.add(KindLED, {"k" + side, "c" + side});
        n.add(KindNPN, {"b" + side, "c" + side, "0"});
        n.add(KindResistor, {"vcc", "b" + side}, {{"r", rb}});
        n.add(KindCapacitor, {"c" + side, "b" + other}, {{"c", side == "1" ? c1 : c2}});
    }
    double peak = 0;
    const std::vector<double> rises = risingCrossings(n.sim, 0.4, 4.5, [&] {
        for (const Element* led : leds) peak = std::max(peak, led->current());
        return n.voltage("c1");
    });
    const double ube = 0.65, swing = 9 - 1.8 - 0.05;
    const double expected = rb * (c1 + c2) * std::log((9 - ube + swing) / (9 - ube));
    EXPECT_NEAR(meanPeriod(rises, 1), expected, 0.02 * expected);
    EXPECT_GT(peak, 0.01);
    EXPECT_LT(peak, 0.02);
    for (const Element* led : leds) EXPECT_FALSE(static_cast<const LED*>(led)->isBurnt());
    EXPECT_EQ(n.sim.nonConvergedSteps, 0);
}

INSTANTIATE_TEST_SUITE_P(TimeSteps, LedAstable, ::testing::Values(5e-6, 2e-5, 1e-4, 2e-4));

} // namespace
} // namespace kestrovale
