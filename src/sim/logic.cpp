/*
 * Implements the logic elements inside the analogue solution. LogicBase stamps each output as an
 * ideal voltage source on an internal node, joined to the output pin by the 25 Ω conductance.
 * stampStep sets each source to 0 or the logic-1 voltage from `outputs`. updateState reads the
 * input pins against a threshold, records the output currents, and then calls the subclass's
 * evaluate for the end of the step, which writes the new `outputs`. Gate decides from a count of
 * high inputs, FlipFlop keeps q and the previous clock level between calls, and LogicIn follows
 * its property or a clock.
 */
#include "sim/logic.h"

#include "sim/sim.h"
#include "sim/small_signal.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

// ---- LogicBase -------------------------------------------------------------------------

void LogicBase::resetState() {
    // resetLogic has to run before the evaluate below, so that a flip-flop sees q and prevClock
    // cleared. Evaluating with every input low at time 0 gives outputs that match those inputs
    // from the start; a NOR or NAND, for example, starts high.
    Element::resetState();
    std::fill(outputCurrents.begin(), outputCurrents.end(), 0.0);
    resetLogic();
    evaluate(std::vector<bool>(inputCount, false), 0);
}

// Each output is an ideal source on its internal node, 25 Ω away from the pin.
template <class System> void LogicBase::stampOutputs(System& system) const {
    for (int i = 0; i < outputCount; ++i) {
        // Internal nodes follow the pins, and output pins follow the inputs. For a two-input gate,
        // pins 0 and 1 are inputs, pin 2 is the output, and its internal node is nodes[3].
        const int internal = nodes[pinCount() + i], pin = nodes[inputCount + i];
        const int k = system.branchUnknown(branch + i);
        system.addMatrix(internal, k, 1);
        system.addMatrix(k, internal, 1);
        system.stampConductance(internal, pin, logicOutputConductance);
    }
}

void LogicBase::stampStatic(Sim& sim) {
    stampOutputs(sim);
}

bool LogicBase::stampSmallSignal(SmallSignal& s) const {
    stampOutputs(s);
    // Only the first output's branch takes the frequency-response drive; the other sources stay
    // fixed.
    if (outputCount > 0) s.addRhs(s.branchUnknown(branch), s.drive(*this));
    return true;
}

// The current into the first output pin, as current() reads it.
bool LogicBase::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    // Pin minus internal node, times the conductance, has the same sign as outputCurrents[0] in
    // updateState.
    if (outputCount > 0) reading.difference(nodes[inputCount], nodes[pinCount()], logicOutputConductance);
    return true;
}

void LogicBase::stampStep(Sim& sim) {
    for (int i = 0; i < outputCount; ++i)
        sim.addRhs(sim.branchUnknown(branch + i), outputs[i] ? logicHighVoltage() : 0);
}

void LogicBase::updateState(Sim& sim) {
    const double threshold = 0.5 * logicHighVoltage();
    inputLevels.resize(inputCount);
    // The test is strictly greater than: with a logic-1 of 5 V the threshold is 2.5 V, and an
    // input at exactly 2.5 V reads low.
    for (int j = 0; j < inputCount; ++j) inputLevels[j] = pinVoltages[j] > threshold;
    for (int i = 0; i < outputCount; ++i)
        outputCurrents[i] =
            (pinVoltages[inputCount + i] - sim.nodeVoltage(nodes[pinCount() + i])) * logicOutputConductance;
    const auto levels = [this] {
        unsigned bits = 0;
        for (int i = 0; i < outputCount; ++i) bits |= unsigned(outputs[i]) << i;
        return bits;
    };
    if (outputCount > 0) currentValue = outputCurrents[0];
    // The currents above are still updated for display, but without elapsed time no output may
    // change.
    if (sim.stepLength == 0) return; // a stopped circuit shown: no time has passed
    const unsigned before = levels();
    // A clock's edge within the tolerance after the step's end counts as passed.
    evaluate(inputLevels, sim.time + sim.stepLength + sim.edgeTolerance());
    // Output levels are compared as a bit mask taken before and after evaluate.
    if (levels() != before) sim.sourceEdge = true; // an output's source jumps
}

double LogicBase::pinCurrent(int pin) const {
    const int output = pin - inputCount;
    return output >= 0 && output < outputCount ? outputCurrents[output] : 0;
}

// ---- Gate ------------------------------------------------------------------------------

void Gate::evaluate(const std::vector<bool>& inputs, double /*t*/) {
    // NOT has one input, so the test shared with NOR inverts it. XOR is odd parity: three high
    // inputs give 1.
    const int high = int(std::count(inputs.begin(), inputs.end(), true));
    const int n = inputCount;
    bool out = false;
    switch (kind) {
    case KindAND: out = high == n; break;
    case KindNAND: out = high != n; break;
    case KindOR: out = high > 0; break;
    case KindNOR:
    case KindNOT: out = high == 0; break;
    case KindXOR: out = high % 2 == 1; break;
    default: break;
    }
    outputs[0] = out;
}

// ---- FlipFlop --------------------------------------------------------------------------

void FlipFlop::evaluate(const std::vector<bool>& inputs, double /*t*/) {
    const bool clock = inputs[1];
    // Only a rising edge acts, and prevClock is updated on every call, so a clock held high does
    // not act again. For JK, J and K both high toggle; J alone sets q and K alone clears it, since
    // q takes j; neither holds q.
    if (clock && !prevClock) {
        if (!isJK()) {
            q = inputs[0];
        } else {
            const bool j = inputs[0], k = inputs[2];
            if (j && k)
                q = !q;
            else if (j || k)
                q = j;
        }
    }
    prevClock = clock;
    outputs[0] = q;
    outputs[1] = !q;
}

void FlipFlop::resetLogic() {
    q = false;
    prevClock = false;
}

// ---- LogicIn ---------------------------------------------------------------------------

void LogicIn::evaluate(const std::vector<bool>& /*inputs*/, double t) {
    outputs[0] = kind == KindClock ? clockHighAt(t) : props[0].value > 0.5;
}

bool LogicIn::clockHighAt(double t) const {
    const double phase = clockFrequency() * t;
    // The fractional part of the phase decides the level. At 1 kHz and t = 0.7 ms the phase is
    // 0.7, so the clock is low.
    return phase - std::floor(phase) < 0.5;
}

void LogicIn::onClick(Sim& sim) {
    props[0].value = props[0].value > 0.5 ? 0 : 1;
    // The output is set at once so that the restamp drives the new level without waiting for an
    // evaluate.
    outputs[0] = props[0].value > 0.5;
    sim.needsRestamp = true; // the circuit jumps, and a stopped one is solved again
}

// ---- LogicOut --------------------------------------------------------------------------

bool LogicOut::isHigh() const { return !pinVoltages.empty() && pinVoltages[0] > props[0].value; }

} // namespace kestrovale
