#include "sim/integrated.h"

#include "sim/sim.h"
#include "sim/small_signal.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

namespace {

enum OpAmpPin { Inverting, NonInverting, Output };

// Largest change of tanh(argument) between two Newton iterates. A feedback amplifier that
// leaves saturation would otherwise jump from rail to rail: deep in saturation the tangent is
// flat, so every solve lands on the opposite rail.
constexpr double maxOutputSwingStep = 0.5;

// Where an argument of tanh lies on the characteristic: +1 near the upper limit, −1 near the
// lower one, 0 on the slope between.
int sideOf(double argument) { return argument > 1 ? 1 : argument < -1 ? -1 : 0; }

// The tanh argument moved toward `wanted` by at most the allowed change of the output.
double limitArgument(double previous, double wanted, bool& limited) {
    const double from = std::tanh(previous), to = std::tanh(wanted);
    if (std::fabs(to - from) <= maxOutputSwingStep) return wanted;
    limited = true;
    return std::atanh(to > from ? from + maxOutputSwingStep : from - maxOutputSwingStep);
}

// 555 internal network.
constexpr double dividerConductance = 2e-4; // 5 kΩ
constexpr double resetPullUp = 1e-5;        // 100 kΩ
constexpr double outputConductance = 0.1;   // 10 Ω
constexpr double dischargeConductance = 0.1;
constexpr double resetThreshold = 0.7;

} // namespace

// ---- OpAmp -----------------------------------------------------------------------------

void OpAmp::resetState() {
    Element::resetState();
    argumentPrev = 0;
    railLeft = 0;
}

OpAmp::Characteristic OpAmp::characteristic() const {
    const double gain = std::max(1.0, props[0].value);
    const double vmax = props[1].value;
    const double vmin = std::min(props[2].value, vmax - 0.001);
    return {gain, (vmax + vmin) / 2, (vmax - vmin) / 2};
}

double OpAmp::outputFor(double vd) const {
    const Characteristic c = characteristic();
    return c.mid + c.half * std::tanh(c.gain * vd / c.half);
}

void OpAmp::stampStatic(Sim& sim) {
    const int k = sim.branchUnknown(branch);
    sim.addMatrix(nodes[Output], k, 1);
    sim.addMatrix(k, nodes[Output], 1);
}

void OpAmp::stampNewton(Sim& sim) {
    const Characteristic c = characteristic();
    const double vdIterate = sim.nodeVoltage(nodes[NonInverting]) - sim.nodeVoltage(nodes[Inverting]);
    const double argument = nextArgument(c.gain * vdIterate / c.half, sim.converged);

    // Tangent of Vout = mid + h·tanh(A·vd/h) at the (possibly limited) point vd.
    const double vd = argument * c.half / c.gain;
    const double t = std::tanh(argument);
    const double slope = c.gain * (1 - t * t);
    const int k = sim.branchUnknown(branch);
    sim.addMatrix(k, nodes[NonInverting], -slope);
    sim.addMatrix(k, nodes[Inverting], slope);
    sim.addRhs(k, c.mid + c.half * t - slope * vd);
}

// The output must lie on the characteristic at the solved inputs. Successive iterates agreeing
// is not enough: with a gain of 1e5 an input difference the node test cannot see moves the
// output by volts, and in positive feedback the tangent's solution can run past the rails.
bool OpAmp::acceptsSolution(const Sim& sim) const {
    const double expected =
        outputFor(sim.nodeVoltage(nodes[NonInverting]) - sim.nodeVoltage(nodes[Inverting]));
    return std::fabs(sim.nodeVoltage(nodes[Output]) - expected) <= std::fabs(expected) * 1e-4 + 1e-6;
}

void OpAmp::seedLimiting(const Sim& sim) {
    const Characteristic c = characteristic();
    argumentPrev = c.gain * (sim.nodeVoltage(nodes[NonInverting]) - sim.nodeVoltage(nodes[Inverting])) / c.half;
    railLeft = 0;
}

// The output may leap from one rail straight to the other once: positive feedback (a Schmitt
// trigger flipping) converges only through such a leap, since any tangent steeper than the
// feedback's return puts its solution between the rails. A leap straight back is the rail-to-rail
// bounce of negative feedback instead, and like every other move it is walked in limited steps.
double OpAmp::nextArgument(double wanted, bool& converged) {
    const int from = sideOf(argumentPrev), to = sideOf(wanted);
    double argument = wanted;
    if (from != 0 && to == -from && railLeft != to) {
        railLeft = from;
    } else {
        bool limited = false;
        argument = limitArgument(argumentPrev, wanted, limited);
        if (limited) converged = false;
        if (from != 0 && sideOf(argument) == from) railLeft = 0; // settled on this rail
    }
    argumentPrev = argument;
    return argument;
}

