// Companions of the capacitor, the inductor and the coupled coils of the transformer.

#include "sim/reactive.h"

#include "sim/sim.h"
#include "sim/sized.h"
#include "sim/small_signal.h"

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
        historyInto = trapezoidalHistory();
    } else {
        const double state = historySign > 0 ? lastVoltage : lastCurrent;
        const double history = state + sim.historyWeight * (state - earlierState);
        historyInto = historySign * (historySign > 0 ? geq * history : history);
    }
    sim.addRhs(nodes[0], historyInto);
    sim.addRhs(nodes[1], -historyInto);
}

void Companion::updateState(Sim& sim) {
    // Only backward differences read it, and a run of them always starts with backward Euler.
    if (sim.integration == Integration::Backward) earlierState = historySign > 0 ? lastVoltage : lastCurrent;
    takeVoltage(pinVoltages[0] - pinVoltages[1]);
}

// The trapezoidal step stamps of stampStep, with the additions to each node in the same order.
void Companion::stampSteps(Sim& sim, Element* const* first, Element* const* last) {
    if (sim.integration != Integration::Trapezoidal) {
        stepRun<Companion>(sim, first, last);
        return;
    }
    double* rhs = sim.rhsTarget;
    KESTROVALE_UNROLL_FOUR
    for (; first != last; ++first) {
        Companion& c = static_cast<Companion&>(**first);
        const double into = c.trapezoidalHistory();
        c.historyInto = into;
        const int a = c.nodes[0], b = c.nodes[1];
        if (a != 0) rhs[a - 1] += into;
        if (b != 0) rhs[b - 1] -= into;
    }
}

// updateState after a trapezoidal part, with the pin voltages handed out on the way.
void Companion::updateStates(Sim& sim, Element* const* first, Element* const* last) {
    if (sim.integration != Integration::Trapezoidal) {
        updateRun<Companion, 2>(sim, first, last);
        return;
    }
    const double* voltage = sim.acceptedNodeVoltages.data();
    KESTROVALE_UNROLL_FOUR
    for (; first != last; ++first) {
        Companion& c = static_cast<Companion&>(**first);
        const double v0 = voltage[c.nodes[0]], v1 = voltage[c.nodes[1]];
        c.pinVoltages[0] = v0;
        c.pinVoltages[1] = v1;
        c.takeVoltage(v0 - v1);
    }
}

Element::Walk Companion::stepWalk() const { return &stampSteps; }
Element::Walk Companion::updateWalk() const { return &updateStates; }

double Capacitor::capacitance() const { return std::max(props[0].value, 1e-18); }

double Capacitor::conductance(double companionStep) const { return capacitance() / companionStep; }

// Open at direct current; jωC for small signals.
void Capacitor::stampOperatingPoint(Sim&) {}

bool Capacitor::stampSmallSignal(SmallSignal& s) const {
    s.stampConductance(nodes[0], nodes[1], capacitance(), Admittance::Capacitive);
    return true;
}

bool Capacitor::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    reading.difference(nodes[0], nodes[1], capacitance(), Admittance::Capacitive);
    return true;
}

double Capacitor::energy() const {
    const double v = voltage();
    return 0.5 * capacitance() * v * v;
}

double Inductor::inductance() const { return std::max(props[0].value, 1e-15); }

double Inductor::conductance(double companionStep) const { return companionStep / inductance(); }

// A tiny resistance at direct current; 1 / (jωL) for small signals.
void Inductor::stampOperatingPoint(Sim& sim) {
    sim.stampConductance(nodes[0], nodes[1], 1 / coilResistanceAtDc);
}

bool Inductor::stampSmallSignal(SmallSignal& s) const {
    s.stampConductance(nodes[0], nodes[1], 1 / inductance(), Admittance::Inductive);
    return true;
}

bool Inductor::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    reading.difference(nodes[0], nodes[1], 1 / inductance(), Admittance::Inductive);
    return true;
}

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

namespace {

struct WindingConductances {
    double g11, g12, g22;
};

// `scale` times the inverse of the inductance matrix [L1 M; M L2].
WindingConductances inverseInductance(const Transformer::Coils& coils, double scale) {
    const auto [l1, l2, k] = coils;
    const double m = k * std::sqrt(l1 * l2);
    const double g = scale / (l1 * l2 - m * m);
    return {g * l2, -g * m, g * l1};
}

// The four transconductances that couple the windings, each through `stamp`.
template <class Stamp> void stampWindings(const Transformer& t, const WindingConductances& g, Stamp stamp) {
    const int p1 = t.nodes[0], p2 = t.nodes[1], s1 = t.nodes[2], s2 = t.nodes[3];
    stamp(p1, p2, p1, p2, g.g11);
    stamp(p1, p2, s1, s2, g.g12);
    stamp(s1, s2, p1, p2, g.g12);
    stamp(s1, s2, s1, s2, g.g22);
}

} // namespace

// The companion of two coupled coils is the companion step (dt/2 for the trapezoidal rule) times
// the inverse of the inductance matrix.
void Transformer::stampStatic(Sim& sim) {
    const WindingConductances g = inverseInductance(coils(), sim.companionStep());
    g11 = g.g11;
    g12 = g.g12;
    g22 = g.g22;
    stampWindings(*this, g, [&](int a, int b, int c, int d, double value) {
        sim.stampTransconductance(a, b, c, d, value);
    });
}

// At direct current each winding is a tiny resistance and passes nothing to the other.
void Transformer::stampOperatingPoint(Sim& sim) {
    sim.stampConductance(nodes[0], nodes[1], 1 / coilResistanceAtDc);
    sim.stampConductance(nodes[2], nodes[3], 1 / coilResistanceAtDc);
}

// For small signals the inverse inductance matrix divided by jω: jωL and jωM turned round.
bool Transformer::stampSmallSignal(SmallSignal& s) const {
    stampWindings(*this, inverseInductance(coils(), 1), [&](int a, int b, int c, int d, double value) {
        s.stampTransconductance(a, b, c, d, value, Admittance::Inductive);
    });
    return true;
}

// The primary current, as current() reads it.
bool Transformer::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    const WindingConductances g = inverseInductance(coils(), 1);
    reading.difference(nodes[0], nodes[1], g.g11, Admittance::Inductive);
    reading.difference(nodes[2], nodes[3], g.g12, Admittance::Inductive);
    return true;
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
