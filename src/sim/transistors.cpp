#include "sim/transistors.h"

#include "sim/diodes.h"
#include "sim/sim.h"
#include "sim/small_signal.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

namespace {

// Exponents are capped both ways, as a diode's are (see diodes.cpp).
constexpr double exponentCap = 300;
// Multiplied by rather than divided by: every evaluation needs it four times.
constexpr double inverseThermalVoltage = 1 / thermalVoltage;
constexpr double minimumConductance = 1e-12;
constexpr double maxGateStep = 1;  // V per Newton iteration
constexpr double maxDrainStep = 3; // V per Newton iteration

enum BjtPin { Base, Collector, Emitter };
enum MosPin { Gate, Drain, Source };

// Ebers–Moll transport currents for N-type junction voltages.
struct BjtCurrents {
    double ef, er;  // junction exponentials
    double ic, ib;  // collector and base current
};

BjtCurrents bjtCurrents(const BJT& t, double vbe, double vbc) {
    const double is = t.is, inverseF = t.inverseForwardGain, inverseR = t.inverseReverseGain;
    BjtCurrents c;
    c.ef = std::exp(std::clamp(vbe * inverseThermalVoltage, -exponentCap, exponentCap));
    c.er = std::exp(std::clamp(vbc * inverseThermalVoltage, -exponentCap, exponentCap));
    const double forward = is * (c.ef - 1), reverse = is * (c.er - 1);
    c.ic = forward - (1 + inverseR) * reverse;
    c.ib = forward * inverseF + reverse * inverseR;
    return c;
}

// Square-law drain current and its derivatives for N-type voltages with vds >= 0.
struct MosCurrent {
    double id = 0, gm = 0, gds = 0;
};

MosCurrent mosCurrent(const MOSFET& mos, double vgs, double vds) {
    const double vth = mos.thresholdVoltage();
    const double k = mos.transconductance();
    const double lambda = mos.channelModulation();
    const double vov = vgs - vth;
    if (vov <= 0) return {};
    const double m = 1 + lambda * vds;
    if (vds < vov) {
        const double i0 = k * (vov * vds - vds * vds / 2);
        return {i0 * m, k * vds * m, k * (vov - vds) * m + lambda * i0};
    }
    const double i0 = k / 2 * vov * vov;
    return {i0 * m, k * vov * m, lambda * i0};
}

// The junction voltages of a BJT for the pin voltages vb, vc, ve, limited against the previous
// iterate's.
struct Junctions {
    LimitedVoltage be, bc;
};

Junctions limitedJunctions(const BJT& t, double vb, double vc, double ve) {
    return {limitJunctionVoltage(t.polarity * (vb - ve), t.vbePrev, thermalVoltage, t.vcrit),
            limitJunctionVoltage(t.polarity * (vb - vc), t.vbcPrev, thermalVoltage, t.vcrit)};
}

// The same for the iterate now in the simulator.
Junctions limitedJunctionsAt(const BJT& t, const Sim& sim) {
    return limitedJunctions(t, sim.nodeVoltage(t.nodes[Base]), sim.nodeVoltage(t.nodes[Collector]),
                            sim.nodeVoltage(t.nodes[Emitter]));
}

// The MOSFET channel seen from its lower end, for N-type gate and drain voltages against the
// source pin: when the drain pin is the lower end, the two swap roles.
struct Channel {
    bool reversed;
    double vgs, vds; // vds >= 0
};

Channel channelOf(double vgsPin, double vdsPin) {
    if (vdsPin >= 0) return {false, vgsPin, vdsPin};
    return {true, vgsPin - vdsPin, -vdsPin};
}

// The tangent of the Ebers–Moll currents at N-type junction voltages vbe and vbc.
BJT::Linearisation tangentOf(const BJT& t, double vbe, double vbc) {
    const BjtCurrents c = bjtCurrents(t, vbe, vbc);
    const double gF = t.is * c.ef * inverseThermalVoltage + minimumConductance;
    const double gR = t.is * c.er * inverseThermalVoltage + minimumConductance;
    return {c.ic, c.ib, gF, -gR * (1 + t.inverseReverseGain), gF * t.inverseForwardGain, gR * t.inverseReverseGain};
}

// The tangent at the operating point that `s` holds.
BJT::Linearisation smallSignalTangent(const BJT& t, const SmallSignal& s) {
    const double vb = s.nodeVoltage(t.nodes[Base]);
    return tangentOf(t, t.polarity * (vb - s.nodeVoltage(t.nodes[Emitter])),
                     t.polarity * (vb - s.nodeVoltage(t.nodes[Collector])));
}

// The tangent's conductances, alike for both polarities: rows B and C by column B, C, E; the
// emitter row is their negative sum.
template <class System> void stampTangent(System& system, const BJT& t, const BJT::Linearisation& l) {
    const double rowB[3] = {l.dIbdVbe + l.dIbdVbc, -l.dIbdVbc, -l.dIbdVbe};
    const double rowC[3] = {l.dIcdVbe + l.dIcdVbc, -l.dIcdVbc, -l.dIcdVbe};
    for (int col = 0; col < 3; ++col) {
        system.addMatrix(t.nodes[Base], t.nodes[col], rowB[col]);
        system.addMatrix(t.nodes[Collector], t.nodes[col], rowC[col]);
        system.addMatrix(t.nodes[Emitter], t.nodes[col], -(rowB[col] + rowC[col]));
    }
}

// The channel's conductances from its drain end d to its source end s (as the channel uses
// them): the drain row takes gm from the gate and gds from the drain, the source row the
// negative; the gate row nothing.
template <class System> void stampChannel(System& system, int g, int d, int s, double gm, double gds) {
    system.addMatrix(d, g, gm);
    system.addMatrix(d, d, gds);
    system.addMatrix(d, s, -(gm + gds));
    system.addMatrix(s, g, -gm);
    system.addMatrix(s, d, -gds);
    system.addMatrix(s, s, gm + gds);
}

// One volt (three for the drain) toward the new iterate at most.
double stepToward(double from, double to, double maxStep, bool& limited) {
    if (std::fabs(to - from) <= maxStep) return to;
    limited = true;
    return to > from ? from + maxStep : from - maxStep;
}

} // namespace

