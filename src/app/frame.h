#pragma once
// One frame of the main loop without the painting: simulate within the time budget, rebuild an
// edited circuit, derive wire currents, smooth the display ranges and move the current dots.

namespace kestrovale {

struct App;
class Platform;

// A frame stops stepping once this much wall time has passed, or more when the rest of a frame
// takes long (see frameStepBudget), up to the longest budget.
constexpr double stepBudgetSeconds = 0.028;
constexpr double longestStepBudgetSeconds = 0.1;
// The share of a frame its steps get at least, when they fill their budget.
constexpr double stepShareOfFrame = 0.8;
constexpr int stepsBetweenClockReads = 8;
constexpr double slowStepSeconds = 0.001;

// Keeps steps of unknown cost (simulation steps, the frequencies of a sweep) within a budget of
// wall time. Reading the clock costs about as much as a small circuit's step, so it is read every
// stepsBetweenClockReads steps, and after every step once steps take longer than slowStepSeconds
// each: heavy work then ends within a step of its budget. `slow` carries what the readings found
// over to the next budget of the same work.
class StepClock {
  public:
    StepClock(Platform& platform, double budgetSeconds, bool& slow);
    // Called after each step: false once the budget is spent.
    bool stepDone();
    // The wall time since the clock was started.
    double elapsed() const;

  private:
    Platform& platform;
    double start;
    double budget;
    bool& slow;
    int steps = 0;
};

// A running simulation gets at least this long per frame.
constexpr double runningFramePeriod = 0.015;
// A minimised window sleeps this long instead of painting.
constexpr double minimisedFramePause = 0.030;

// max(1, round(10^(3.6 × speed))): 1 at speed 0, 95 at 0.55, 3981 at 1.
int stepsPerFrame(double speed);

// The next value of a display range: a rise is taken at once, a fall by a quarter of the
// difference while far above the target, else by 3 %.
double smoothRange(double range, double target);

// The step budget of a frame after one that took `frameSeconds` in all, `stepSeconds` of them
// stepping (below 0 when it did not run): the rest of a frame (painting, input) gets at most
// 1 − stepShareOfFrame of it. A large circuit then shows fewer frames a second rather than let
// painting it take the time of its steps.
double frameStepBudget(double frameSeconds, double stepSeconds);

// Runs the steps of one frame while the simulation runs, within `budgetSeconds` of wall time,
// sampling the oscilloscope after each; returns how many succeeded.
int simulateFrame(App& app, double budgetSeconds = stepBudgetSeconds);

void updateDisplayRanges(App& app);

// Simulates until `seconds` of simulated time have passed, in the batches of running frames
// but without their wall-clock budget, sampling the oscilloscope, then derives the wire
// currents; stops at an error.
// Returns the number of steps taken.
int simulateFor(App& app, double seconds);

// Everything a frame does before it paints, a slice of a waveforms or frequency response
// computation included.
void advanceFrame(App& app);

} // namespace kestrovale
