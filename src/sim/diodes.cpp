#include "sim/diodes.h"

#include "sim/sim.h"
#include "sim/small_signal.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

namespace {

// Exponents are capped so that a wild Newton iterate cannot overflow, and from below so that a
// junction far in reverse does not take the slow path of an exponential that underflows: e^-300
// is nothing beside any current or conductance the model adds to it.
constexpr double exponentCap = 300;
constexpr double minimumConductance = 1e-12;
constexpr double ledNvt = 0.05173; // emission coefficient 2

double criticalVoltage(double nvt, double is) { return nvt * std::log(nvt / (std::sqrt(2.0) * is)); }

// The critical voltage of the overdrive beyond breakdown, about 0.0335 V.
const double breakdownCrit = criticalVoltage(thermalVoltage, breakdownCurrent);

} // namespace

void Diode::computeModel() {
    is = std::max(1e-30, props[0].value);
    nvt = std::max(0.1, props[1].value) * thermalVoltage;
    vz = 0;
}

void LED::computeModel() {
    const double vf = std::clamp(props[1].value, 0.3, 10.0);
    const double imax = std::max(1e-6, props[2].value);
    nvt = ledNvt;
    is = imax / (std::exp(vf / ledNvt) - 1);
    vz = 0;
}

void Zener::computeModel() {
    is = 1e-14;
    nvt = thermalVoltage;
    vz = std::max(1.0, props[0].value);
}

void Diode::applyProperties() {
    computeModel();
    inverseNvt = 1 / nvt;
    vcrit = criticalVoltage(nvt, is);
}

void Diode::resetState() {
    Element::resetState();
    vPrev = 0;
    evaluated = false;
}

Diode::Operating Diode::junctionAt(double v) const {
    const double e = std::exp(std::clamp(v * inverseNvt, -exponentCap, exponentCap));
    double current = is * (e - 1);
    double conductance = is * e * inverseNvt;
    if (vz > 0) {
        const double b = breakdownCurrent * std::exp(std::clamp(-(vz + v) / thermalVoltage, -exponentCap, exponentCap));
        current -= b;
        conductance += b / thermalVoltage;
    }
    return {current, conductance + minimumConductance};
}

LimitedVoltage Diode::limitedBreakdown(double v) const {
    const LimitedVoltage w = limitJunctionVoltage(-(vz + v), -(vz + vPrev), thermalVoltage, breakdownCrit);
    return {-w.v - vz, w.limited};
}

bool Diode::tangentPredicts(double v) const {
    return currentsAgree(linearised.current + linearised.conductance * (v - vPrev), linearised.current);
}

bool Diode::tangentHolds(double v) const {
    return evaluated && voltagesAgree(v, vPrev) && tangentPredicts(v);
}

bool Diode::repeatsAt(LimitedVoltage limited) const {
    return !limited.limited && tangentHolds(limited.v);
}

bool Diode::repeatsNewtonStamp(const Sim& sim) const {
    return !isBurnt() && repeatsAt(limitedJunction(sim.nodeVoltage(nodes[0]) - sim.nodeVoltage(nodes[1])));
}

// A junction that has not moved beyond Newton's tolerance since its last evaluation stamps that
// tangent again (SPICE's bypass): no exponential, and the same matrix as before.
void Diode::stampNewton(Sim& sim) {
    if (isBurnt()) return;
    const LimitedVoltage limited = limitedJunction(sim.nodeVoltage(nodes[0]) - sim.nodeVoltage(nodes[1]));
    if (limited.limited) sim.converged = false;
    if (repeatsAt(limited)) {
        ++sim.repeatedStamps;
    } else {
        vPrev = limited.v;
        linearised = junctionAt(vPrev);
        evaluated = true;
    }
    const double v = vPrev;
    sim.stampConductance(nodes[0], nodes[1], linearised.conductance);
    const double ieq = linearised.current - linearised.conductance * v;
    sim.addRhs(nodes[0], -ieq);
    sim.addRhs(nodes[1], ieq);
}

// The current the solution drives through the tangent must be the current the tangent was
// drawn from: a voltage test alone lets an iterate far up the exponential pass.
bool Diode::acceptsSolution(const Sim& sim) const {
    if (isBurnt()) return true;
    return tangentPredicts(sim.nodeVoltage(nodes[0]) - sim.nodeVoltage(nodes[1]));
}

// For small signals the junction is its tangent's conductance at the operating point; a burnt
// LED is open.
bool Diode::stampSmallSignal(SmallSignal& s) const {
    if (!isBurnt()) s.stampConductance(nodes[0], nodes[1], smallSignalConductance(s));
    return true;
}

bool Diode::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const {
    if (!isBurnt()) reading.difference(nodes[0], nodes[1], smallSignalConductance(s));
    return true;
}

double Diode::smallSignalConductance(const SmallSignal& s) const {
    return junctionAt(s.nodeVoltage(nodes[0]) - s.nodeVoltage(nodes[1])).conductance;
}

void Diode::seedLimiting(const Sim& sim) {
    vPrev = sim.nodeVoltage(nodes[0]) - sim.nodeVoltage(nodes[1]);
    evaluated = false;
}

// Where the last tangent still holds, the current is the one the solution drove through it, which
// lies within Newton's tolerance of the curve: no exponential. A solution that did not converge
// is taken at the limited voltage, so that it cannot put an absurd current on the exponential (a
// converged one is within the limit anyway).
void Diode::updateState(Sim& sim) {
    const double v = pinVoltages[0] - pinVoltages[1];
    if (isBurnt())
        currentValue = 0;
    else if (sim.converged && tangentHolds(v))
        currentValue = linearised.current + linearised.conductance * (v - vPrev);
    else
        currentValue = junctionAt(sim.converged ? v : limitedJunction(v).v).current;
}

// Diodes and Zener diodes share a walk; their update stays a virtual call, as the LED's differs.
Element::Walk Diode::updateWalk() const { return &updateRun<Diode, 2>; }

void LED::resetState() {
    Diode::resetState();
    burnt = false;
    heat = 0;
}

void LED::updateState(Sim& sim) {
    Diode::updateState(sim);
    const bool canBurn = props[3].value > 0.5;
    if (burnt || !canBurn || !sim.converged) return;
    const double r = currentValue / std::max(1e-9, props[2].value);
    // Overload beyond twice the rating heats the LED; below it the heat drains away; only a
    // converged solution counts.
    heat = std::max(0.0, heat + (r * r - 4) * sim.stepLength);
    if (heat > 0.05) burnt = true;
}

Element::Walk LED::updateWalk() const { return &updateRun<LED, 2>; }

void LED::onClick(Sim& sim) {
    burnt = false;
    heat = 0;
    sim.needsRestamp = true; // the circuit jumps, and a stopped one is solved again
}

double LED::brightness() const { return std::clamp(currentValue / std::max(1e-9, props[2].value), 0.0, 1.5); }

} // namespace kestrovale
