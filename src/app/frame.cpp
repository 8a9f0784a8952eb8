#include "app/frame.h"

#include "app/app_state.h"
#include "app/status_message.h"
#include "app/surfaces/status_bar.h"
#include "app/views/canvas_view.h"
#include "app/views/instruments.h"
#include "app/views/response_window.h"
#include "app/views/waveforms_window.h"
#include "platform/platform.h"
#include "render/canvas.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

int stepsPerFrame(double speed) {
    return std::max(1, int(std::lround(std::pow(10.0, 3.6 * speed))));
}

double smoothRange(double range, double target) {
    if (target > range) return target;
    const double k = range > 3 * target ? 0.25 : 0.03;
    return range + (target - range) * k;
}

StepClock::StepClock(Platform& platform, double budgetSeconds, bool& slow)
    : platform(platform), start(platform.now()), budget(budgetSeconds), slow(slow) {}

bool StepClock::stepDone() {
    ++steps;
    if (!slow && steps % stepsBetweenClockReads != 0) return true;
    const double elapsed = platform.now() - start;
    slow = elapsed > slowStepSeconds * steps;
    return elapsed <= budget;
}

double StepClock::elapsed() const {
    return platform.now() - start;
}

double frameStepBudget(double frameSeconds, double stepSeconds) {
    if (stepSeconds < 0) return stepBudgetSeconds;
    const double rest = frameSeconds - stepSeconds;
    return std::clamp(rest * stepShareOfFrame / (1 - stepShareOfFrame), stepBudgetSeconds,
                      longestStepBudgetSeconds);
}

int simulateFrame(App& app, double budgetSeconds) {
    Sim& sim = app.sim;
    if (!sim.error.empty()) {
        app.simRunning = false;
        return 0;
    }
    const int n = stepsPerFrame(app.speed);
    const int nonConvergedBefore = sim.nonConvergedSteps;
    StepClock clock(*app.platform, budgetSeconds, app.slowSteps);
    int made = 0;
    for (int i = 0; i < n; ++i) {
        if (!sim.step()) {
            app.simRunning = false;
            break;
        }
        ++made;
        sampleScope(app);
        if (!clock.stepDone()) break;
    }
    app.lastStepSeconds = clock.elapsed();
    // The status line holds the warning for as long as steps keep failing to converge.
    if (sim.nonConvergedSteps > nonConvergedBefore) showStatus(app, nonConvergenceWarning(), true);
    return made;
}

namespace {

struct Extremes {
    double largestVoltage = 0, largestCurrent = 0;
};

Extremes circuitExtremes(const ElementList& elements) {
    Extremes found;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // Elements and their voltages lie scattered on the heap: asking ahead hides the waits.
        if (i + 16 < elements.size()) __builtin_prefetch(elements[i + 16].get());
        if (i + 8 < elements.size()) __builtin_prefetch(elements[i + 8]->pinVoltages.data());
        const Element& e = *elements[i];
        for (double v : e.pinVoltages)
            found.largestVoltage = std::max(found.largestVoltage, std::abs(v));
        found.largestCurrent = std::max(found.largestCurrent, std::abs(e.currentValue));
    }
    return found;
}

void smoothDisplayRanges(App& app, const Extremes& toward) {
    app.displayVoltageRange = smoothRange(app.displayVoltageRange, std::max(1.0, toward.largestVoltage));
    app.displayCurrentRange = smoothRange(app.displayCurrentRange, std::max(1e-6, toward.largestCurrent));
}

// Derives the wire currents and the circuit's largest voltage and current from the solution, or
// takes them as last derived when nothing could have changed them: no steps, no solve, no edit.
Extremes deriveFromSolution(App& app, bool solvedAnew) {
    Sim& sim = app.sim;
    App::DerivedFrom& derived = app.derived;
    const std::size_t count = sim.circuit.elements.size();
    if (!solvedAnew && derived.valid && derived.time == sim.time && derived.edits == app.circuitEdits &&
        derived.elements == count)
        return {derived.largestVoltage, derived.largestCurrent};
    sim.refreshReadings();
    const Extremes found = circuitExtremes(sim.circuit.elements);
    derived = {sim.time, app.circuitEdits, count, found.largestVoltage, found.largestCurrent, true};
    return found;
}

} // namespace

void updateDisplayRanges(App& app) {
    smoothDisplayRanges(app, circuitExtremes(app.sim.circuit.elements));
}

namespace {

// Dots out of sight are not drawn, so they wait where they are: a large circuit shows a small part
// of itself, and the layout's extents tell which without a look at the rest.
void animateDotsInSight(App& app, float dt, float gain) {
    const ElementList& elements = app.sim.circuit.elements;
    const std::vector<FloatRect>& extents = app.paintLayout.paintExtents();
    const bool laidOut = extents.size() == elements.size();
    const FloatRect sight = canvasInGrid(app);
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (!laidOut || meets(extents[i], sight)) elements[i]->animateDots(dt, gain);
}

} // namespace

void advanceFrame(App& app) {
    const double now = app.platform->now();
    const double wallSeconds = now - app.lastFrameTime;
    app.lastFrameTime = now;
    refreshTraces(app);
    // While the pointer or a held key carries something, the frames keep the pace of the hand:
    // the steps take their usual budget however long the rest of a frame takes.
    const bool handAtWork = app.editor.dragState != DragState::Idle || app.editor.keyMoveInFlight;
    const double budget = handAtWork ? stepBudgetSeconds : frameStepBudget(wallSeconds, app.lastStepSeconds);
    app.lastStepSeconds = -1;
    if (app.simRunning) simulateFrame(app, budget);
    advanceWaveformComputation(app);
    advanceResponseComputation(app);
    Sim& sim = app.sim;
    // An edited but stopped circuit is still solved for display.
    const bool solvedAnew = app.simRunning || sim.needsRebuild || sim.needsRestamp;
    sim.solvePresent();
    smoothDisplayRanges(app, deriveFromSolution(app, solvedAnew));
    if (app.simRunning && !sim.circuit.elements.empty()) {
        const float dt = float(std::min(0.1, wallSeconds));
        const float gain = float(1 / app.displayCurrentRange);
        animateDotsInSight(app, dt, gain);
    }
}

int simulateFor(App& app, double seconds) {
    Sim& sim = app.sim;
    const int perFrame = stepsPerFrame(app.speed);
    // Half a step of slack: summed time steps fall a hair short of round durations.
    const auto due = [&] { return sim.time < seconds - sim.dt / 2; };
    refreshTraces(app);
    int steps = 0;
    while (due() && sim.error.empty()) {
        for (int i = 0; i < perFrame && due() && sim.step(); ++i) {
            ++steps;
            sampleScope(app);
        }
        updateDisplayRanges(app);
    }
    sim.refreshReadings();
    return steps;
}

} // namespace kestrovale
