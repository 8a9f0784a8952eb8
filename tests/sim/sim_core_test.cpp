#include "sim/reactive.h"
#include "sim/resistive.h"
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

// 10 V across R1 and R2 of 1 kΩ each.
constexpr const char* divider = R"(
V 0 4 0 0 0 0 1 "U1" v=10
R 0 0 4 0 0 0 2 "R1" r=1000
R 4 0 4 4 0 0 3 "R2" r=1000
W 4 4 0 4 0 0 4 ""
GND 0 4 0 5 0 0 5 ""
)";

std::vector<int> nodesOf(const Sim& sim, int id) {
    const InlineList<int, 4>& nodes = sim.findElementById(id)->nodes;
    return {nodes.begin(), nodes.end()};
}

TEST(SimBuild, NumbersNodesByFirstAppearanceWithInternalNodesLast) {
    // R1, a wire on to (8, 0), a 555 grounded at its GND pin, and R2 whose end touches the
    // middle of the wire only.
    Sim sim = simFromText(R"(
R 0 0 4 0 0 0 1 "R1"
W 4 0 8 0 0 0 2 ""
555 10 0 0 0 0 0 3 "U1"
R 6 0 6 4 0 0 4 "R2"
GND 13 4 13 5 0 0 5 ""
)");
    sim.build();
    EXPECT_EQ(nodesOf(sim, 1), (std::vector<int>{1, 2}));
    EXPECT_EQ(nodesOf(sim, 2), (std::vector<int>{2, 2}));
    EXPECT_EQ(nodesOf(sim, 3), (std::vector<int>{3, 0, 4, 5, 6, 7, 8, 9, 12, 13}));
    EXPECT_EQ(nodesOf(sim, 4), (std::vector<int>{10, 11}));
    EXPECT_EQ(sim.nodeCount, 14);
    EXPECT_EQ(sim.branchCount, 1);
    EXPECT_EQ(sim.size, 14);
    EXPECT_EQ(sim.branchUnknown(sim.findElementById(3)->branch), 14);

    ASSERT_EQ(sim.points.size(), 13u);
    EXPECT_EQ(sim.points[1], (IntPoint{4, 0}));
    EXPECT_EQ(sim.junctions[1].pinsHere, 2); // R1 and the wire
    EXPECT_FALSE(sim.junctions[1].grounded);
    EXPECT_EQ(sim.junctions[4].point, (IntPoint{13, 4}));
    EXPECT_EQ(sim.junctions[4].pinsHere, 2); // the 555's GND pin and the ground symbol
    EXPECT_TRUE(sim.junctions[4].grounded);
    EXPECT_EQ(sim.junctions[4].node, 0);
}

TEST(SimBuild, GroundedFirstPinIsNodeZeroAndEveryGroundIsOneNode) {
    Sim sim = simFromText(R"(
R 0 0 4 0 0 0 1 "R1"
GND 0 0 0 1 0 0 2 ""
GND 4 0 4 1 0 0 3 ""
)");
    ASSERT_TRUE(sim.step());
    EXPECT_EQ(nodesOf(sim, 1), (std::vector<int>{0, 0}));
    EXPECT_EQ(sim.size, 0);
}

TEST(SimBuild, UnchangedSizeKeepsTheSolution) {
    Sim sim = simFromText(divider);
    ASSERT_TRUE(sim.step());
    const std::vector<double> solved = sim.x;
    elementOf<Resistor>(sim, 2).props[0].value = 2000;
    sim.needsRebuild = true;
    sim.build();
    EXPECT_EQ(sim.x, solved);
    EXPECT_TRUE(sim.needsRestamp);
    EXPECT_FALSE(sim.luValid);
}

