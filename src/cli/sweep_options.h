#pragma once
// The options that choose the frequency response's sweep on the command line, shared by `ac` and
// `export-spice --ac`: --input DESIGNATOR, --from HZ, --to HZ, --points N (per decade). What they
// leave open comes from the circuit file's own sweep.

#include "io/document.h"

#include <optional>
#include <string>

namespace kestrovale {
class Sim;
}

namespace kestrovale::cli {

struct SweepOptions {
    std::string input; // a source's designator
    std::optional<double> from;
    std::optional<double> to;
    std::optional<int> points;
};

bool isSweepOption(const std::string& name);
// Reads one option's value; empty when it makes sense, otherwise what is wrong with it.
std::string readSweepOption(const std::string& name, const std::string& value, SweepOptions& options);
// The document's sweep with the options applied to the circuit `sim` holds; empty when every
// option found its place, otherwise what is wrong.
std::string applySweepOptions(const SweepOptions& options, const Sim& sim, ResponseSweep& sweep);

} // namespace kestrovale::cli
