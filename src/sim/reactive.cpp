// Companions of the capacitor, the inductor and the coupled coils of the transformer.

#include "sim/reactive.h"

#include "sim/sim.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

void Companion::resetState() {
    Element::resetState();
    lastVoltage = 0;
    lastCurrent = 0;
    earlierState = 0;
}

void Companion::stampStatic(Sim& sim) {
    geq = conductance(sim.companionStep());
    sim.stampConductance(nodes[0], nodes[1], geq);
}

// The trapezoidal history carries both the voltage and the current of the last part; backward
// differences keep only the state (a capacitor's voltage, an inductor's current), so a current
// spike of the last part is not carried on.
void Companion::stampStep(Sim& sim) {
    if (sim.integration == Integration::Trapezoidal) {
        ieq = geq * lastVoltage + lastCurrent;
    } else {
        const double state = historySign > 0 ? lastVoltage : lastCurrent;
        const double history = state + sim.historyWeight * (state - earlierState);
        ieq = historySign > 0 ? geq * history : history;
    }
    sim.addRhs(nodes[0], historySign * ieq);
    sim.addRhs(nodes[1], -historySign * ieq);
}

void Companion::updateState(Sim& sim) {
    // Only backward differences read it, and a run of them always starts with backward Euler.
    if (sim.integration == Integration::Backward) earlierState = historySign > 0 ? lastVoltage : lastCurrent;
    lastVoltage = pinVoltages[0] - pinVoltages[1];
    lastCurrent = geq * lastVoltage - historySign * ieq;
    currentValue = lastCurrent;
}

Element::Walk Companion::stepWalk() const { return &stepRun<Companion>; }
Element::Walk Companion::updateWalk() const { return &updateRun<Companion, 2>; }

double Capacitor::capacitance() const { return std::max(props[0].value, 1e-18); }

double Capacitor::conductance(double companionStep) const { return capacitance() / companionStep; }

double Capacitor::energy() const {
    const double v = voltage();
    return 0.5 * capacitance() * v * v;
}

double Inductor::inductance() const { return std::max(props[0].value, 1e-15); }

double Inductor::conductance(double companionStep) const { return companionStep / inductance(); }

double Inductor::energy() const { return 0.5 * inductance() * currentValue * currentValue; }

void Transformer::resetState() {
    Element::resetState();
    i1 = i2 = 0;
    u1 = u2 = 0;
    earlierI1 = earlierI2 = 0;
}

// k stays below 1 so that the inductance matrix keeps an inverse.
Transformer::Coils Transformer::coils() const {
    const double l1 = std::max(props[0].value, 1e-9);
    const double ratio = std::max(props[1].value, 1e-6);
    return {l1, l1 * ratio * ratio, std::clamp(props[2].value, 0.0, 0.99999)};
}

// The companion of two coupled coils is the companion step (dt/2 for the trapezoidal rule) times
// the inverse of the inductance matrix [L1 M; M L2].
void Transformer::stampStatic(Sim& sim) {
    const auto [l1, l2, k] = coils();
    const double m = k * std::sqrt(l1 * l2);
    const double g = sim.companionStep() / (l1 * l2 - m * m);
    g11 = g * l2;
    g22 = g * l1;
    g12 = -g * m;
    const int p1 = nodes[0], p2 = nodes[1], s1 = nodes[2], s2 = nodes[3];
    sim.stampTransconductance(p1, p2, p1, p2, g11);
    sim.stampTransconductance(p1, p2, s1, s2, g12);
    sim.stampTransconductance(s1, s2, p1, p2, g12);
    sim.stampTransconductance(s1, s2, s1, s2, g22);
}

void Transformer::stampStep(Sim& sim) {
    if (sim.integration == Integration::Trapezoidal) {
        h1 = g11 * u1 + g12 * u2 + i1;
        h2 = g12 * u1 + g22 * u2 + i2;
    } else {
        h1 = i1 + sim.historyWeight * (i1 - earlierI1);
        h2 = i2 + sim.historyWeight * (i2 - earlierI2);
    }
    sim.addRhs(nodes[0], -h1);
    sim.addRhs(nodes[1], h1);
    sim.addRhs(nodes[2], -h2);
    sim.addRhs(nodes[3], h2);
}

void Transformer::updateState(Sim& sim) {
    if (sim.integration == Integration::Backward) { // see Companion::updateState
        earlierI1 = i1;
        earlierI2 = i2;
    }
    u1 = pinVoltages[0] - pinVoltages[1];
    u2 = pinVoltages[2] - pinVoltages[3];
    i1 = g11 * u1 + g12 * u2 + h1;
    i2 = g22 * u2 + g12 * u1 + h2;
    currentValue = i1;
}

double Transformer::pinCurrent(int pin) const {
    switch (pin) {
    case 0: return i1;
    case 1: return -i1;
    case 2: return i2;
    default: return -i2;
    }
}

} // namespace kestrovale
