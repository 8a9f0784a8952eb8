// Source values, branch stamps and meter averaging.

#include "sim/sources.h"

#include "model/si_number.h"
#include "model/translation.h"
#include "sim/sim.h"
#include "sim/small_signal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kestrovale {

namespace {

constexpr int squareWave = 1, sawtoothWave = 3;

// A resistance r in series with the source of a branch: its equation becomes
// V(plus) - V(minus) - r I = value. For the simulator and for small signals alike.
template <class System> void stampSeriesResistance(System& sim, int branch, double r) {
    if (r != 0) {
        const int k = sim.branchUnknown(branch);
        sim.addMatrix(k, k, -r);
    }
}

// The internal resistance of a real instrument or battery; ideal (0) unless the setting is on.
template <class System> double internalResistance(const System& sim, double parameter) {
    return sim.realMeasurement && parameter > 0 ? parameter : 0;
}

double waveOf(const Element& source) { return std::trunc(source.props[0].value); }

// Periods since t = 0, the phase included.
double cyclesAt(const Element& source, double t) { return t * source.props[2].value + source.props[4].value / 360; }

} // namespace

void Rail::stampStatic(Sim& sim) { sim.stampVoltageSource(nodes[0], 0, branch); }

void Rail::stampStep(Sim& sim) { sim.addRhs(sim.branchUnknown(branch), props[0].value); }

void Rail::updateState(Sim& sim) { currentValue = sim.branchCurrent(branch); }

// Every source is its small signal: the input's 1, 0 for all others.
bool Rail::stampSmallSignal(SmallSignal& s) const {
    s.stampVoltageSource(nodes[0], 0, branch);
    s.addRhs(s.branchUnknown(branch), s.drive(*this));
    return true;
}

bool Rail::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    reading.branch(branch, 1);
    return true;
}

void VoltageSource::stampStatic(Sim& sim) { sim.stampVoltageSource(nodes[1], nodes[0], branch); }

// Sources take the value of the end of the part being computed.
void VoltageSource::stampStep(Sim& sim) { sim.addRhs(sim.branchUnknown(branch), sourceValue(sim.time + sim.stepLength)); }

void VoltageSource::updateState(Sim& sim) { currentValue = -sim.branchCurrent(branch); }

Element::Walk VoltageSource::updateWalk() const { return &updateRun<VoltageSource, 2>; }

bool VoltageSource::stampSmallSignal(SmallSignal& s) const {
    s.stampVoltageSource(nodes[1], nodes[0], branch);
    s.addRhs(s.branchUnknown(branch), s.drive(*this));
    return true;
}

bool VoltageSource::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    reading.branch(branch, -1);
    return true;
}

void DCSource::stampStatic(Sim& sim) {
    VoltageSource::stampStatic(sim);
    if (isBattery()) stampSeriesResistance(sim, branch, internalResistance(sim, props[1].value));
}

bool DCSource::stampSmallSignal(SmallSignal& s) const {
    VoltageSource::stampSmallSignal(s);
    if (isBattery()) stampSeriesResistance(s, branch, internalResistance(s, props[1].value));
    return true;
}

double ACSource::sourceValue(double t) const {
    const double wave = waveOf(*this);
    const double amplitude = props[1].value;
    const double cycles = cyclesAt(*this, t);
    const double f = cycles - std::floor(cycles); // fraction of the period
    double value;
    if (wave == squareWave)
        value = f < std::clamp(props[5].value, 0.0, 100.0) / 100 ? amplitude : -amplitude;
    else if (wave == 2)
        value = amplitude * (f < 0.5 ? 4 * f - 1 : 3 - 4 * f);
    else if (wave == sawtoothWave)
        value = amplitude * (2 * f - 1);
    else
        value = amplitude * std::sin(2 * std::numbers::pi * f);
    return value + props[3].value;
}

void ACSource::stampStatic(Sim& sim) {
    VoltageSource::stampStatic(sim);
    jumps = hasEdges();
}

void ACSource::stampStep(Sim& sim) {
    const double end = sim.time + sim.stepLength;
    sim.addRhs(sim.branchUnknown(branch), sourceValue(jumps ? end - sim.edgeTolerance() : end));
}

