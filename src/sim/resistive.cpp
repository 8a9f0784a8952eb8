// Stamps, state and user actions of the conductance models.

#include "sim/resistive.h"

#include "sim/sim.h"
#include "sim/small_signal.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

namespace {

// A floor for resistor and fuse values, so that 1 / resistance stays finite. A property of zero or
// below becomes a 1 MS conductance.
constexpr double smallestResistance = 1e-6;
// Each side of a pot is floored at 0.01 Ω, so a wiper parked at an end still gives a finite
// conductance. For example, 10 kΩ at position 0 gives an A side of 0.01 Ω, which is 100 S.
constexpr double smallestPotSide = 0.01;
constexpr double fuseHeatLimit = 0.05; // s of overload at twice the rating ≈ 16.7 ms
// One wheel notch moves the wiper by 2 % of its travel, so 50 notches cover the full range.
constexpr double potWheelStep = 0.02;

// Positive when pin 0 is above pin 1 in the last accepted solution. This sign makes currentValue
// positive for current flowing from pin 0 to pin 1.
double twoPinVoltage(const Element& e) { return e.pinVoltages[0] - e.pinVoltages[1]; }

// A contact is either 1 mΩ or nothing at all: an open one leaves its pins to the floating-node
// conductance.
void stampContact(Sim& sim, int a, int b, bool closed) {
    if (closed) sim.stampConductance(a, b, closedContactConductance);
}

// A conductance g from pin a to pin b for small signals: its stamp, and its current g·(Va − Vb).
bool stampSmallConductance(SmallSignal& s, const Element& e, int a, int b, double g) {
    // A zero conductance adds no entry, so an open contact or a blown fuse stays out of the
    // small-signal matrix. The function always returns true so that Pot can chain two calls with
    // &&.
    if (g != 0) s.stampConductance(e.nodes[a], e.nodes[b], g);
    return true;
}

bool readSmallConductance(SmallSignalReading& reading, const Element& e, int a, int b, double g) {
    // This is recorded even when g is zero, so an open contact reads exactly zero current.
    reading.difference(e.nodes[a], e.nodes[b], g);
    return true;
}

// The small-signal twin of stampContact: 1000 S when closed, nothing when open.
double contactConductance(bool closed) {
    return closed ? closedContactConductance : 0;
}

// The current is V / 1 mΩ when closed, so 2 mV across a closed contact reads as 2 A.
double currentThroughContact(double voltage, bool closed) { return closed ? voltage / closedContactResistance : 0; }

void toggle(Property& choice, Sim& sim) {
    // The property is treated as a boolean with a 0.5 threshold and is stored back as exactly 1 or
    // 0. The restamp is needed because the contact lives in the static matrix.
    choice.value = choice.value <= 0.5 ? 1 : 0;
    sim.needsRestamp = true;
}

} // namespace

double Resistor::resistance() const { return std::max(props[0].value, smallestResistance); }

void Resistor::stampStatic(Sim& sim) {
    // This is cached for updateState, which reads it with no division. It is valid only after this
    // stamp has run for the current value.
    conductance = 1 / resistance();
    sim.stampConductance(nodes[0], nodes[1], conductance);
}

void Resistor::updateState(Sim&) { currentValue = twoPinVoltage(*this) * conductance; }

bool Resistor::stampSmallSignal(SmallSignal& s) const {
    return stampSmallConductance(s, *this, 0, 1, 1 / resistance());
}

bool Resistor::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    return readSmallConductance(reading, *this, 0, 1, 1 / resistance());
}

Element::Walk Resistor::updateWalk() const { return &updateRun<Resistor, 2>; }

// Clamped so that a stored position outside 0 to 1 cannot give a side a negative share of the
// resistance.
double Pot::position() const { return std::clamp(props[1].value, 0.0, 1.0); }

// The total is split by position. For example, 10 kΩ at 0.25 gives 2.5 kΩ on the A side and 7.5 kΩ
// on the B side.
double Pot::resistanceA() const { return std::max(position() * props[0].value, smallestPotSide); }

double Pot::resistanceB() const { return std::max((1 - position()) * props[0].value, smallestPotSide); }

void Pot::stampStatic(Sim& sim) {
    // Two conductances in series through the wiper node nodes[2].
    sim.stampConductance(nodes[0], nodes[2], 1 / resistanceA());
    sim.stampConductance(nodes[2], nodes[1], 1 / resistanceB());
}

bool Pot::stampSmallSignal(SmallSignal& s) const {
    return stampSmallConductance(s, *this, 0, 2, 1 / resistanceA()) &&
           stampSmallConductance(s, *this, 2, 1, 1 / resistanceB());
}

// The A side's current and the wiper's voltage, as current() and voltage() read them.
bool Pot::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    // Only the A side is read, since it stands for the whole pot's current.
    return readSmallConductance(reading, *this, 0, 2, 1 / resistanceA());
}

void Pot::resetState() {
    Element::resetState();
    wiperCurrentA = wiperCurrentB = 0;
}

void Pot::updateState(Sim&) {
    wiperCurrentA = (pinVoltages[0] - pinVoltages[2]) / resistanceA();
    wiperCurrentB = (pinVoltages[2] - pinVoltages[1]) / resistanceB();
    currentValue = wiperCurrentA;
}

double Pot::pinCurrent(int pin) const {
    // Current into pin 0 is the A-side current, current into pin 1 is minus the B-side current,
    // and the wiper takes the difference, so the three always sum to zero. For example, A = 1 mA
    // and B = 0.6 mA give −0.4 mA at the wiper.
    switch (pin) {
    case 0: return wiperCurrentA;
    case 1: return -wiperCurrentB;
    default: return wiperCurrentB - wiperCurrentA;
    }
}

