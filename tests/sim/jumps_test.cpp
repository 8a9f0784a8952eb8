// Jumps of a circuit (a source's edge, a switch, a logic output, the start) are taken in parts:
// short backward-difference parts that damp them, at the jump's true time. The parts are an
// integration detail: logic and latches see whole steps, and the accuracy is the trapezoidal
// rule's, checked against the engine itself at a hundredth of the step (self-convergence).

#include "sim/integrated.h"
#include "sim/logic.h"
#include "sim/netlist.h"
#include "sim/resistive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kestrovale {
namespace {

using test::Netlist;

// ---- Logic and latches react one whole step after their inputs ---------------------------------

struct LagCase {
    const char* name;
    double dt;
    double seconds;
    // Builds the circuit and returns what to watch after each step: the level of the input that
    // triggers the element, and the level of its output.
    std::function<void(Netlist&, std::function<bool()>& input, std::function<bool()>& output)> build;
    bool risingOnly; // a flip-flop is triggered by its clock's rise, a gate by any change
};

void PrintTo(const LagCase& c, std::ostream* os) {
    *os << c.name;
}

class LogicLag : public ::testing::TestWithParam<LagCase> {};

bool pinHigh(const Element& e, int pin) {
    return e.pinVoltages[std::size_t(pin)] > 2.5;
}

// The output changes exactly one step after every change of its input that triggers it, and at no
// other step: never in the same step, whatever parts the step was taken in.
TEST_P(LogicLag, OutputFollowsItsInputOneStepLater) {
    const LagCase& c = GetParam();
    Netlist n(c.dt);
    std::function<bool()> input, output;
    c.build(n, input, output);
    std::vector<bool> in, out;
    while (n.sim.time < c.seconds) {
        ASSERT_TRUE(n.sim.step()) << n.sim.error;
        in.push_back(input());
        out.push_back(output());
    }
    int triggers = 0;
    for (std::size_t k = 2; k < in.size(); ++k) {
        const bool triggered = in[k - 1] != in[k - 2] && (!c.risingOnly || in[k - 1]);
        triggers += triggered;
        EXPECT_EQ(out[k] != out[k - 1], triggered) << "step ending at " << double(k + 1) * c.dt;
    }
    EXPECT_GE(triggers, 4);
}

// A clock of 200 Hz into a capacitor of 100 nF behind 1 kΩ, so that every step after an edge is
// taken in parts, and the edges fall on steps and between them (dt = 7 µs).
void clockWithLoad(Netlist& n, const char* node) {
    n.add(KindClock, {node}, {{"freq", 200}});
    n.add(KindResistor, {node, std::string(node) + "_load"}, {{"r", 1000}});
    n.add(KindCapacitor, {std::string(node) + "_load", "0"}, {{"c", 1e-7}});
}

INSTANTIATE_TEST_SUITE_P(
    Parts, LogicLag,
    ::testing::Values(LagCase{"NotGate", 1e-5, 0.02,
                              [](Netlist& n, auto& input, auto& output) {
                                  clockWithLoad(n, "clk");
                                  const Element& gate = n.add(KindNOT, {"clk", "out"});
                                  n.add(KindCapacitor, {"out", "0"}, {{"c", 1e-7}});
                                  input = [&gate] { return pinHigh(gate, 0); };
                                  output = [&gate] { return pinHigh(gate, 1); };
                              },
                              false},
                      LagCase{"NotGateEdgesBetweenSteps", 7e-6, 0.02,
                              [](Netlist& n, auto& input, auto& output) {
                                  clockWithLoad(n, "clk");
                                  const Element& gate = n.add(KindNOT, {"clk", "out"});
                                  input = [&gate] { return pinHigh(gate, 0); };
                                  output = [&gate] { return pinHigh(gate, 1); };
                              },
                              false},
                      // A D flip-flop whose Q̅ drives its D divides its clock by two.
                      LagCase{"FlipFlop", 1e-5, 0.03,
                              [](Netlist& n, auto& input, auto& output) {
                                  clockWithLoad(n, "clk");
                                  const Element& ff = n.add(KindDFF, {"d", "clk", "q", "d"});
                                  n.add(KindCapacitor, {"q", "0"}, {{"c", 1e-7}});
                                  input = [&ff] { return pinHigh(ff, 1); };
                                  output = [&ff] { return pinHigh(ff, 2); };
                              },
                              true},
                      // The second stage of a ripple counter is clocked by the first stage's Q̅.
                      LagCase{"CounterSecondStage", 1e-5, 0.05,
                              [](Netlist& n, auto& input, auto& output) {
                                  clockWithLoad(n, "clk");
                                  n.add(KindDFF, {"d1", "clk", "q1", "d1"});
                                  const Element& second = n.add(KindDFF, {"d2", "d1", "q2", "d2"});
                                  n.add(KindCapacitor, {"q2", "0"}, {{"c", 1e-7}});
                                  input = [&second] { return pinHigh(second, 1); };
                                  output = [&second] { return pinHigh(second, 2); };
                              },
                              true},
                      // An astable 555 (1 kΩ, 10 kΩ, 1 µF): its latch, decided at the end of a step, drives
                      // the output from the next step on.
                      LagCase{"TimerLatch", 1e-5, 0.05,
                              [](Netlist& n, auto& input, auto& output) {
                                  n.add(KindRail, {"vcc"}, {{"v", 9}});
                                  const auto& timer = static_cast<const Timer555&>(n.add(
                                      KindTimer555, {"vcc", "0", "cap", "cap", "dis", "out", "vcc", "ctrl"}));
                                  n.add(KindResistor, {"vcc", "dis"}, {{"r", 1000}});
                                  n.add(KindResistor, {"dis", "cap"}, {{"r", 10000}});
                                  n.add(KindCapacitor, {"cap", "0"}, {{"c", 1e-6}});
                                  n.add(KindCapacitor, {"out", "0"}, {{"c", 1e-7}});
                                  input = [&timer] { return timer.outputHigh; };
                                  output = [&timer] { return timer.pinVoltages[Timer555::OUT] > 4.5; };
                              },
                              false}),
    [](const ::testing::TestParamInfo<LagCase>& info) { return std::string(info.param.name); });

// ---- Self-convergence: the first steps after a jump, against a hundredth of the step -------------

// The node voltages after `steps` steps of dt, read at the same simulated time on a run at
// dt / 100; `jump` (when given) acts on the circuit after `before` steps of dt.
struct JumpCase {
    const char* name;
    double dt;
    int before;
    std::function<void(Netlist&)> build;
    std::function<void(Sim&)> jump;
    std::vector<std::string> nodes;
    double range; // the size of the jump the nodes go through, V
};

void PrintTo(const JumpCase& c, std::ostream* os) {
    *os << c.name;
}

class SelfConvergence : public ::testing::TestWithParam<JumpCase> {};

// The voltages of `nodes` at the end of each of the `count` steps of dt after the jump.
std::vector<std::vector<double>> afterJump(const JumpCase& c, int refinement, int count) {
    Netlist n(c.dt / refinement);
    c.build(n);
    const auto stepFor = [&](int steps) {
        for (int k = 0; k < steps * refinement; ++k)
            EXPECT_TRUE(n.sim.step()) << n.sim.error;
    };
    stepFor(c.before);
    if (c.jump) c.jump(n.sim);
    std::vector<std::vector<double>> samples;
    for (int k = 0; k < count; ++k) {
        stepFor(1);
        std::vector<double>& sample = samples.emplace_back();
        for (const std::string& node : c.nodes)
            sample.push_back(n.voltage(node));
    }
    return samples;
}

TEST_P(SelfConvergence, FirstStepsAfterAJumpWithinATenthOfAPercent) {
    const JumpCase& c = GetParam();
    const auto coarse = afterJump(c, 1, 3), fine = afterJump(c, 100, 3);
    for (std::size_t k = 0; k < coarse.size(); ++k)
        for (std::size_t i = 0; i < c.nodes.size(); ++i)
            EXPECT_NEAR(coarse[k][i], fine[k][i], 1e-3 * c.range) << c.nodes[i] << ", step " << k + 1;
}

// 50 sections of 100 Ω and 1 µF: a time constant of 100 µs per section, ten steps of 10 µs.
void ladder(Netlist& n, int kind, std::initializer_list<test::Parameter> source) {
    n.add(kind, {"0", "n0"}, source);
    for (int k = 0; k < 50; ++k) {
        const std::string from = "n" + std::to_string(k), to = "n" + std::to_string(k + 1);
        n.add(KindResistor, {from, to}, {{"r", 100}});
        n.add(KindCapacitor, {to, "0"}, {{"c", 1e-6}});
    }
}

void rc(Netlist& n, const std::string& from) {
    n.add(KindResistor, {from, "out"}, {{"r", 1000}});
    n.add(KindCapacitor, {"out", "0"}, {{"c", 1e-7}});
}

INSTANTIATE_TEST_SUITE_P(
    Jumps, SelfConvergence,
    ::testing::Values(
        // Switched on: the first step from rest is a jump.
        JumpCase{"LadderSwitchedOn",
                 1e-5,
                 0,
                 [](Netlist& n) {
                     ladder(n, KindDC, {{"v", 10}});
                 },
                 nullptr,
                 {"n1", "n2", "n5", "n10"},
                 10},
        // A square wave's rise at 5 ms, exactly at the end of a step.
        JumpCase{"LadderOnAnEdgeAtAStepsEnd",
                 1e-5,
                 499,
                 [](Netlist& n) {
                     ladder(n, KindSquare, {{"freq", 100}, {"phase", 180}});
                 },
                 nullptr,
                 {"n1", "n2", "n5"},
                 5},
        // The rise falls 3 µs into a step of 10 µs.
        JumpCase{"RcOnAnEdgeWithinAStep",
                 1e-5,
                 199,
                 [](Netlist& n) {
                     n.add(KindSquare, {"0", "in"}, {{"freq", 250}, {"phase", 180 - 250 * 360 * 3e-6}});
                     rc(n, "in");
                 },
                 nullptr,
                 {"out"},
                 5},
        JumpCase{"RcSwitchClosed",
                 1e-5,
                 100,
                 [](Netlist& n) {
                     n.add(KindDC, {"0", "in"}, {{"v", 10}});
                     n.add(KindSwitch, {"in", "s"});
                     rc(n, "s");
                 },
                 [](Sim& sim) {
                     for (const ElementPtr& e : sim.circuit.elements)
                         if (e->kind == KindSwitch) e->onClick(sim);
                 },
                 {"out"},
                 10},
        // A clock of 100 Hz through its 25 Ω: it falls at 5 ms.
        JumpCase{"RcOnAClockEdge",
                 1e-5,
                 500,
                 [](Netlist& n) {
                     n.add(KindClock, {"clk"}, {{"freq", 100}});
                     rc(n, "clk");
                 },
                 nullptr,
                 {"out"},
                 5}),
    [](const ::testing::TestParamInfo<JumpCase>& info) { return std::string(info.param.name); });

// An LC tank (0.1 H, 1 µF) fed through 10 kΩ by a 25 Hz square wave: every edge kicks it into
// ringing at 503 Hz, which the 10 kΩ lets decay over a few periods of the wave. Damping added at
// the edges would show as a smaller ringing: after 40 kicks, at the 41st edge, its amplitude
// (from the energy in the coil and the capacitor) is that of a run at a hundredth of the step.
TEST(SelfConvergenceOfRinging, LcTankKickedByEdgesKeepsItsAmplitude) {
    const auto amplitudeAfterFortyKicks = [](double dt) {
        Netlist n(dt);
        n.add(KindSquare, {"0", "in"}, {{"freq", 25}});
        n.add(KindResistor, {"in", "tank"}, {{"r", 10000}});
        const Element& coil = n.add(KindInductor, {"tank", "0"}, {{"l", 0.1}});
        n.add(KindCapacitor, {"tank", "0"}, {{"c", 1e-6}});
        while (n.sim.time < 0.8 - dt / 2)
            EXPECT_TRUE(n.sim.step());
        const double v = n.voltage("tank"), i = coil.current();
        return std::sqrt(v * v + 0.1 / 1e-6 * i * i);
    };
    const double coarse = amplitudeAfterFortyKicks(2e-5), fine = amplitudeAfterFortyKicks(2e-7);
    EXPECT_NEAR(coarse, fine, 5e-3 * fine);
}

// A square wave faster than the step can follow (at 1e300 Hz an edge every 1e-300 s) costs no
// more than parts of the first damping length, a sixty-fourth of the step, each solved once in
// this linear circuit.
TEST(EdgesTooCloseToFollow, CostNoPartsShorterThanTheFirstDampingPart) {
    for (const double frequency : {3e9, 1e300}) {
        Netlist n(1e-5);
        n.add(KindSquare, {"0", "in"}, {{"freq", frequency}});
        rc(n, "in");
        for (int k = 0; k < 20; ++k)
            ASSERT_TRUE(n.sim.step()) << frequency;
        EXPECT_NEAR(n.sim.time, 20e-5, 1e-12) << frequency;
        EXPECT_LE(n.sim.newtonIterationCount, 20 * 64) << frequency;
    }
}

} // namespace
} // namespace kestrovale
