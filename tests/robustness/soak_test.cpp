// Random circuits, many steps each: nothing may crash (simulating or drawing), a successful
// step leaves finite pin voltages, a failure says one of the simulator's two messages, and an
// edit lets the simulation run again. KESTROVALE_SOAK_CIRCUITS sets how many circuits (default 1500).

#include "render/canvas.h"
#include "render/draw_context.h"
#include "render/recording_gfx.h"
#include "robustness/random_circuit.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kestrovale {
namespace {

int soakCircuitCount() {
    const char* text = std::getenv("KESTROVALE_SOAK_CIRCUITS");
    return text ? std::max(1, std::atoi(text)) : 1500;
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
// absurd parameters and states reach the drawing code too.
void paint(const Sim& sim, bool ansi) {
    RecordingGfx gfx;
    DrawContext context;
    context.showValues = true;
    context.currentDots = true;
    context.voltageColours = true;
    context.ansiSymbols = ansi;
    drawCircuit(gfx, sim, context);
    const FloatRect bounds = circuitBounds(sim.circuit.elements, true);
    EXPECT_LE(bounds.left, bounds.right);
}

void checkStep(Sim& sim, bool ok, int circuit, int step) {
    if (ok) {
        for (const ElementPtr& e : sim.circuit.elements)
            for (double v : e->pinVoltages) ASSERT_TRUE(std::isfinite(v)) << "circuit " << circuit << " step " << step;
    } else {
        ASSERT_TRUE(isSimulatorMessage(sim.error)) << "circuit " << circuit << ": " << sim.error;
    }
}

TEST(Soak, RandomCircuitsNeverCrashAndAlwaysReport) {
    test::RandomCircuits random(20261213);
    const int circuits = soakCircuitCount();
    int failures = 0;
    for (int c = 0; c < circuits; ++c) {
        Sim sim;
        sim.circuit = random.make(c % kindCount);
        sim.dt = random.chance(0.2) ? random.strangeValue(1e-5) : 1e-5;
        if (!(sim.dt > 0) || !std::isfinite(sim.dt)) sim.dt = 1e-5; // files clamp the step
        sim.realMeasurement = random.chance(0.5);
        for (int step = 0; step < 200; ++step) {
            if (step % 50 == 25) pokeAnElement(sim, random);
            const bool ok = sim.step();
            checkStep(sim, ok, c, step);
            if (!ok) {
                ++failures;
                ASSERT_FALSE(sim.step()) << "a failed simulation runs on without an edit";
                editAfterFailure(sim, random);
                sim.build();
                ASSERT_TRUE(sim.error.empty());
                if (sim.circuit.elements.empty()) break;
            }
            sim.computeWireCurrents();
            for (const ElementPtr& e : sim.circuit.elements) e->animateDots(0.016f, 1);
            if (step % 100 == 0) paint(sim, c % 2 == 1);
        }
    }
    // The extremes are meant to break some runs; a soak that never fails tests too little.
    EXPECT_GT(failures, circuits / 50);
}

} // namespace
} // namespace kestrovale