void ACSource::stampOperatingPoint(Sim& sim) {
    VoltageSource::stampStatic(sim);
    sim.addRhs(sim.branchUnknown(branch), props[3].value);
}

bool ACSource::hasEdges() const {
    const double wave = waveOf(*this), duty = std::clamp(props[5].value, 0.0, 100.0) / 100;
    if (wave == squareWave) return duty > 0 && duty < 1 && props[2].value > 0;
    return wave == sawtoothWave && props[2].value > 0;
}

// A new period starts where the sawtooth falls back and the square wave rises; the square wave
// also falls where the period's fraction reaches the duty cycle.
double ACSource::firstEdgeAfter(double t) const {
    if (!hasEdges()) return std::numeric_limits<double>::infinity();
    const double wave = waveOf(*this), frequency = props[2].value;
    const double duty = std::clamp(props[5].value, 0.0, 100.0) / 100;
    const double cycles = cyclesAt(*this, t), period = std::floor(cycles);
    const bool beforeFall = wave == squareWave && cycles - period < duty;
    return (period + (beforeFall ? duty : 1) - props[4].value / 360) / frequency;
}

// The current enters the element at pin 0 and leaves it at pin 1.
void CurrentSource::stampStep(Sim& sim) {
    sim.addRhs(nodes[0], -props[0].value);
    sim.addRhs(nodes[1], props[0].value);
}

void CurrentSource::updateState(Sim&) { currentValue = props[0].value; }

bool CurrentSource::stampSmallSignal(SmallSignal& s) const {
    s.addRhs(nodes[0], -s.drive(*this));
    s.addRhs(nodes[1], s.drive(*this));
    return true;
}

bool CurrentSource::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const {
    reading.constant = s.drive(*this);
    return true;
}

void Meter::resetState() {
    Element::resetState();
    average = meanSquare = instant = 0;
}

// An ammeter is a 0 V source with its internal resistance in series; a voltmeter only its
// internal resistance, when it has one.
template <class System> void Meter::stampInstrument(System& system, double r) const {
    if (isAmmeter()) {
        system.stampVoltageSource(nodes[0], nodes[1], branch);
        stampSeriesResistance(system, branch, r);
    } else if (r > 0) {
        system.stampConductance(nodes[0], nodes[1], 1 / r);
    }
}

void Meter::stampStatic(Sim& sim) {
    resistanceInUse = internalResistance(sim, props[1].value);
    stampInstrument(sim, resistanceInUse);
}

// As in the time domain: ideal, or with the internal resistance of real measurement.
bool Meter::stampSmallSignal(SmallSignal& s) const {
    stampInstrument(s, internalResistance(s, props[1].value));
    return true;
}

// An ammeter's reading; a voltmeter reports no current, as current() does.
bool Meter::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    if (isAmmeter()) reading.branch(branch, 1);
    return true;
}

// Exponential averages over 0.1 s of simulated time; a longer step follows the value itself.
void Meter::updateState(Sim& sim) {
    const double measured = isAmmeter() ? sim.branchCurrent(branch) : pinVoltages[0] - pinVoltages[1];
    if (isAmmeter()) currentValue = measured;
    const double weight = std::min(sim.stepLength / meterTimeConstant, 1.0);
    average += (measured - average) * weight;
    meanSquare += (measured * measured - meanSquare) * weight;
    instant = measured;
}

Element::Walk Meter::updateWalk() const { return &updateRun<Meter, 2>; }

double Meter::power() const {
    if (resistanceInUse <= 0) return 0;
    if (isAmmeter()) return currentValue * currentValue * resistanceInUse;
    const double v = pinVoltages.size() > 1 ? pinVoltages[0] - pinVoltages[1] : 0;
    return v * v / resistanceInUse;
}

int Meter::mode() const {
    const double m = std::trunc(props[0].value);
    return m == 1 || m == 2 ? int(m) : 0;
}

double Meter::meterReading() const {
    switch (mode()) {
    case 1: return std::sqrt(std::max(meanSquare, 0.0));
    case 2: return average;
    default: return instant;
    }
}

std::string Meter::valueLabel() const {
    const std::string reading = formatQuantity(meterReading(), unit(), 3);
    switch (mode()) {
    case 1: return reading + " RMS";
    case 2: return reading + pick(" avg.", " stred.");
    default: return reading;
    }
}

} // namespace kestrovale
