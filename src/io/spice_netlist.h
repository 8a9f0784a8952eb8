#pragma once
// The circuit as a SPICE netlist, for a general-purpose circuit simulator (written for ngspice).
// Nodes keep the numbers our simulator gives them (0 is ground), every element is written with
// the equations and parameters of its model here, and the leak conductance our solver puts on
// every node is written too, so that the other simulator solves the same equations.

#include "io/document.h"

#include <string>
#include <vector>

namespace kestrovale {

class Sim;

struct SpiceRun {
    double step = 5e-6;               // s: the .tran step and its largest internal step
    double span = 0.1;                // s
    std::vector<ScopeRequest> traces; // saved besides every meter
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
