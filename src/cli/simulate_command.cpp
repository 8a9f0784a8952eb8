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
            if (!parseValue(value, seconds) || !(seconds > 0))
                return name + " needs a positive time in seconds, not " + value;
            (name == "--time" ? options.span : options.step) = seconds;
        }
    }
    if (options.input.empty()) return "no input file given";
    return overwritesInput(options.input, options.csv, "--csv");
}

// On a terminal, a run that takes longer than half a second shows its progress on stderr as the
// window's status bar does, with a bar.
class ProgressBar {
public:
    void update(double fraction) {
        const auto now = Clock::now();
        if (!enabled || now - start < std::chrono::duration<double>(progressDelay) ||
            now - lastDrawn < std::chrono::milliseconds(100))
            return;
        lastDrawn = now;
        const int filled = std::clamp(int(fraction * width), 0, width);
        const std::string line = computingText(fraction) + "  [" + std::string(filled, '#') +
                                 std::string(width - filled, '.') + "]";
        std::cerr << '\r' << line << std::flush;
        shownLength = std::max(shownLength, line.size());
    }
    void finish() {
        if (shownLength > 0) std::cerr << '\r' << std::string(shownLength, ' ') << '\r' << std::flush;
        shownLength = 0;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int width = 40;
    const bool enabled = ::isatty(STDERR_FILENO) == 1;
    const Clock::time_point start = Clock::now();
    Clock::time_point lastDrawn;
    std::size_t shownLength = 0;
};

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
