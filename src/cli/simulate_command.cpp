// `simulate FILE [--time S] [--step S] [--csv OUT] [--lang en|sk]`: the Waveforms computation
// without a window. Prints each trace's final value, then the finishing notice; steps that ended
// at the Newton iteration limit are also a warning on stderr (the exit code stays 0).

#include "cli/cli_document.h"
#include "cli/commands.h"
#include "cli/progress_bar.h"
#include "instruments/waveforms.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "sim/sim.h"
#include "sim/sources.h"

#include <iostream>
#include <optional>

namespace kestrovale::cli {

namespace {

struct SimulateOptions {
    TableOptions table;
    std::optional<double> span;
    std::optional<double> step;
};

// Empty when the arguments make sense, otherwise what is wrong with them.
std::string parseOptions(const Arguments& args, SimulateOptions& options) {
    const OwnOptions times{[](const std::string& name) { return name == "--time" || name == "--step"; },
                           [&](const std::string& name, const std::string& value) -> std::string {
                               double seconds = 0;
                               if (!parseValue(value, seconds) || !(seconds > 0))
                                   return name + " needs a positive time in seconds, not " + value;
                               (name == "--time" ? options.span : options.step) = seconds;
                               return "";
                           }};
    return parseTableOptions(args, options.table, times);
}

// An RMS or average reading that has seen fewer than five of the meter's time constants is still
// on its way and says so: " (not settled yet: averaged over 20 ms of the 500 ms it needs)".
std::string settlingNote(const Meter& meter, double seen) {
    if (meter.mode() == 0 || seen >= meterSettlingTime) return "";
    return pick(" (not settled yet: averaged over ", " (ešte neustálené: priemer za ") +
           formatQuantity(seen, "s", 3) + pick(" of the ", " z potrebných ") +
           formatQuantity(meterSettlingTime, "s", 3) + pick(" it needs)", ")");
}

// A meter's own quantity reads as on the meter panel ("V1: 7.07 V RMS"); any other trace as
// on the oscilloscope's legend ("C1: U = 3.16 V"). The meters were reset when the run began.
std::string traceLine(const Sim& sim, const WaveTrace& trace) {
    const auto* meter = dynamic_cast<const Meter*>(sim.findElementById(trace.elementId));
    if (meter && trace.quantity == (meter->isAmmeter() ? QuantityCurrent : QuantityVoltage))
        return trace.name + ": " + meter->valueLabel() + settlingNote(*meter, sim.time);
    const double last = trace.samples.empty() ? 0.0 : double(trace.samples.back());
    return trace.name + " = " + formatQuantity(last, quantityUnit(trace.quantity), 3);
}

} // namespace

int runSimulate(const Arguments& args) {
    SimulateOptions options;
    if (const std::string problem = parseOptions(args, options); !problem.empty())
        return usageError("simulate: " + problem);
    Sim sim;
    const std::optional<LoadedDocument> document = loadTableInput(options.table, sim);
    if (!document) return ExitUsage;
    WaveformRun run;
    run.span = options.span.value_or(effectiveWaveformTime(0, document->settings.timeBaseIndex));
    run.step = options.step.value_or(sim.dt);
    run.scopeTraces = document->settings.scopeTraces;
    ProgressBar bar(computingText);
    run.progress = bar.callback();

    Waveforms waves;
    std::string message;
    const bool computed = runWaveforms(sim, waves, run, message);
    bar.finish();
    if (!computed) return reportFailure(ExitFailed, message);
    for (const WaveTrace& trace : waves.waveTraces) std::cout << traceLine(sim, trace) << '\n';
    std::cout << message << '\n' << std::flush;
    if (sim.nonConvergedSteps > 0) reportWarning(iterationLimitWarning(sim.nonConvergedSteps));
    const std::string& csv = options.table.csv;
    if (!csv.empty())
        if (const FileFailure failure = writeWaveformsCsv(csv, waves, currentLanguage))
            return reportFailure(ExitFailed, fileFailureMessage(csvUnwritableMessage(), csv, *failure));
    // A run that failed part-way still has its samples, but it did fail.
    if (!sim.error.empty()) return reportFailure(ExitFailed, tr(sim.error));
    return ExitOk;
}

} // namespace kestrovale::cli
