#pragma once
// The circuit as a SPICE netlist, for a general-purpose circuit simulator (written for ngspice).
// Nodes keep the numbers our simulator gives them (0 is ground), every element is written with
// the equations and parameters of its model here, and the leak conductance our solver puts on
// every node is written too, so that the other simulator solves the same equations. Every
// quantity the Waveforms record is saved as a vector of its own, with our sign, and sources that
// jump do so at the instants our simulator takes their jumps.

#include "io/document.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrovale {

class Sim;

// The frequency response's sweep as an .ac analysis: `input` gets AC 1, every source its direct
// value, and each coil the tiny resistance our operating point gives it.
struct SpiceAcSweep {
    const Element* input = nullptr;
    ResponseSweep sweep;
};

struct SpiceRun {
    double step = 5e-6;               // s: the .tran step and its largest internal step
    double span = 0.1;                // s
    std::vector<ScopeRequest> traces; // the oscilloscope's, recorded besides every meter
    std::optional<SpiceAcSweep> ac;   // instead of the transient analysis
};

// A recorded quantity as the netlist saves it.
struct SpiceColumn {
    std::string name;   // the CSV column's header: "R1: I [A]", "V1 [V]"
    std::string vector; // the vector SPICE saves it in: "v(col_r1_i)"
};

struct SpiceNetlist {
    std::string text;
    // Elements without a faithful SPICE form, left out with a comment ("U1 – 555 timer").
    std::vector<std::string> omitted;
    // Elements written as behavioural sources rather than SPICE's own devices.
    std::vector<std::string> behavioural;
    // The SPICE name of every node, by our node number: the number itself, with a voltmeter's
    // designator where one of its pins meets the node ("3_V1").
    std::vector<std::string> nodeNames;
    // The quantities the Waveforms would record, in their order; one that depends on an element
    // left out is missing.
    std::vector<SpiceColumn> columns;
};

// The simulator's circuit in its present state (switch positions, a blown fuse), numbered by a
// fresh build when the circuit changed. `title` becomes SPICE's title line. Nothing the circuit's
// author wrote (title, designators) reaches the netlist but as one comment line without control
// characters or as a name of letters, digits and '_'.
SpiceNetlist spiceNetlist(Sim& sim, const SpiceRun& run, const std::string& title);

// The SPICE name of an element: its designator when that starts with the letter SPICE wants for
// the device, otherwise the letter before it; a missing designator uses the element's id.
std::string spiceElementName(char letter, const Element& element);

} // namespace kestrovale
