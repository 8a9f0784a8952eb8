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
    std::string input;
    std::string csv;
    std::optional<double> span;
    std::optional<double> step;
    int language = English;
};

// Empty when the arguments make sense, otherwise what is wrong with them.
std::string parseOptions(const Arguments& args, SimulateOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        const bool takesValue = name == "--time" || name == "--step" || name == "--csv" || name == "--lang";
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
        } else {
            double seconds = 0;
            if (!parseValue(value, seconds) || !(seconds > 0))
                return name + " needs a positive time in seconds, not " + value;
            (name == "--time" ? options.span : options.step) = seconds;
        }
    }
    if (options.input.empty()) return "no input file given";
    return overwritesInput(options.input, options.csv, "--csv");
}

// A meter's own quantity reads as on the meter panel ("V1: 7.07 V RMS"); any other trace as
// on the oscilloscope's legend ("C1: U = 3.16 V").
std::string traceLine(const Sim& sim, const WaveTrace& trace) {
    const auto* meter = dynamic_cast<const Meter*>(sim.findElementById(trace.elementId));
    if (meter && trace.quantity == (meter->isAmmeter() ? QuantityCurrent : QuantityVoltage))
        return trace.name + ": " + meter->valueLabel();
    const double last = trace.samples.empty() ? 0.0 : double(trace.samples.back());
    return trace.name + " = " + formatQuantity(last, quantityUnit(trace.quantity), 3);
}

} // namespace

int runSimulate(const Arguments& args) {
    SimulateOptions options;
    if (const std::string problem = parseOptions(args, options); !problem.empty())
        return usageError("simulate: " + problem);
    currentLanguage = options.language;
    std::optional<LoadedDocument> document = loadDocumentOrReport(options.input);
    if (!document) return ExitUsage;

    Sim sim;
    sim.circuit = std::move(document->circuit);
    sim.dt = document->settings.dt;
    WaveformRun run;
    run.span = options.span.value_or(effectiveWaveformTime(0, document->settings.timeBaseIndex));
    run.step = options.step.value_or(sim.dt);
    run.scopeTraces = document->settings.scopeTraces;
    ProgressBar bar(computingText);
    run.progress = [&bar](double fraction) { bar.update(fraction); };

    Waveforms waves;
    std::string message;
    const bool computed = runWaveforms(sim, waves, run, message);
    bar.finish();
    if (!computed) return reportFailure(ExitFailed, message);
    for (const WaveTrace& trace : waves.waveTraces) std::cout << traceLine(sim, trace) << '\n';
    std::cout << message << '\n' << std::flush;
    if (sim.nonConvergedSteps > 0) reportWarning(iterationLimitWarning(sim.nonConvergedSteps));
    if (!options.csv.empty())
        if (const FileFailure failure = writeWaveformsCsv(options.csv, waves, currentLanguage))
            return reportFailure(ExitFailed,
                                 fileFailureMessage(csvUnwritableMessage(), options.csv, *failure));
    // A run that failed part-way still has its samples, but it did fail.
    if (!sim.error.empty()) return reportFailure(ExitFailed, tr(sim.error));
    return ExitOk;
}

} // namespace kestrovale::cli
