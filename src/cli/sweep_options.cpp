/*
 * Reads and applies the sweep options. readSweepOption checks one value at a time into
 * SweepOptions, leaving unset fields empty. applySweepOptions later lays whatever was given over
 * the document's sweep, and resolves --input by matching it to a source's label among the
 * circuit's possible response inputs.
 */
#include "cli/sweep_options.h"

#include "instruments/frequency_response.h"
#include "model/si_number.h"
#include "sim/sim.h"

#include <algorithm>
#include <charconv>

namespace kestrovale::cli {

bool isSweepOption(const std::string& name) {
    return name == "--input" || name == "--from" || name == "--to" || name == "--points";
}

std::string readSweepOption(const std::string& name, const std::string& value, SweepOptions& options) {
    if (name == "--input") {
        options.input = value;
    } else if (name == "--points") {
        int points = 0;
        // The whole string must be a number of at least 1. "10" passes, while "10x", "" and "0"
        // are rejected.
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), points);
        if (error != std::errc{} || end != value.data() + value.size() || points < 1)
            return "--points needs a whole number of points per decade, not " + value;
        options.points = points;
    } else {
        // Any name other than --input or --points is stored as --to unless it is --from.
        double hertz = 0;
        // The !(hertz > 0) form also rejects a NaN.
        if (!parseValue(value, hertz) || !(hertz > 0))
            return name + " needs a positive frequency in Hz, not " + value;
        (name == "--from" ? options.from : options.to) = hertz;
    }
    return "";
}

std::string applySweepOptions(const SweepOptions& options, const Sim& sim, ResponseSweep& sweep) {
    // Each field keeps the document's value unless its option was given.
    sweep.from = options.from.value_or(sweep.from);
    sweep.to = options.to.value_or(sweep.to);
    sweep.pointsPerDecade = options.points.value_or(sweep.pointsPerDecade);
    if (options.input.empty()) return "";
    const std::vector<const Element*> inputs = responseInputs(sim);
    // Matches the label exactly. The first matching source wins.
    const auto named = std::ranges::find(inputs, options.input, &Element::label);
    if (named == inputs.end()) return "--input: the circuit has no source named " + options.input;
    // Only the id changes. With no --input, inputId stays as the document had it.
    sweep.inputId = (*named)->id;
    return "";
}

} // namespace kestrovale::cli