TEST(SimStep, SizeZeroCircuitsStillAdvanceTime) {
    for (const char* text : {"", "W 0 0 4 0 0 0 1 \"\"\nGND 0 0 0 1 0 0 2 \"\"\n"}) {
        Sim sim = simFromText(text, 1e-3);
        EXPECT_TRUE(sim.step());
        EXPECT_TRUE(sim.step());
        EXPECT_EQ(sim.size, 0);
        EXPECT_DOUBLE_EQ(sim.time, 2e-3);
    }
}

// The resistors' readings are worked out when shown, not on every step.
TEST(SimStep, SolvesTheDividerAndItsReadingsFollowWhenRefreshed) {
    Sim sim = simFromText(divider);
    ASSERT_TRUE(sim.step());
    sim.refreshReadings();
    // Within what the floating-node conductance of 1e-10 S takes away.
    EXPECT_NEAR(sim.findElementById(3)->pinVoltages[0], 5.0, 1e-6);
    EXPECT_NEAR(sim.findElementById(2)->current(), 5e-3, 1e-9);
    EXPECT_NEAR(sim.branchCurrent(0), -5e-3, 1e-8); // the source delivers: negative branch current
}

// Until a step is accepted the pin voltages are zeros that build put there, not a solution.
TEST(SimStep, ASolutionExistsFromTheFirstAcceptedStepUntilARebuildOrReset) {
    Sim sim = simFromText(divider);
    sim.build();
    EXPECT_FALSE(sim.solved);
    ASSERT_TRUE(sim.step());
    EXPECT_TRUE(sim.solved);
    sim.needsRebuild = true;
    sim.build();
    EXPECT_FALSE(sim.solved) << "an edit rebuilt the circuit";
    ASSERT_TRUE(sim.step());
    sim.reset();
    EXPECT_FALSE(sim.solved);
}

TEST(SimStep, FloatingNodesStaySolvable) {
    // A capacitor with one free end, and a voltmeter on a net of its own.
    Sim sim = simFromText(R"(
V 0 4 0 0 0 0 1 "U1" v=5
C 0 0 4 0 0 0 2 "C1"
GND 0 4 0 5 0 0 3 ""
VM 10 0 10 4 0 0 4 "V1"
)");
    ASSERT_TRUE(runFor(sim, 1e-3)) << sim.error;
    EXPECT_TRUE(sim.error.empty());
    EXPECT_NEAR(elementOf<Meter>(sim, 4).instant, 0.0, 1e-12);
}

struct SingularCase {
    const char* name;
    const char* circuit;
    int culprit; // removing it makes the circuit solvable
    friend void PrintTo(const SingularCase& c, std::ostream* out) { *out << c.name; }
};

class SingularMatrix : public ::testing::TestWithParam<SingularCase> {};

