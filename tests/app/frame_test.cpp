#include "app/frame.h"

#include "app/app_fixture.h"
#include "app/surfaces/status_bar.h"
#include "sim/sim.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrovale {
namespace {

TEST(StepsPerFrame, GrowExponentiallyWithTheSpeed) {
    const struct {
        double speed;
        int steps;
    } cases[] = {{0, 1}, {0.55, 95}, {1, 3981}, {0.5, 63}, {-1, 1}};
    for (const auto& c : cases) EXPECT_EQ(stepsPerFrame(c.speed), c.steps) << c.speed;
}

TEST(SmoothRange, RisesAtOnceAndFallsSlowly) {
    const struct {
        double range, target, next;
    } cases[] = {
        {10, 100, 100}, // a rise is taken at once
        {100, 10, 77.5}, // far above: a quarter of the difference
        {30.5, 10, 25.375},
        {30, 10, 29.4}, // within three times the target: 3 %
        {1, 1, 1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(smoothRange(c.range, c.target), c.next) << c.range << " → " << c.target;
}

class Frame : public test::AppTest {
protected:
    // A 10 V source across a 1 kΩ resistor.
    void buildDivider() {
        place(KindDC, {0, 4}, {0, 0}).prop("v")->value = 10;
        place(KindResistor, {0, 0}, {4, 0}).prop("r")->value = 1000;
        place(KindWire, {4, 0}, {4, 4});
        place(KindWire, {4, 4}, {0, 4});
        place(KindGround, {0, 4}, {0, 5});
    }

    long stepsMade() const { return std::lround(app.sim.time / app.sim.dt); }
};

TEST_F(Frame, StepBudgetIsCheckedEveryEighthStep) {
    const struct {
        double msPerClockRead;
        long steps;
    } cases[] = {
        {0, 3981}, // a fast machine makes every step
        {5, 48}, // 30 ms have passed at the sixth check
        {3.9, 64}, // 27.3 ms at the seventh check is not yet over the budget
        {29, 8}, // the first check already stops
    };
    for (const auto& c : cases) {
        buildDivider();
        app.speed = 1;
        app.simRunning = true;
        platform.advancePerRead = c.msPerClockRead / 1000;
        EXPECT_EQ(simulateFrame(app), c.steps) << c.msPerClockRead << " ms per reading";
        EXPECT_EQ(stepsMade(), c.steps);
        app.sim = Sim();
    }
}

// Steps of 13 ms (as the clock reads them): the first check finds them slow and the budget is
// checked after every step from then on, in this frame and the next.
TEST_F(Frame, SlowStepsAreCheckedAfterEveryStep) {
    buildDivider();
    app.speed = 1;
    app.simRunning = true;
    platform.advancePerRead = 0.013;
    EXPECT_EQ(simulateFrame(app), 10); // 13 ms at the 8th step, 26 at the 9th, 39 at the 10th
    EXPECT_TRUE(app.slowSteps);
    EXPECT_EQ(simulateFrame(app), 3);
    platform.advancePerRead = 0;
    EXPECT_EQ(simulateFrame(app), 3981); // fast again: the clock is read every 8th step
    EXPECT_FALSE(app.slowSteps);
}

// A frame whose painting takes long gets a longer budget of steps, so that they keep four fifths
// of the time; within limits, and only after a frame that stepped.
TEST(FrameStepBudget, KeepsTheStepsFourFifthsOfAFrame) {
    const struct {
        double frame, steps, budget;
    } cases[] = {
        {0.040, 0.028, 0.048}, // 12 ms of painting: 48 ms of steps
        {0.031, 0.028, 0.028}, // a quick paint leaves the usual budget
        {0.010, 0.002, 0.032}, // steps that ended early, by their count
        {2.0, 0.028, 0.1},     // a frame held up (a dialog): no longer than the longest budget
        {0.5, -1, 0.028},      // the frame before did not step
    };
    for (const auto& c : cases)
        EXPECT_NEAR(frameStepBudget(c.frame, c.steps), c.budget, 1e-12)
            << c.frame << " s, " << c.steps << " s";
}

// The frames of a heavy circuit run into their budgets: the longer the last frame took besides
// its steps, the more steps the next one makes; but not while the user drags, pans or holds an
// arrow key, whose frames keep their pace.
TEST_F(Frame, TheRestOfTheLastFrameLengthensTheStepsOfTheNextUnlessTheHandIsAtWork) {
    const struct {
        DragState drag;
        bool keyMove;
        bool lengthened;
    } cases[] = {
        {DragState::Idle, false, true},
        {DragState::MovingSelection, false, false},
        {DragState::Panning, false, false},
        {DragState::Idle, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.drag));
        buildDivider();
        app.speed = 1;
        app.simRunning = true;
        app.editor.dragState = c.drag;
        app.editor.keyMoveInFlight = c.keyMove;
        platform.advancePerRead = 0.004; // every reading of the clock finds 4 ms more
        advanceFrame(app);
        const long first = stepsMade();
        platform.clock += 0.036; // painting, and whatever else, took 36 ms
        advanceFrame(app);
        const long second = stepsMade() - first;
        EXPECT_EQ(second > first * 3 / 2, c.lengthened) << first << " then " << second << " steps";
        app.sim = Sim();
    }
}

TEST_F(Frame, AStoppedSimulationDoesNotStepButIsStillSolved) {
    buildDivider();
    advanceFrame(app);
    EXPECT_EQ(app.sim.time, 0);
    EXPECT_FALSE(app.sim.needsRebuild);
    app.simRunning = true;
    advanceFrame(app);
    EXPECT_EQ(stepsMade(), 95);
    EXPECT_NEAR(app.sim.circuit.elements[1]->currentValue, 0.01, 1e-7);
}

// Run, stop, give the resistor another value: the frame shows the edited circuit solved at the
// same instant — the capacitor holding its charge, the new current through the resistor, and
// the wires at their nodes' voltages, not grey.
TEST_F(Frame, AnEditedStoppedCircuitIsShownSolvedAtTheSameInstant) {
    place(KindDC, {0, 4}, {0, 0}).prop("v")->value = 10;
    const Element& top = place(KindWire, {0, 0}, {2, 0});
    Element& resistor = place(KindResistor, {2, 0}, {6, 0});
    Element& capacitor = place(KindCapacitor, {6, 0}, {6, 4});
    capacitor.prop("c")->value = 1e-6;
    const Element& toMeter = place(KindWire, {6, 0}, {10, 0});
    place(KindVoltmeter, {10, 0}, {10, 4});
    place(KindWire, {10, 4}, {6, 4});
    place(KindWire, {6, 4}, {0, 4});
    place(KindGround, {0, 4}, {0, 5});
    app.simRunning = true;
    advanceFrame(app);
    app.simRunning = false;
    const double time = app.sim.time, charged = capacitor.voltage();
    ASSERT_GT(charged, 1);

    resistor.prop("r")->value = 2000; // as the properties window stores an edit
    resistor.applyProperties();
    app.sim.needsRebuild = true;
    app.sim.needsRestamp = true;
    advanceFrame(app);
    EXPECT_EQ(app.sim.time, time);
    EXPECT_NEAR(capacitor.voltage(), charged, 1e-6 * charged);
    EXPECT_NEAR(resistor.current(), (10 - charged) / 2000, 1e-9);
    EXPECT_NEAR(capacitor.current(), resistor.current(), 1e-9);
    EXPECT_NEAR(top.voltage(), 10, 1e-9);
    EXPECT_NEAR(toMeter.voltage(), charged, 1e-6 * charged);
    EXPECT_NEAR(toMeter.current(), 0, 1e-12); // the ideal voltmeter draws nothing
}

// A stopped frame takes the wire currents as they were when nothing changed the solution; a
// click on a switch of the stopped circuit, a step and a reset each change it.
TEST_F(Frame, WireCurrentsOfAStoppedCircuitFollowClicksStepsAndResets) {
    place(KindDC, {0, 4}, {0, 0}).prop("v")->value = 10;
    Element& toggle = place(KindSwitch, {0, 0}, {4, 0});
    toggle.onClick(app.sim); // switches start open
    place(KindResistor, {4, 0}, {8, 0}).prop("r")->value = 1000;
    const Element& back = place(KindWire, {8, 0}, {8, 4});
    place(KindWire, {8, 4}, {0, 4});
    place(KindGround, {0, 4}, {0, 5});
    app.simRunning = true;
    advanceFrame(app);
    app.simRunning = false;
    advanceFrame(app);
    const double closed = std::abs(back.current());
    ASSERT_GT(closed, 1e-3);

    toggle.onClick(app.sim);
    advanceFrame(app);
    EXPECT_LT(std::abs(back.current()), 1e-9 * closed);
    toggle.onClick(app.sim);
    advanceFrame(app);
    EXPECT_NEAR(std::abs(back.current()), closed, 1e-9);

    app.sim.reset();
    advanceFrame(app);
    EXPECT_EQ(back.current(), 0); // at rest, as the reset left it
    app.sim.step();
    advanceFrame(app);
    EXPECT_NEAR(std::abs(back.current()), closed, 1e-9);
}

TEST_F(Frame, AFailingStepStopsTheSimulation) {
    // Two different ideal sources in parallel cannot be solved.
    place(KindDC, {0, 4}, {0, 0});
    Element& other = place(KindDC, {0, 4}, {0, 0});
    other.prop("v")->value = 3;
    other.applyProperties();
    place(KindGround, {0, 4}, {0, 5});
    app.simRunning = true;
    advanceFrame(app);
    EXPECT_FALSE(app.simRunning);
    EXPECT_FALSE(app.sim.error.empty());
    // A later start with the error still set steps nothing.
    app.simRunning = true;
    const double time = app.sim.time;
    EXPECT_EQ(simulateFrame(app), 0);
    EXPECT_FALSE(app.simRunning);
    EXPECT_EQ(app.sim.time, time);
}

// A resistor whose linearisation never settles, as a model in trouble would.
class NeverSettles : public Element {
public:
    NeverSettles() { kind = KindResistor; }
    void draw(Gfx&, const DrawContext&) const override {}
    bool isNonlinear() const override { return true; }
    void stampNewton(Sim& sim) override {
        sim.stampConductance(nodes[0], nodes[1], 1e-3);
        sim.converged = false;
    }
};

TEST_F(Frame, StepsThatDoNotConvergeRaiseAWarning) {
    test::LanguageScope english(English);
    buildDivider();
    ElementPtr troubled = std::make_unique<NeverSettles>();
    troubled->x1 = 4;
    troubled->x2 = 8;
    app.sim.circuit.add(std::move(troubled));
    app.speed = 0;
    app.simRunning = true;
    platform.clock = 20;
    EXPECT_EQ(simulateFrame(app), 1);
    const StatusLine line = statusBarMessage(app, 20);
    EXPECT_EQ(line.text, nonConvergenceWarning());
    EXPECT_EQ(line.tone, StatusTone::Danger);
    // Only a frame with new trouble renews the warning.
    app.sim.nonConvergedSteps = 0;
    app.sim.circuit.elements.pop_back();
    app.sim.needsRebuild = true;
    platform.clock = 22;
    simulateFrame(app);
    EXPECT_EQ(app.status.time, 20);
}

TEST_F(Frame, DisplayRangesFollowTheCircuit) {
    buildDivider();
    app.displayVoltageRange = 100;
    app.simRunning = true;
    advanceFrame(app);
    // 10 V in the circuit: the range falls from 100 by a quarter of the difference.
    EXPECT_DOUBLE_EQ(app.displayVoltageRange, 77.5);
    EXPECT_NEAR(app.displayCurrentRange, 0.01, 1e-7); // rose at once from 1 mA
}

TEST_F(Frame, EmptyCircuitRangesSettleAtTheirFloors) {
    for (int i = 0; i < 2000; ++i) advanceFrame(app);
    EXPECT_NEAR(app.displayVoltageRange, 1, 1e-6);
    EXPECT_NEAR(app.displayCurrentRange, 1e-6, 1e-9);
}

TEST_F(Frame, TracesOfDeletedElementsAreDropped) {
    const int kept = place(KindResistor, {0, 0}, {4, 0}).id;
    for (const auto& [id, quantity] : {std::pair{kept, 0}, std::pair{kept + 7, 1}, std::pair{kept, 2}})
        addTrace(app.scope, app.sim, id, quantity);
    advanceFrame(app);
    EXPECT_EQ(scopeRequests(app.scope), (std::vector<ScopeRequest>{{kept, 0}, {kept, 2}}));
}

} // namespace
} // namespace kestrovale