// ---- BJT -------------------------------------------------------------------------------

void BJT::resetState() {
    Element::resetState();
    vbePrev = vbcPrev = 0;
    evaluated = false;
    ib = ic = ie = 0;
}

double BJT::forwardGain() const { return std::max(0.001, props[0].value); }

double BJT::reverseGain() const { return std::max(0.001, props[2].value); }

void BJT::applyProperties() {
    is = std::max(1e-30, props[1].value);
    vcrit = thermalVoltage * std::log(thermalVoltage / (std::sqrt(2.0) * is));
    inverseForwardGain = 1 / forwardGain();
    inverseReverseGain = 1 / reverseGain();
}

bool BJT::repeatsNewtonStamp(const Sim& sim) const {
    const auto [be, bc] = limitedJunctionsAt(*this, sim);
    return !be.limited && !bc.limited && tangentHolds(be.v, bc.v);
}

// Junctions that have not moved beyond Newton's tolerance since the last evaluation stamp that
// tangent again, as a diode does.
void BJT::stampNewton(Sim& sim) {
    const auto [be, bc] = limitedJunctionsAt(*this, sim);
    const bool limited = be.limited || bc.limited;
    if (limited) sim.converged = false;
    if (!limited && tangentHolds(be.v, bc.v)) {
        ++sim.repeatedStamps;
    } else {
        vbePrev = be.v;
        vbcPrev = bc.v;
        linearised = tangentOf(*this, vbePrev, vbcPrev);
        evaluated = true;
    }
    const double vbe = vbePrev, vbc = vbcPrev;
    const Linearisation& l = linearised;
    const double icEq = polarity * (l.ic - l.dIcdVbe * vbe - l.dIcdVbc * vbc);
    const double ibEq = polarity * (l.ib - l.dIbdVbe * vbe - l.dIbdVbc * vbc);
    stampTangent(sim, *this, l);
    sim.addRhs(nodes[Base], -ibEq);
    sim.addRhs(nodes[Collector], -icEq);
    sim.addRhs(nodes[Emitter], icEq + ibEq);
}

// For small signals the Newton tangent at the operating point, without limiting.
bool BJT::stampSmallSignal(SmallSignal& s) const {
    stampTangent(s, *this, smallSignalTangent(*this, s));
    return true;
}

// The collector current, as current() reads it.
bool BJT::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const {
    const Linearisation l = smallSignalTangent(*this, s);
    reading.difference(nodes[Base], nodes[Emitter], l.dIcdVbe);
    reading.difference(nodes[Base], nodes[Collector], l.dIcdVbc);
    return true;
}