TEST_P(SingularMatrix, StopsWithTheMessageUntilAnEdit) {
    Sim sim = simFromText(GetParam().circuit);
    EXPECT_FALSE(sim.step());
    EXPECT_EQ(sim.error, singularMatrixMessage);
    EXPECT_EQ(sim.time, 0);
    EXPECT_FALSE(sim.step()); // stays stopped

    std::erase_if(sim.circuit.elements, [&](const ElementPtr& e) { return e->id == GetParam().culprit; });
    sim.needsRebuild = true;
    EXPECT_TRUE(sim.step()) << sim.error;
    EXPECT_TRUE(sim.error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sim, SingularMatrix,
    ::testing::Values(
        SingularCase{"ParallelSources", R"(
V 0 4 0 0 0 0 1 "U1" v=5
V 0 4 0 0 0 0 2 "U2" v=6
R 0 0 0 4 0 0 3 "R1"
GND 0 4 0 5 0 0 4 ""
)", 2},
        SingularCase{"SourceShortedByAWire", R"(
V 0 4 0 0 0 0 1 "U1" v=5
W 0 0 0 4 0 0 2 ""
GND 0 4 0 5 0 0 3 ""
)", 2},
        SingularCase{"IdealAmmeterAcrossASource", R"(
V 0 4 0 0 0 0 1 "U1" v=5
AM 0 0 0 4 0 0 2 "A1"
GND 0 4 0 5 0 0 3 ""
)", 2},
        SingularCase{"LoopOfAmmetersAndASource", R"(
V 0 4 0 0 0 0 1 "U1" v=5
AM 0 0 4 0 0 0 2 "A1"
AM 4 0 4 4 0 0 3 "A2"
W 4 4 0 4 0 0 4 ""
)", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimStep, InfiniteSolutionStopsAndClearsTheSolution) {
    // A huge current into a node held only by the floating-node conductance.
    Sim sim = simFromText(R"(
I 0 4 0 0 0 0 1 "I1" i=1e300
GND 0 4 0 5 0 0 2 ""
)");
    EXPECT_FALSE(sim.step());
    EXPECT_EQ(sim.error, infiniteValueMessage);
    EXPECT_TRUE(std::ranges::all_of(sim.x, [](double v) { return v == 0; }));
}

TEST(SimStep, LinearCircuitFactorisesOncePerStaticMatrix) {
    Sim sim = simFromText(R"(
V 0 4 0 0 0 0 1 "U1" v=5
S 0 0 4 0 0 0 2 "S1" on=1
R 4 0 4 4 0 0 3 "R1"
W 4 4 0 4 0 0 4 ""
GND 0 4 0 5 0 0 5 ""
)");
    ASSERT_TRUE(runFor(sim, 100 * sim.dt));
    EXPECT_EQ(sim.factorizationCount, 1);
    EXPECT_NEAR(sim.findElementById(3)->current(), 5e-3, 1e-6);

    sim.findElementById(2)->onClick(sim);
    ASSERT_TRUE(runFor(sim, 100 * sim.dt));
    EXPECT_EQ(sim.factorizationCount, 2);
    EXPECT_EQ(sim.findElementById(3)->current(), 0);

    sim.reset();
    ASSERT_TRUE(sim.step());
    EXPECT_EQ(sim.factorizationCount, 3);
}

TEST(SimReset, ReturnsToTimeZeroAndClearsTheError) {
    Sim sim = simFromText(R"(
V 0 4 0 0 0 0 1 "U1" v=5
R 0 0 4 0 0 0 2 "R1" r=1000
C 4 0 4 4 0 0 3 "C1" c=1e-6
W 4 4 0 4 0 0 4 ""
GND 0 4 0 5 0 0 5 ""
)");
    ASSERT_TRUE(runFor(sim, 5e-3));
    sim.error = "x";
    sim.nonConvergedSteps = 3;
    sim.reset();
    EXPECT_EQ(sim.time, 0);
    EXPECT_TRUE(sim.error.empty());
    EXPECT_EQ(sim.nonConvergedSteps, 0);
    EXPECT_TRUE(std::ranges::all_of(sim.x, [](double v) { return v == 0; }));
    EXPECT_EQ(elementOf<Capacitor>(sim, 3).lastVoltage, 0);
    ASSERT_TRUE(sim.step());
    EXPECT_LT(sim.findElementById(3)->voltage(), 0.1); // starts discharged again
}

// The source drives 10 mA through W1 (first end to second) and back through W2 (second end to
// first); W3 doubles W2 and closes a loop; W4 and W5 lie apart.
constexpr const char* wiredLoop = R"(
V 0 4 0 0 0 0 1 "U1" v=10
W 0 0 4 0 0 0 2 ""
R 4 0 4 4 0 0 3 "R1" r=1000
W 0 4 4 4 0 0 4 ""
W 0 4 4 4 0 0 5 ""
GND 0 4 0 5 0 0 6 ""
W 8 0 12 0 0 0 7 ""
W 12 0 8 0 0 0 8 ""
)";

TEST(SimWireCurrents, FlowAlongTheWiresAndNotRoundLoops) {
    Sim sim = simFromText(wiredLoop);
    ASSERT_TRUE(sim.step());
    sim.refreshReadings();
    // They also take their voltages here.
    EXPECT_EQ(sim.findElementById(2)->pinVoltages, (std::vector<double>{10, 10}));
    EXPECT_EQ(sim.findElementById(6)->pinVoltages, (std::vector<double>{0}));
    EXPECT_NEAR(sim.findElementById(2)->current(), 10e-3, 1e-9);
    EXPECT_NEAR(sim.findElementById(4)->current(), -10e-3, 1e-9);
    EXPECT_EQ(sim.findElementById(5)->current(), 0);
    EXPECT_EQ(sim.findElementById(7)->current(), 0);
    EXPECT_EQ(sim.findElementById(8)->current(), 0);
}

// After a reset the drawing shows 0 V and no current anywhere, the wires included, until the
// next step.
TEST(SimWireCurrents, ResetShowsNoVoltageAnywhere) {
    Sim sim = simFromText(wiredLoop);
    ASSERT_TRUE(sim.step());
    sim.refreshReadings();
    ASSERT_EQ(sim.findElementById(2)->pinVoltages, (std::vector<double>{10, 10}));
    ASSERT_EQ(sim.findElementById(3)->pinVoltages, (std::vector<double>{10, 0}));
    sim.reset();
    sim.refreshReadings();
    for (const ElementPtr& e : sim.circuit.elements)
        for (const double v : e->pinVoltages) EXPECT_EQ(v, 0) << e->id;
}

TEST(SimWireCurrents, ResetShowsNoCurrentAnywhere) {
    for (const char* circuit : {wiredLoop, "I 0 4 0 0 0 0 1 \"I1\" i=0.01\nR 0 0 0 4 0 0 2 \"R1\" r=1000\n"
                                           "W 0 4 2 4 0 0 3 \"\"\nGND 2 4 2 5 0 0 4 \"\"\n"}) {
        Sim sim = simFromText(circuit);
        ASSERT_TRUE(sim.step());
        sim.reset();
        sim.refreshReadings();
        for (const ElementPtr& e : sim.circuit.elements) EXPECT_EQ(e->current(), 0) << e->id;
    }
}

// The oscilloscope and the Waveforms read what they trace after every step, without a frame: a
// wire's current then needs the readings of the resistors beyond it brought up to date.
TEST(SimWireCurrents, TracedElementsFollowEveryStepWithoutAFrame) {
    Sim sim = simFromText(wiredLoop);
    for (const double volts : {10.0, 20.0}) {
        sim.findElementById(1)->props[0].value = volts;
        ASSERT_TRUE(sim.step());
        for (const int id : {4, 2, 3}) sim.refreshTraced(*sim.findElementById(id));
        EXPECT_NEAR(sim.findElementById(4)->current(), -volts / 1000, 1e-9) << volts;
        EXPECT_NEAR(sim.findElementById(2)->current(), volts / 1000, 1e-9) << volts;
        EXPECT_NEAR(sim.findElementById(3)->current(), volts / 1000, 1e-9) << volts;
    }
}

TEST(SimWireCurrents, WaitForTheRebuild) {
    Sim sim = simFromText(divider);
    ASSERT_TRUE(sim.step());
    sim.findElementById(4)->currentValue = 42;
    sim.needsRebuild = true;
    sim.refreshReadings();
    EXPECT_EQ(sim.findElementById(4)->current(), 42);
}

// I = a·v³: smooth enough for Newton, non-linear enough to need several iterations.
class CubicConductor : public Element {
public:
    static constexpr double a = 1e-3;
    int linearisations = 0;

    CubicConductor() { kind = KindResistor; }
    void draw(Gfx&, const DrawContext&) const override {}
    bool isNonlinear() const override { return true; }
    void stampNewton(Sim& sim) override {
        ++linearisations;
        const double v = sim.nodeVoltage(nodes[0]) - sim.nodeVoltage(nodes[1]);
        const double g = 3 * a * v * v + 1e-12;
        const double companion = a * v * v * v - g * v;
        sim.stampConductance(nodes[0], nodes[1], g);
        sim.addRhs(nodes[0], -companion);
        sim.addRhs(nodes[1], companion);
    }
};

// Always claims to have limited its step, so Newton never settles.
class RestlessConductor : public CubicConductor {
public:
    void stampNewton(Sim& sim) override {
        CubicConductor::stampNewton(sim);
        sim.converged = false;
    }
};

// 10 V through 1 kΩ into whatever the test places between (4, 0) and (4, 4).
constexpr const char* newtonLoop = R"(
V 0 4 0 0 0 0 1 "U1" v=10
R 0 0 4 0 0 0 2 "R1" r=1000
W 4 4 0 4 0 0 3 ""
GND 0 4 0 5 0 0 4 ""
)";

