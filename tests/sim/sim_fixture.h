#pragma once
// Circuits for simulator tests, written as element lines of the circuit file format.

#include "io/circuit_text.h"
#include "sim/sim.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovale::test {

// A parameter value as it is written into a circuit line.
inline std::string number(double value) { return std::to_string(value); }

// A simulator holding the elements of `lines`, not yet built.
inline Sim simFromText(std::string_view lines, double dt = 1e-5) {
    Sim sim;
    std::vector<std::string> directives;
    textToCircuit(lines, sim.circuit.elements, directives);
    sim.circuit.nextElementId = sim.circuit.largestId() + 1;
    sim.dt = dt;
    return sim;
}

// The element with this id as its model class; throws (failing the test) when it is missing.
template <typename T>
T& elementOf(const Sim& sim, int id) {
    auto* element = dynamic_cast<T*>(sim.findElementById(id));
    if (!element) throw std::logic_error("no such element of that class");
    return *element;
}

// One step, then every reading brought up to date, as a frame of the window does.
inline bool stepShown(Sim& sim) {
    const bool stepped = sim.step();
    sim.refreshReadings();
    return stepped;
}

// Steps until `seconds` of simulated time have passed and brings every reading up to date, as a
// frame of the window does; false on the first failed step.
inline bool runFor(Sim& sim, double seconds) {
    const double end = sim.time + seconds - sim.dt / 2;
    bool stepped = true;
    while (stepped && sim.time < end) stepped = sim.step();
    sim.refreshReadings();
    return stepped;
}

} // namespace kestrovale::test