// Both terminal currents the tangent plane predicts at the new iterate must be those it was
// formed from.
bool BJT::acceptsSolution(const Sim& sim) const {
    const double vb = sim.nodeVoltage(nodes[Base]);
    return tangentPredicts(polarity * (vb - sim.nodeVoltage(nodes[Emitter])),
                           polarity * (vb - sim.nodeVoltage(nodes[Collector])));
}

BJT::Currents BJT::tangentCurrents(double vbe, double vbc) const {
    const double dvbe = vbe - vbePrev, dvbc = vbc - vbcPrev;
    const Linearisation& l = linearised;
    return {l.ic + l.dIcdVbe * dvbe + l.dIcdVbc * dvbc, l.ib + l.dIbdVbe * dvbe + l.dIbdVbc * dvbc};
}

bool BJT::tangentPredicts(double vbe, double vbc) const {
    const Currents predicted = tangentCurrents(vbe, vbc);
    return currentsAgree(predicted.ic, linearised.ic) && currentsAgree(predicted.ib, linearised.ib);
}

bool BJT::tangentHolds(double vbe, double vbc) const {
    return evaluated && voltagesAgree(vbe, vbePrev) && voltagesAgree(vbc, vbcPrev) &&
           tangentPredicts(vbe, vbc);
}

void BJT::seedLimiting(const Sim& sim) {
    const double vb = sim.nodeVoltage(nodes[Base]);
    vbePrev = polarity * (vb - sim.nodeVoltage(nodes[Emitter]));
    vbcPrev = polarity * (vb - sim.nodeVoltage(nodes[Collector]));
    evaluated = false;
}

// Where the last tangent still holds, the currents are the ones the solution drove through it, as
// for a diode. A solution that did not converge is taken at the limited junction voltages, so that
// it cannot put an absurd current on the exponentials (a converged one is within the limits
// anyway).
void BJT::updateState(Sim& sim) {
    const double vb = pinVoltages[Base], vc = pinVoltages[Collector], ve = pinVoltages[Emitter];
    double vbe = polarity * (vb - ve), vbc = polarity * (vb - vc);
    Currents c;
    if (sim.converged && tangentHolds(vbe, vbc)) {
        c = tangentCurrents(vbe, vbc);
    } else {
        if (!sim.converged) {
            const auto [be, bc] = limitedJunctions(*this, vb, vc, ve);
            vbe = be.v, vbc = bc.v;
        }
        const BjtCurrents exact = bjtCurrents(*this, vbe, vbc);
        c = {exact.ic, exact.ib};
    }
    ic = polarity * c.ic;
    ib = polarity * c.ib;
    ie = -(ic + ib);
    currentValue = ic;
}

Element::Walk BJT::updateWalk() const { return &updateRun<BJT, 3>; }

double BJT::pinCurrent(int pin) const {
    switch (pin) {
    case Base: return ib;
    case Collector: return ic;
    case Emitter: return ie;
    default: return 0;
    }
}

BJT::Region BJT::region() const {
    if (pinVoltages.size() < 3) return Region::CutOff;
    const double vbe = polarity * (pinVoltages[Base] - pinVoltages[Emitter]);
    const double vbc = polarity * (pinVoltages[Base] - pinVoltages[Collector]);
    if (vbe > 0.5) return vbc > 0.4 ? Region::Saturation : Region::Active;
    return vbc > 0.5 ? Region::Reverse : Region::CutOff;
}

// ---- MOSFET ----------------------------------------------------------------------------

double MOSFET::thresholdVoltage() const { return std::fabs(props[0].value); }

double MOSFET::transconductance() const { return std::max(1e-12, props[1].value); }

double MOSFET::channelModulation() const { return std::max(0.0, props[2].value); }

void MOSFET::resetState() {
    Element::resetState();
    vgsPrev = vdsPrev = 0;
    drainCurrent = 0;
}

