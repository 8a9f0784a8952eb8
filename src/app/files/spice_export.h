#pragma once
// File → Export SPICE netlist: the circuit in its present state as a netlist whose transient
// analysis covers the Waveforms time, or, from the frequency response's view, whose .ac analysis
// sweeps as that view does.

namespace kestrovale {

struct App;

// Asks for the file and writes it; the status line says where it went, and a box names the
// elements SPICE has no faithful plain form for, which the netlist leaves out.
void exportSpiceNetlist(App& app);

} // namespace kestrovale