bool Pot::onWheel(int direction) {
    // The sign of direction picks the way the wiper moves, and the result is clamped so repeated
    // notches stop at either end.
    props[1].value = std::clamp(position() + potWheelStep * direction, 0.0, 1.0);
    return true;
}

double Lamp::resistance() const {
    const double ratedVoltage = std::max(std::fabs(props[0].value), 0.001);
    // The hot resistance is V² / P, so a 12 V, 6 W lamp is 24 Ω. The voltage magnitude is floored
    // at 1 mV and the power at 1 µW.
    return ratedVoltage * ratedVoltage / std::max(props[1].value, 1e-6);
}

void Lamp::stampStatic(Sim& sim) { sim.stampConductance(nodes[0], nodes[1], 1 / resistance()); }

// This recomputes the resistance from the properties instead of caching it as Resistor does.
void Lamp::updateState(Sim&) { currentValue = twoPinVoltage(*this) / resistance(); }

bool Lamp::stampSmallSignal(SmallSignal& s) const {
    return stampSmallConductance(s, *this, 0, 1, 1 / resistance());
}

bool Lamp::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    return readSmallConductance(reading, *this, 0, 1, 1 / resistance());
}

void Switch::stampStatic(Sim& sim) { stampContact(sim, nodes[0], nodes[1], isOn()); }

void Switch::updateState(Sim&) { currentValue = currentThroughContact(twoPinVoltage(*this), isOn()); }

void Switch::onClick(Sim& sim) { toggle(props[0], sim); }

bool Switch::stampSmallSignal(SmallSignal& s) const {
    return stampSmallConductance(s, *this, 0, 1, contactConductance(isOn()));
}

bool Switch::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    return readSmallConductance(reading, *this, 0, 1, contactConductance(isOn()));
}

void PushButton::stampStatic(Sim& sim) { stampContact(sim, nodes[0], nodes[1], isClosed()); }

void PushButton::updateState(Sim&) { currentValue = currentThroughContact(twoPinVoltage(*this), isClosed()); }

void PushButton::onClick(Sim& sim) {
    pressed = true;
    sim.needsRestamp = true;
}

void PushButton::onRelease(Sim& sim) {
    pressed = false;
    sim.needsRestamp = true;
}

bool PushButton::stampSmallSignal(SmallSignal& s) const {
    return stampSmallConductance(s, *this, 0, 1, contactConductance(isClosed()));
}

bool PushButton::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    return readSmallConductance(reading, *this, 0, 1, contactConductance(isClosed()));
}

// Exactly one throw is always connected: common pin 0 to pin 1 or pin 2.
void SPDT::stampStatic(Sim& sim) { stampContact(sim, nodes[0], nodes[selectedPin()], true); }

void SPDT::resetState() {
    Element::resetState();
    contactCurrent = 0;
}

void SPDT::updateState(Sim&) {
    contactCurrent = currentThroughContact(pinVoltages[0] - pinVoltages[selectedPin()], true);
    currentValue = contactCurrent;
}

void SPDT::onClick(Sim& sim) { toggle(props[0], sim); }

bool SPDT::stampSmallSignal(SmallSignal& s) const {
    return stampSmallConductance(s, *this, 0, selectedPin(), closedContactConductance);
}

bool SPDT::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    return readSmallConductance(reading, *this, 0, selectedPin(), closedContactConductance);
}

double SPDT::pinCurrent(int pin) const {
    if (pin == 0) return contactCurrent;
    // The unselected throw carries no current.
    return pin == selectedPin() ? -contactCurrent : 0;
}

// The fuse's resistance is props[1], while props[0] is its current rating used in updateState.
double Fuse::resistance() const { return std::max(props[1].value, smallestResistance); }

void Fuse::resetState() {
    Element::resetState();
    blown = false;
    heat = 0;
}

void Fuse::stampStatic(Sim& sim) {
    if (!blown) sim.stampConductance(nodes[0], nodes[1], 1 / resistance());
}

bool Fuse::stampSmallSignal(SmallSignal& s) const {
    return stampSmallConductance(s, *this, 0, 1, blown ? 0 : 1 / resistance());
}

bool Fuse::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    return readSmallConductance(reading, *this, 0, 1, blown ? 0 : 1 / resistance());
}

// Heat grows with the square of the overload and drains at 1 s per second below the rating;
// only a converged solution counts.
void Fuse::updateState(Sim& sim) {
    // A blown fuse is open, so it reads zero and stops heating.
    if (blown) {
        currentValue = 0;
        return;
    }
    currentValue = twoPinVoltage(*this) / resistance();
    // Heat accrues only from converged solutions, so Newton iterates that fail to settle never
    // push the fuse towards blowing.
    if (!sim.converged) return;
    // The overload is squared below, so current in either direction heats the fuse equally.
    const double overload = currentValue / std::max(props[0].value, 1e-9);
    // Heat drains below the rating and is floored at zero. At 1.5 times the rating it rises by
    // 1.25 per second and reaches the limit after 40 ms.
    heat = std::max(heat + (overload * overload - 1) * sim.stepLength, 0.0);
    if (heat > fuseHeatLimit) {
        blown = true;
        // Forces a restamp, so the next static matrix leaves the fuse out.
        sim.needsRestamp = true;
    }
}

void Fuse::onClick(Sim& sim) {
    // A click only re-arms a fuse that has blown, and it clears the accumulated heat too.
    if (!blown) return;
    blown = false;
    heat = 0;
    sim.needsRestamp = true;
}

} // namespace kestrovale
