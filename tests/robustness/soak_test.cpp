// Random circuits anywhere on the grid, many steps each: nothing may crash (simulating or
// drawing), a successful step leaves finite pin voltages, a failure says one of the simulator's
// two messages, and an edit lets the simulation run again.
//
// KESTROVALE_SOAK_CIRCUITS sets how many circuits (default 1500). Every run takes a new seed and
// prints it; circuit c of a run is made from seed + c. KESTROVALE_SOAK_SEED=S repeats the run of
// seed S, and with KESTROVALE_SOAK_CIRCUITS=1 it makes just the circuit of seed S, as a failure
// names it.

#include "render/canvas.h"
#include "render/draw_context.h"
#include "render/labels.h"
#include "render/recording_gfx.h"
#include "robustness/random_circuit.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

namespace kestrovale {
namespace {

int soakCircuitCount() {
    const char* text = std::getenv("KESTROVALE_SOAK_CIRCUITS");
    return text ? std::max(1, std::atoi(text)) : 1500;
}

unsigned soakSeed() {
    if (const char* text = std::getenv("KESTROVALE_SOAK_SEED"))
        return unsigned(std::strtoul(text, nullptr, 10));
    return std::random_device{}();
}

bool isSimulatorMessage(const std::string& error) {
    return error == singularMatrixMessage || error == infiniteValueMessage;
}

// Clicks, releases and the wheel on a random element, as a user would while it runs.
void pokeAnElement(Sim& sim, test::RandomCircuits& random) {
    Element& e = *sim.circuit.elements[random.pick(0, int(sim.circuit.elements.size()) - 1)];
    if (e.isClickable()) e.onClick(sim);
    e.onRelease(sim);
    if (e.onWheel(random.chance(0.5) ? 1 : -1)) sim.needsRestamp = true;
}

// An edit: one element is removed or gets a sane value again.
void editAfterFailure(Sim& sim, test::RandomCircuits& random) {
    ElementList& elements = sim.circuit.elements;
    const int index = random.pick(0, int(elements.size()) - 1);
    elements.erase(elements.begin() + index);
    sim.needsRebuild = true;
}

// Paints the circuit as the canvas does, every symbol with its labels and dots, so that
// absurd parameters, states and places reach the drawing code too: mostly through a window
// looking at one of the elements, now and then with no window at all.
void paint(const Sim& sim, bool ansi, test::RandomCircuits& random) {
    DrawContext context;
    context.showValues = true;
    context.currentDots = true;
    context.voltageColours = true;
    context.ansiSymbols = ansi;
    PaintLayout layout;
    layout.update(sim.circuit.elements, {.showValues = true});
    RecordingGfx gfx;
    if (!random.chance(0.1) && !sim.circuit.elements.empty()) {
        const Element& seen = *sim.circuit.elements[random.pick(0, int(sim.circuit.elements.size()) - 1)];
        gfx.scale = float(random.pick(5, 120));
        gfx.originX = 720 - float(seen.x1) * gfx.scale;
        gfx.originY = 450 - float(seen.y1) * gfx.scale;
        gfx.surfaceArea = FloatRect{0, 0, 1440, 900};
    }
    drawCircuit(gfx, sim, context, &layout);
    const FloatRect bounds = circuitBounds(sim.circuit.elements, true);
    EXPECT_LE(bounds.left, bounds.right);
}

void checkStep(Sim& sim, bool ok, int step) {
    if (ok) {
        for (const ElementPtr& e : sim.circuit.elements)
            for (double v : e->pinVoltages) ASSERT_TRUE(std::isfinite(v)) << "step " << step;
    } else {
        ASSERT_TRUE(isSimulatorMessage(sim.error)) << sim.error;
    }
}

struct SoakCount {
    long long steps = 0;
    long long failedSteps = 0;
};

// One circuit, made and run from its own seed.
void soakOneCircuit(unsigned seed, SoakCount& count) {
    test::RandomCircuits random(seed, true, true);
    Sim sim;
    sim.circuit = random.make(int(seed % unsigned(kindCount)));
    sim.dt = random.chance(0.2) ? random.strangeValue(1e-5) : 1e-5;
    if (!(sim.dt > 0) || !std::isfinite(sim.dt)) sim.dt = 1e-5; // files clamp the step
    sim.realMeasurement = random.chance(0.5);
    for (int step = 0; step < 200; ++step) {
        if (step % 50 == 25) pokeAnElement(sim, random);
        const bool ok = sim.step();
        ++count.steps;
        checkStep(sim, ok, step);
        if (!ok) {
            ++count.failedSteps;
            EXPECT_FALSE(sim.step()) << "a failed simulation runs on without an edit";
            editAfterFailure(sim, random);
            sim.build();
            EXPECT_TRUE(sim.error.empty());
            if (sim.circuit.elements.empty()) break;
        }
        sim.refreshReadings();
        for (const ElementPtr& e : sim.circuit.elements) e->animateDots(0.016f, 1);
        if (step % 100 == 0) paint(sim, seed % 2 == 1, random);
    }
}

TEST(Soak, RandomCircuitsNeverCrashAndAlwaysReport) {
    const unsigned seed = soakSeed();
    const int circuits = soakCircuitCount();
    std::cout << "Soak seed " << seed << ": KESTROVALE_SOAK_SEED=" << seed << " repeats this run\n"
              << std::flush;
    SoakCount count;
    int c = 0;
    for (; c < circuits && !::testing::Test::HasFailure(); ++c) {
        const unsigned circuitSeed = seed + unsigned(c);
        SCOPED_TRACE("circuit " + std::to_string(c) + ", made again by KESTROVALE_SOAK_SEED=" +
                     std::to_string(circuitSeed) + " KESTROVALE_SOAK_CIRCUITS=1");
        soakOneCircuit(circuitSeed, count);
    }
    std::cout << "Soak: " << c << " circuits, " << count.steps << " steps, " << count.failedSteps
              << " of them failed with the simulator's message\n";
    // The extremes are meant to break some runs; a soak that never fails tests too little.
    if (circuits >= 500) {
        EXPECT_GT(count.failedSteps, circuits / 50);
    }
}

} // namespace
} // namespace kestrovale