// 10 mA through a fuse rated 1 mA.
constexpr const char* overloadedFuse = R"(
VCC 20 0 20 -1 0 0 5 "" v=10
F 20 0 24 0 0 0 6 "" imax=0.001
R 24 0 24 4 0 0 7 "" r=1000
GND 24 4 24 5 0 0 8 ""
)";

class Newton : public ::testing::Test {
protected:
    // 10 V through 1 kΩ into the non-linear part: v + v³ = 10 gives v = 2 V.
    template <typename T>
    T& place(Sim& sim) {
        auto part = std::make_unique<T>();
        part->x1 = 4, part->y1 = 0, part->x2 = 4, part->y2 = 4;
        return static_cast<T&>(sim.circuit.add(std::move(part)));
    }
    Sim sim = simFromText(newtonLoop);
};

TEST_F(Newton, ConvergesWithAtLeastTwoSolves) {
    CubicConductor& part = place<CubicConductor>(sim);
    ASSERT_TRUE(sim.step());
    EXPECT_NEAR(part.pinVoltages[0], 2.0, 1e-4);
    EXPECT_GT(part.linearisations, 2);
    EXPECT_EQ(sim.nonConvergedSteps, 0);

    // Once the start has been taken in damped parts, a step from a converged operating point
    // needs exactly the two solves.
    ASSERT_TRUE(runFor(sim, 3 * sim.dt));
    const int before = part.linearisations;
    const long factorisations = sim.factorizationCount;
    ASSERT_TRUE(sim.step());
    EXPECT_EQ(part.linearisations - before, 2);
    EXPECT_EQ(sim.factorizationCount - factorisations, 2);
}

// A part that never settles: every step is retried in smaller parts, then accepted as it ends
// and counted once; a fuse overloaded ten times over meanwhile does not blow on such solutions.
TEST_F(Newton, StepsThatNeverConvergeAreRetriedCountedAndDecideNothing) {
    Sim withFuse = simFromText(std::string(newtonLoop) + overloadedFuse);
    RestlessConductor& part = place<RestlessConductor>(withFuse);
    ASSERT_TRUE(runFor(withFuse, 100 * withFuse.dt));
    EXPECT_EQ(withFuse.nonConvergedSteps, 100);
    EXPECT_GT(part.linearisations, 100 * 2 * 120); // each step retried at least once
    EXPECT_NEAR(part.pinVoltages[0], 2.0, 1e-4);
    EXPECT_FALSE(elementOf<Fuse>(withFuse, 6).blown);
    EXPECT_NEAR(withFuse.time, 100 * withFuse.dt, 1e-12);

    // The same overload in a circuit that converges blows the fuse after about 0.5 ms.
    Sim plain = simFromText(overloadedFuse);
    ASSERT_TRUE(runFor(plain, 100 * plain.dt));
    EXPECT_TRUE(elementOf<Fuse>(plain, 6).blown);
}

} // namespace
} // namespace kestrovale
