/*
 * Collects the small-signal matrix entries and right-hand side as elements stamp themselves, and
 * builds readings as weighted sums of unknowns. Node numbers arrive with 0 as ground; every helper
 * drops ground and shifts the rest down by one, so rows count from 0.
 */
#include "sim/small_signal.h"

#include "model/element.h"
#include "sim/sim.h"

#include <utility>

namespace kestrovale {

void SmallSignalReading::node(int n, double value, Admittance kind) {
    // Zero values are dropped as well, so a reading holds only terms that contribute.
    if (n != 0 && value != 0) terms.push_back({n - 1, value, kind});
}

void SmallSignalReading::difference(int a, int b, double value, Admittance kind) {
    node(a, value, kind);
    node(b, -value, kind);
}

void SmallSignalReading::branch(int b, double value) {
    // Branch unknowns follow the node voltages: with nodeCount 4 (ground plus three nodes), branch
    // 0 is unknown 3.
    terms.push_back({nodeCount - 1 + b, value, Admittance::Conductive});
}

// Every node starts with the simulator's tiny conductance to ground, as in the time domain.
SmallSignal::SmallSignal(const Sim& sim, std::vector<double> operatingPoint, const Element* input)
    : realMeasurement(sim.realMeasurement), nodeCount(sim.nodeCount), size(sim.size),
      rhs(std::size_t(sim.size), 0.0), operatingPoint(std::move(operatingPoint)), input(input) {
    for (int u = 1; u < nodeCount; ++u)
        addMatrix(u, u, floatingNodeConductance);
}

void SmallSignal::stampConductance(int a, int b, double g, Admittance kind) {
    addMatrix(a, a, g, kind);
    addMatrix(b, b, g, kind);
    addMatrix(a, b, -g, kind);
    addMatrix(b, a, -g, kind);
}

void SmallSignal::stampTransconductance(int a, int b, int c, int d, double g, Admittance kind) {
    addMatrix(a, c, g, kind);
    addMatrix(a, d, -g, kind);
    addMatrix(b, c, -g, kind);
    addMatrix(b, d, g, kind);
}

void SmallSignal::stampVoltageSource(int plus, int minus, int branch) {
    // k is in node numbering (nodeCount + branch), so addMatrix shifts it by one like any node.
    const int k = branchUnknown(branch);
    addMatrix(plus, k, 1);
    addMatrix(k, plus, 1);
    addMatrix(minus, k, -1);
    addMatrix(k, minus, -1);
}

bool Element::smallSignalVoltage(SmallSignalReading& reading) const {
    const PinPair pins = voltagePins();
    // Pins outside the element's node list are skipped; the signs give V(plus) − V(minus).
    for (const auto& [pin, sign] : {std::pair{pins.plus, 1.0}, std::pair{pins.minus, -1.0}})
        if (pin >= 0 && std::size_t(pin) < nodes.size()) reading.node(nodes[pin], sign);
    return true;
}

} // namespace kestrovale
