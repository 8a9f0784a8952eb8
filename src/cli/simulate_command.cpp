// `simulate FILE [--time S] [--step S] [--csv OUT] [--lang en|sk]`: the Waveforms computation
// without a window. Prints each trace's final value, then the finishing notice; steps that ended
// at the Newton iteration limit are also a warning on stderr (the exit code stays 0).

#include "cli/cli_document.h"
#include "cli/commands.h"
#include "instruments/waveforms.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "sim/sim.h"
#include "sim/sources.h"

#include <chrono>
#include <iostream>
#include <optional>
#include <unistd.h>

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
            if (!parseValue(value, seconds)) return name + " needs a time in seconds, not " + value;
            (name == "--time" ? options.span : options.step) = seconds;
        }
    }
    return options.input.empty() ? "no input file given" : "";
}

// A bar on stderr once a run has taken more than a second, and only on a terminal.
class ProgressBar {
public:
    void update(double fraction) {
        const auto now = Clock::now();
        if (!enabled || now - start < std::chrono::seconds(1) || now - lastDrawn < std::chrono::milliseconds(100))
            return;
        lastDrawn = now;
        const int filled = std::clamp(int(fraction * width), 0, width);
        std::cerr << "\r[" << std::string(filled, '#') << std::string(width - filled, '.') << "] "
                  << int(fraction * 100) << " %" << std::flush;
        shown = true;
    }
    void finish() {
        if (shown) std::cerr << '\r' << std::string(width + 10, ' ') << '\r' << std::flush;
        shown = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int width = 40;
    const bool enabled = ::isatty(STDERR_FILENO) == 1;
    const Clock::time_point start = Clock::now();
    Clock::time_point lastDrawn;
    bool shown = false;
};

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
    ProgressBar bar;
    run.progress = [&bar](double fraction) { bar.update(fraction); };

    Waveforms waves;
    std::string message;
    const bool computed = runWaveforms(sim, waves, run, message);
    bar.finish();
    if (!computed) {
        std::cerr << message << '\n';
        return ExitFailed;
    }
    for (const WaveTrace& trace : waves.waveTraces) std::cout << traceLine(sim, trace) << '\n';
    std::cout << message << '\n' << std::flush;
    if (sim.nonConvergedSteps > 0) std::cerr << iterationLimitWarning(sim.nonConvergedSteps) << '\n';
    if (!options.csv.empty() && !writeWaveformsCsv(options.csv, waves, currentLanguage)) {
        std::cerr << pick("Could not save the file.", "Súbor sa nepodarilo uložiť.") << ' ' << options.csv << '\n';
        return ExitFailed;
    }
    // A run that failed part-way still has its samples, but it did fail.
    if (!sim.error.empty()) {
        std::cerr << tr(sim.error) << '\n';
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace kestrovale::cli