void OpAmp::updateState(Sim& sim) { currentValue = sim.branchCurrent(branch); }

// For small signals the output follows the slope of the characteristic at the operating point:
// Vout = f·(U+ − U−), the Newton tangent without limiting.
bool OpAmp::stampSmallSignal(SmallSignal& s) const {
    const Characteristic c = characteristic();
    const double vd = s.nodeVoltage(nodes[NonInverting]) - s.nodeVoltage(nodes[Inverting]);
    const double t = std::tanh(c.gain * vd / c.half);
    const double slope = c.gain * (1 - t * t);
    const int k = s.branchUnknown(branch);
    s.addMatrix(nodes[Output], k, 1);
    s.addMatrix(k, nodes[Output], 1);
    s.addMatrix(k, nodes[NonInverting], -slope);
    s.addMatrix(k, nodes[Inverting], slope);
    return true;
}

bool OpAmp::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    reading.branch(branch, 1);
    return true;
}

// ---- Timer555 --------------------------------------------------------------------------

void Timer555::resetState() {
    Element::resetState();
    outputHigh = false;
    std::fill(std::begin(pinCurrents), std::end(pinCurrents), 0.0);
}

// The fixed internal network, the driver source and the discharge switch as the latch sets it.
template <class System> void Timer555::stampNetwork(System& system) const {
    const int lowerTap = nodes[8], driver = nodes[9];
    system.stampConductance(nodes[VCC], nodes[CTRL], dividerConductance);
    system.stampConductance(nodes[CTRL], lowerTap, dividerConductance);
    system.stampConductance(lowerTap, nodes[GND], dividerConductance);
    system.stampConductance(nodes[RST], nodes[VCC], resetPullUp);
    system.stampVoltageSource(driver, nodes[GND], branch);
    system.stampConductance(driver, nodes[OUT], outputConductance);
    if (!outputHigh) system.stampConductance(nodes[DIS], nodes[GND], dischargeConductance);
}

void Timer555::stampStatic(Sim& sim) {
    stampNetwork(sim);
}

// For small signals the output is a fixed source: the driver adds no signal of its own.
bool Timer555::stampSmallSignal(SmallSignal& s) const {
    stampNetwork(s);
    return true;
}

// The current OUT delivers, as current() reads it.
bool Timer555::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal&) const {
    reading.difference(nodes[OUT], nodes[9], -outputConductance);
    return true;
}

void Timer555::stampStep(Sim& sim) {
    const double supply = sim.nodeVoltage(nodes[VCC]) - sim.nodeVoltage(nodes[GND]);
    sim.addRhs(sim.branchUnknown(branch), outputHigh && supply > 0 ? supply : 0);
}

void Timer555::updateState(Sim& sim) {
    const double ground = pinVoltages[GND];
    const auto relative = [&](int pin) { return pinVoltages[pin] - ground; };
    bool latch = outputHigh;
    if (relative(RST) < resetThreshold)
        latch = false;
    else if (relative(TRIG) < relative(CTRL) / 2)
        latch = true;
    else if (relative(THR) > relative(CTRL))
        latch = false;

    const double vcc = pinVoltages[VCC], ctrl = pinVoltages[CTRL], rst = pinVoltages[RST];
    const double lowerTap = sim.nodeVoltage(nodes[8]), driver = sim.nodeVoltage(nodes[9]);
    pinCurrents[VCC] = (vcc - ctrl) * dividerConductance + (vcc - rst) * resetPullUp;
    pinCurrents[RST] = (rst - vcc) * resetPullUp;
    pinCurrents[CTRL] = (ctrl - vcc) * dividerConductance + (ctrl - lowerTap) * dividerConductance;
    pinCurrents[OUT] = (pinVoltages[OUT] - driver) * outputConductance;
    pinCurrents[DIS] = outputHigh ? 0 : (pinVoltages[DIS] - ground) * dischargeConductance;
    pinCurrents[THR] = pinCurrents[TRIG] = 0;
    pinCurrents[GND] = 0;
    double others = 0;
    for (double current : pinCurrents) others += current;
    pinCurrents[GND] = -others;
    currentValue = pinCurrents[OUT];

    if (latch != outputHigh && sim.stepLength > 0) { // a stopped circuit shown decides nothing
        outputHigh = latch;
        sim.needsRestamp = true;
    }
}

} // namespace kestrovale
