// `ac FILE [--input DESIGNATOR] [--from HZ] [--to HZ] [--points N] [--csv OUT] [--lang en|sk]`:
// the frequency response without a window. Prints each output's peak and −3 dB frequencies, then
// the finishing notice.

#include "cli/cli_document.h"
#include "cli/commands.h"
#include "cli/progress_bar.h"
#include "cli/sweep_options.h"
#include "instruments/frequency_response.h"
#include "instruments/waveforms.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "sim/sim.h"

#include <iostream>

namespace kestrovale::cli {

namespace {

struct AcOptions {
    std::string input;
    std::string csv;
    SweepOptions sweep;
    int language = English;
};

std::string parseOptions(const Arguments& args, AcOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        const bool takesValue = name == "--csv" || name == "--lang" || isSweepOption(name);
        if (!takesValue) {
            if (!options.input.empty() || (name.size() > 1 && name[0] == '-')) return "unexpected argument " + name;
            options.input = name;
            continue;
        }
        if (i + 1 >= args.size()) return name + " needs a value";
        const std::string& value = args[++i];
        if (name == "--csv") {
            options.csv = value;
        } else if (name == "--lang") {
            if (value != "en" && value != "sk") return "--lang takes en or sk";
            options.language = value == "sk" ? Slovak : English;
        } else if (std::string problem = readSweepOption(name, value, options.sweep); !problem.empty()) {
            return problem;
        }
    }
    if (options.input.empty()) return "no input file given";
    return overwritesInput(options.input, options.csv, "--csv");
}

std::string decibels(double gain) {
    return formatFixed(gain, 2) + " dB";
}

std::string hertz(double f) {
    return formatQuantity(f, "Hz", 3);
}

// "V1: peak 0.00 dB at 1 Hz; −3 dB at 159 Hz", with the bandwidth and Q where there are two.
std::string traceLine(const ResponseTrace& trace) {
    const ResponseMarkers& m = trace.markers;
    const std::string peak = decibels(m.peakGain) + pick(" at ", " pri ") + hertz(m.peakFrequency);
    if (!m.hasPeak())
        return trace.name + pick(": within 3 dB of its peak ", ": v celom rozsahu do 3 dB pod vrcholom ") + peak;
    std::string cutoffs;
    for (const double f : {m.lowerCutoff, m.upperCutoff})
        if (f > 0) cutoffs += (cutoffs.empty() ? "" : pick(" and ", " a ")) + hertz(f);
    std::string line = trace.name + pick(": peak ", ": vrchol ") + peak + pick("; −3 dB at ", "; −3 dB pri ") + cutoffs;
    if (m.hasBand()) line += "; B = " + hertz(m.bandwidth()) + ", Q = " + formatGeneral(m.quality(), 3);
    return line;
}

} // namespace

int runAc(const Arguments& args) {
    AcOptions options;
    if (const std::string problem = parseOptions(args, options); !problem.empty())
        return usageError("ac: " + problem);
    currentLanguage = options.language;
    std::optional<LoadedDocument> document = loadDocumentOrReport(options.input);
    if (!document) return ExitUsage;

    Sim sim;
    sim.circuit = std::move(document->circuit);
    sim.dt = document->settings.dt;
    ResponseRun run;
    run.sweep = document->settings.responseSweep;
    if (const std::string problem = applySweepOptions(options.sweep, sim, run.sweep); !problem.empty())
        return usageError("ac: " + problem);
    run.scopeTraces = document->settings.scopeTraces;
    ProgressBar bar(responseComputingText);
    run.progress = [&bar](double fraction) { bar.update(fraction); };

    FrequencyResponse response;
    std::string message;
    const bool computed = runFrequencyResponse(sim, response, run, message);
    bar.finish();
    if (!computed) return reportFailure(ExitFailed, message);
    for (const ResponseTrace& trace : response.traces) std::cout << traceLine(trace) << '\n';
    std::cout << message << '\n' << std::flush;
    if (!options.csv.empty())
        if (const FileFailure failure = writeResponseCsv(options.csv, response, currentLanguage))
            return reportFailure(ExitFailed, fileFailureMessage(csvUnwritableMessage(), options.csv, *failure));
    return ExitOk;
}

} // namespace kestrovale::cli
