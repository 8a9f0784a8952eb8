#include "sim/logic.h"
#include "sim/sim_fixture.h"

#include <gtest/gtest.h>

namespace kestrovale {
namespace {

using namespace test;

// Input rails at the pins x = 0, y = ys[i] of a gate at the origin; the gate has id 1.
Sim gateCircuit(const std::string& gateLine, const std::vector<int>& ys, const std::vector<double>& volts) {
    std::string text = gateLine + "\n";
    for (std::size_t i = 0; i < ys.size(); ++i)
        text += "VCC 0 " + std::to_string(ys[i]) + " -1 " + std::to_string(ys[i]) + " 0 0 " + std::to_string(i + 2) +
                " \"\" v=" + number(volts[i]) + "\n";
    return simFromText(text);
}

bool gateOutputAfterTwoSteps(Sim& sim) {
    EXPECT_TRUE(sim.step() && sim.step());
    return elementOf<LogicBase>(sim, 1).outputs[0];
}

TEST(Logic, ThresholdIsHalfTheLogicOneVoltage) {
    struct Case {
        double vh, input;
        bool high;
    };
    const Case cases[] = {{3.3, 2, true}, {5, 2, false}, {5, 2.5, false}, {5, 2.51, true}};
    for (const Case& c : cases) {
        Sim sim = gateCircuit("AND 0 0 0 0 0 0 1 \"\" vh=" + number(c.vh), {-1, 1}, {c.input, c.vh});
        EXPECT_EQ(gateOutputAfterTwoSteps(sim), c.high) << c.vh << " " << c.input;
    }
}

TEST(Logic, GateTruthTables) {
    struct Case {
        const char* tag;
        std::vector<double> inputs;
        bool high;
    };
    const Case cases[] = {
        {"AND", {5, 5}, true},   {"AND", {5, 0}, false},  {"NAND", {5, 5}, false}, {"NAND", {0, 5}, true},
        {"OR", {0, 0}, false},   {"OR", {0, 5}, true},    {"NOR", {0, 0}, true},   {"NOR", {5, 0}, false},
        {"XOR", {5, 0}, true},   {"XOR", {5, 5}, false},
    };
    for (const Case& c : cases) {
        Sim sim = gateCircuit(std::string(c.tag) + " 0 0 0 0 0 0 1 \"\"", {-1, 1}, c.inputs);
        EXPECT_EQ(gateOutputAfterTwoSteps(sim), c.high) << c.tag << " " << c.inputs[0] << c.inputs[1];
    }
    Sim inverter = gateCircuit("NOT 0 0 0 0 0 0 1 \"\"", {0}, {5});
    EXPECT_FALSE(gateOutputAfterTwoSteps(inverter));
}

TEST(Logic, FourInputXorIsParity) {
    const std::vector<int> pins = {-2, -1, 1, 2};
    for (int pattern = 0; pattern < 16; ++pattern) {
        std::vector<double> volts;
        int high = 0;
        for (int bit = 0; bit < 4; ++bit) {
            volts.push_back(pattern >> bit & 1 ? 5 : 0);
            high += pattern >> bit & 1;
        }
        Sim sim = gateCircuit("XOR 0 0 0 0 0 0 1 \"\" inputs=2", pins, volts);
        EXPECT_EQ(gateOutputAfterTwoSteps(sim), high % 2 == 1) << pattern;
    }
}

TEST(Logic, ThreeInputAndDrivesItsOutputThroughTwentyFiveOhms) {
    Sim sim = gateCircuit("AND 0 0 0 0 0 0 1 \"\" inputs=1\nR 5 0 5 4 0 0 9 \"\" r=475\nGND 5 4 5 5 0 0 10 \"\"",
                          {-1, 0, 1}, {5, 5, 5});
    ASSERT_TRUE(runFor(sim, 1e-4));
    const LogicBase& gate = elementOf<LogicBase>(sim, 1);
    EXPECT_NEAR(gate.voltage(), 5.0 * 475 / 500, 1e-6);
    EXPECT_NEAR(gate.current(), -0.01, 1e-8); // current into the output pin
    EXPECT_EQ(gate.pinCurrent(0), 0);         // inputs draw nothing
}

TEST(Logic, ResetEvaluatesWithAllInputsLow) {
    Sim sim = simFromText("NAND 0 0 0 0 0 0 1 \"\"\nDFF 10 0 0 0 0 0 2 \"\"\nCLK 20 0 17 0 0 0 3 \"\"\n"
                          "AND 30 0 0 0 0 0 4 \"\"\n");
    sim.reset();
    EXPECT_TRUE(elementOf<LogicBase>(sim, 1).outputs[0]);
    EXPECT_EQ(elementOf<LogicBase>(sim, 2).outputs, (std::vector<bool>{false, true}));
    EXPECT_TRUE(elementOf<LogicBase>(sim, 3).outputs[0]);
    EXPECT_FALSE(elementOf<LogicBase>(sim, 4).outputs[0]);
}

TEST(Logic, ClockAtZeroFrequencyStaysHigh) {
    Sim sim = simFromText("CLK 0 0 -3 0 0 0 1 \"\" freq=0\n");
    ASSERT_TRUE(runFor(sim, 0.01));
    EXPECT_TRUE(elementOf<LogicBase>(sim, 1).outputs[0]);
    EXPECT_NEAR(elementOf<LogicBase>(sim, 1).voltage(), 5, 1e-6);
}

TEST(Logic, LogicInputClickTogglesAtOnce) {
    Sim sim = simFromText("LIN 0 0 -3 0 0 0 1 \"\"\n");
    ASSERT_TRUE(sim.step());
    LogicIn& input = elementOf<LogicIn>(sim, 1);
    EXPECT_FALSE(input.outputs[0]);
    input.onClick(sim);
    EXPECT_EQ(input.props[0].value, 1);
    EXPECT_TRUE(input.outputs[0]);
    ASSERT_TRUE(sim.step());
    EXPECT_NEAR(input.voltage(), 5, 1e-6);
}

// Counts rising edges of output `pin` of element 1 over `seconds`, and of the clock (id 9).
std::pair<int, int> countEdges(Sim& sim, double seconds) {
    const LogicBase& flipFlop = elementOf<LogicBase>(sim, 1);
    const LogicBase& clock = elementOf<LogicBase>(sim, 9);
    int qEdges = 0, clockEdges = 0;
    bool q = flipFlop.outputs[0], c = clock.outputs[0];
    const double end = sim.time + seconds - sim.dt / 2;
    while (sim.time < end) {
        EXPECT_TRUE(sim.step());
        qEdges += flipFlop.outputs[0] && !q;
        clockEdges += clock.outputs[0] && !c;
        q = flipFlop.outputs[0];
        c = clock.outputs[0];
    }
    return {qEdges, clockEdges};
}

TEST(Logic, FlipFlopsDivideByTwo) {
    const std::string clock = "CLK -3 1 -6 1 0 0 9 \"\" freq=100\n";
    // D flip-flop with Q̅ fed back to D.
    Sim d = simFromText("DFF 0 0 0 0 0 0 1 \"\"\nW 5 1 0 -1 0 0 2 \"\"\nW -3 1 0 1 0 0 3 \"\"\n" + clock, 1e-4);
    // JK flip-flop with J and K held high; its clock pin is at (0, 0).
    Sim jk = simFromText("JKFF 0 0 0 0 0 0 1 \"\"\nVCC 0 -1 -1 -1 0 0 2 \"\"\nVCC 0 1 -1 1 0 0 3 \"\"\n"
                         "W -3 1 -3 0 0 0 4 \"\"\nW -3 0 0 0 0 0 5 \"\"\n" + clock,
                         1e-4);
    for (Sim* sim : {&d, &jk}) {
        // The clock starts high, which the flip-flop takes as its first rising edge; then come the
        // edges at 10 ms, 20 ms, … 190 ms, and Q rises on every second one.
        const auto [qEdges, clockEdges] = countEdges(*sim, 0.195);
        EXPECT_EQ(clockEdges, 19);
        EXPECT_EQ(qEdges, 10);
    }
}

// Editing a logic part's properties keeps its outputs while its pins stay: a NOT whose logic-1
// voltage is changed stays high (dropping to low for a step could clock a flip-flop behind it).
// A new input count starts the outputs afresh.
TEST(Logic, PropertyEditKeepsTheOutputsWhenThePinsStay) {
    ElementPtr inverter = createElement(KindNOT);
    auto& gate = static_cast<LogicBase&>(*inverter);
    ASSERT_TRUE(gate.outputs[0]);
    gate.props[gate.vhIndex].value = 3.3;
    gate.applyProperties();
    EXPECT_TRUE(gate.outputs[0]);

    ElementPtr nand = createElement(KindNAND);
    auto& wide = static_cast<LogicBase&>(*nand);
    ASSERT_TRUE(wide.outputs[0]);
    wide.props[0].value = 1; // three inputs
    wide.applyProperties();
    EXPECT_EQ(wide.pinCount(), 4);
    EXPECT_EQ(wide.outputs.size(), 1u);
}

TEST(Logic, JkTruthTable) {
    struct Case {
        double j, k;
        bool q; // after one rising edge from q = 0
    };
    for (const Case& c : {Case{5, 0, true}, Case{0, 5, false}, Case{0, 0, false}, Case{5, 5, true}}) {
        Sim sim = simFromText("JKFF 0 0 0 0 0 0 1 \"\"\nVCC 0 -1 -1 -1 0 0 2 \"\" v=" + number(c.j) +
                                  "\nVCC 0 1 -1 1 0 0 3 \"\" v=" + number(c.k) + "\nLIN 0 0 -3 0 0 0 4 \"\"\n",
                              1e-4);
        ASSERT_TRUE(runFor(sim, 1e-3));
        elementOf<LogicIn>(sim, 4).onClick(sim);
        ASSERT_TRUE(runFor(sim, 1e-3));
        EXPECT_EQ(elementOf<FlipFlop>(sim, 1).q, c.q) << c.j << " " << c.k;
    }
}

TEST(Logic, LogicOutputLoadsNothing) {
    Sim sim = simFromText("VCC 0 0 0 -1 0 0 1 \"\" v=5\nR 0 0 4 0 0 0 2 \"\" r=1000\nR 4 0 8 0 0 0 3 \"\" r=1000\n"
                          "GND 8 0 8 1 0 0 4 \"\"\nLOUT 4 0 7 0 0 0 5 \"\" th=2.4\n");
    ASSERT_TRUE(sim.step());
    const LogicOut& indicator = elementOf<LogicOut>(sim, 5);
    EXPECT_NEAR(indicator.voltage(), 2.5, 1e-6);
    EXPECT_TRUE(indicator.isHigh());
    elementOf<LogicOut>(sim, 5).props[0].value = indicator.voltage(); // only strictly above is high
    EXPECT_FALSE(indicator.isHigh());
}

} // namespace
} // namespace kestrovale