// The limiting works on the voltages against the source pin as drawn and only then decides
// which end acts as the source. Remembering the limited values after the ends had swapped roles
// would make the next limited step jump between the two orientations and never settle.
void MOSFET::stampNewton(Sim& sim) {
    const double vs = sim.nodeVoltage(nodes[Source]);
    bool limited = false;
    vgsPrev = stepToward(vgsPrev, polarity * (sim.nodeVoltage(nodes[Gate]) - vs), maxGateStep, limited);
    vdsPrev = stepToward(vdsPrev, polarity * (sim.nodeVoltage(nodes[Drain]) - vs), maxDrainStep, limited);
    if (limited) sim.converged = false;
    const Channel channel = channelOf(vgsPrev, vdsPrev);

    MosCurrent c = mosCurrent(*this, channel.vgs, channel.vds);
    c.gds += drainSourceConductance;
    linearised = {channel.reversed, channel.vgs, channel.vds, c.id, c.gm, c.gds};
    const double ieq = polarity * (c.id - c.gm * channel.vgs - c.gds * channel.vds);
    const int g = nodes[Gate];
    int d = nodes[Drain], s = nodes[Source];
    if (channel.reversed) std::swap(d, s);
    stampChannel(sim, g, d, s, c.gm, c.gds);
    sim.addRhs(d, -ieq);
    sim.addRhs(s, ieq);
}

// The channel at the operating point `s` holds, seen from its lower end, with the drain-source
// conductance: the Newton tangent without limiting.
MOSFET::SmallChannel MOSFET::smallSignalChannel(const SmallSignal& s) const {
    const double vs = s.nodeVoltage(nodes[Source]);
    const Channel channel = channelOf(polarity * (s.nodeVoltage(nodes[Gate]) - vs),
                                      polarity * (s.nodeVoltage(nodes[Drain]) - vs));
    MosCurrent c = mosCurrent(*this, channel.vgs, channel.vds);
    SmallChannel small{nodes[Drain], nodes[Source], c.gm, c.gds + drainSourceConductance, 1};
    if (channel.reversed) {
        std::swap(small.d, small.s);
        small.sign = -1;
    }
    return small;
}

bool MOSFET::stampSmallSignal(SmallSignal& s) const {
    const SmallChannel c = smallSignalChannel(s);
    stampChannel(s, nodes[Gate], c.d, c.s, c.gm, c.gds);
    return true;
}

// The drain current, as current() reads it: the channel's current, turned round where the drain
// pin acts as the source.
bool MOSFET::smallSignalCurrent(SmallSignalReading& reading, const SmallSignal& s) const {
    const SmallChannel c = smallSignalChannel(s);
    reading.node(nodes[Gate], c.sign * c.gm);
    reading.node(c.d, c.sign * c.gds);
    reading.node(c.s, -c.sign * (c.gm + c.gds));
    return true;
}

// The drain current the tangent predicts at the new iterate, in the stamp's own orientation,
// must be the current it was formed from.
bool MOSFET::acceptsSolution(const Sim& sim) const {
    const double vs = sim.nodeVoltage(nodes[Source]);
    const double vgsPin = polarity * (sim.nodeVoltage(nodes[Gate]) - vs);
    const double vdsPin = polarity * (sim.nodeVoltage(nodes[Drain]) - vs);
    const Linearisation& l = linearised;
    const double vgs = l.reversed ? vgsPin - vdsPin : vgsPin;
    const double vds = l.reversed ? -vdsPin : vdsPin;
    return currentsAgree(l.id + l.gm * (vgs - l.vgs) + l.gds * (vds - l.vds), l.id);
}

void MOSFET::seedLimiting(const Sim& sim) {
    const double vs = sim.nodeVoltage(nodes[Source]);
    vgsPrev = polarity * (sim.nodeVoltage(nodes[Gate]) - vs);
    vdsPrev = polarity * (sim.nodeVoltage(nodes[Drain]) - vs);
}

void MOSFET::updateState(Sim& /*sim*/) {
    const Channel channel = channelOf(polarity * (pinVoltages[Gate] - pinVoltages[Source]),
                                      polarity * (pinVoltages[Drain] - pinVoltages[Source]));
    const double id = mosCurrent(*this, channel.vgs, channel.vds).id;
    drainCurrent = channel.reversed ? -polarity * id : polarity * id;
    currentValue = drainCurrent;
}

double MOSFET::pinCurrent(int pin) const {
    switch (pin) {
    case Drain: return drainCurrent;
    case Source: return -drainCurrent;
    default: return 0;
    }
}

MOSFET::Region MOSFET::region() const {
    if (pinVoltages.size() < 3) return Region::CutOff;
    const double vov = polarity * (pinVoltages[Gate] - pinVoltages[Source]) - thresholdVoltage();
    if (vov <= 0) return Region::CutOff;
    return vov > std::fabs(pinVoltages[Drain] - pinVoltages[Source]) ? Region::Ohmic : Region::Saturation;
}

} // namespace kestrovale
