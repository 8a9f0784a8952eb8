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

// The options of both kinds, filled in by parseOptions.
struct AcOptions {
    TableOptions table;
    SweepOptions sweep;
};

// Table options are read as usual, but any name isSweepOption accepts goes to readSweepOption
// instead. The text returned names the problem and is empty when everything parsed.
std::string parseOptions(const Arguments& args, AcOptions& options) {
    return parseTableOptions(args, options.table,
                             {isSweepOption, [&](const std::string& name, const std::string& value) {
                                  return readSweepOption(name, value, options.sweep);
                              }});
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
    // Without a peak, the line gives only the peak's gain and frequency, with no cutoffs.
    if (!m.hasPeak())
        return trace.name + pick(": within 3 dB of its peak ", ": v celom rozsahu do 3 dB pod vrcholom ") +
               peak;
    // Only positive cutoffs are listed. For example, no lower cutoff (0) and an upper one of 159
    // Hz give "−3 dB at 159 Hz", while two cutoffs are joined with " and ".
    std::string cutoffs;
    for (const double f : {m.lowerCutoff, m.upperCutoff})
        if (f > 0) cutoffs += (cutoffs.empty() ? "" : pick(" and ", " a ")) + hertz(f);
    std::string line =
        trace.name + pick(": peak ", ": vrchol ") + peak + pick("; −3 dB at ", "; −3 dB pri ") + cutoffs;
    if (m.hasBand()) line += "; B = " + hertz(m.bandwidth()) + ", Q = " + formatGeneral(m.quality(), 3);
    return line;
}

} // namespace

int runAc(const Arguments& args) {
    AcOptions options;
    if (const std::string problem = parseOptions(args, options); !problem.empty())
        return usageError("ac: " + problem);
    Sim sim;
    const std::optional<LoadedDocument> document = loadTableInput(options.table, sim);
    // A document that could not be loaded ends with the usage exit code.
    if (!document) return ExitUsage;
    ResponseRun run;
    run.sweep = document->settings.responseSweep;
    // The sweep saved in the document is the default; the command line's sweep options change it.
    if (const std::string problem = applySweepOptions(options.sweep, sim, run.sweep); !problem.empty())
        return usageError("ac: " + problem);
    run.scopeTraces = document->settings.scopeTraces;
    ProgressBar bar(responseComputingText);
    // The bar reports the computation's progress as it runs.
    run.progress = bar.callback();

    FrequencyResponse response;
    std::string message;
    const bool computed = runFrequencyResponse(sim, response, run, message);
    // Closed before any result is printed.
    bar.finish();
    if (!computed) return reportFailure(ExitFailed, message);
    for (const ResponseTrace& trace : response.traces)
        std::cout << traceLine(trace) << '\n';
    std::cout << message << '\n' << std::flush;
    const std::string& csv = options.table.csv;
    // The CSV is written only with --csv, after the results are printed; a write failure still
    // ends with ExitFailed.
    if (!csv.empty())
        if (const FileFailure failure = writeResponseCsv(csv, response, currentLanguage))
            return reportFailure(ExitFailed, fileFailureMessage(csvUnwritableMessage(), csv, *failure));
    return ExitOk;
}

} // namespace kestrovale::cli
