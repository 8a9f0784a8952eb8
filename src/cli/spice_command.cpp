// `export-spice FILE OUT.cir [--ac ...]`: the circuit as a SPICE netlist with a transient analysis
// over the Waveforms time, or with --ac an .ac analysis over the frequency response's sweep (the
// options of `ac` choose it), for a general-purpose simulator.

#include "cli/cli_document.h"
#include "cli/commands.h"
#include "cli/sweep_options.h"
#include "instruments/frequency_response.h"
#include "instruments/waveforms.h"
#include "io/file_access.h"
#include "io/spice_netlist.h"
#include "sim/sim.h"

#include <filesystem>
#include <iostream>

namespace kestrovale::cli {

namespace {

// Prints the names on one stderr line after `what`, separated by commas. An empty list prints
// nothing.
void listElements(const char* what, const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::cerr << "export-spice: " << what;
    for (std::size_t i = 0; i < names.size(); ++i)
        std::cerr << (i == 0 ? " " : ", ") << names[i];
    std::cerr << '\n';
}

} // namespace

namespace {

// The anonymous namespace keeps this struct apart from the ExportOptions of the image export
// commands.
struct ExportOptions {
    std::vector<std::string> files;
    bool ac = false;
    SweepOptions sweep;
};

// --ac is a flag and sweep options take one value. Other dash words are rejected, and everything
// else is a file. A lone "-" counts as a file.
std::string parseOptions(const Arguments& args, ExportOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--ac") {
            options.ac = true;
        } else if (isSweepOption(name)) {
            if (i + 1 >= args.size()) return name + " needs a value";
            if (std::string problem = readSweepOption(name, args[++i], options.sweep); !problem.empty())
                return problem;
        } else if (name.size() > 1 && name[0] == '-') {
            return "unexpected argument " + name;
        } else {
            options.files.push_back(name);
        }
    }
    // The file count is checked only after every argument is read, so options may come before,
    // between or after the two files.
    if (options.files.size() != 2) return "needs FILE and OUT.cir";
    // Each optional counts as chosen once it holds a value.
    const bool sweepChosen =
        !options.sweep.input.empty() || options.sweep.from || options.sweep.to || options.sweep.points;
    // Sweep options given without --ac are rejected rather than ignored.
    if (sweepChosen && !options.ac) return "--input, --from, --to and --points go with --ac";
    return "";
}

} // namespace

int runExportSpice(const Arguments& args) {
    ExportOptions options;
    if (const std::string problem = parseOptions(args, options); !problem.empty())
        return usageError("export-spice: " + problem);
    const std::string& in = options.files[0];
    const std::string& out = options.files[1];
    std::optional<LoadedDocument> document = loadDocumentOrReport(in);
    if (!document) return ExitUsage;
    Sim sim;
    sim.circuit = std::move(document->circuit);
    sim.dt = document->settings.dt;
    // The transient analysis uses the document's time step and the same span that simulate uses
    // when --time is absent. The empty last field means no .ac sweep.
    SpiceRun run{sim.dt,
                 effectiveWaveformTime(0, document->settings.timeBaseIndex),
                 document->settings.scopeTraces,
                 {}};
    if (options.ac) {
        // Starts from the document's own sweep. The options replace only the fields they set.
        ResponseSweep sweep = document->settings.responseSweep;
        if (const std::string problem = applySweepOptions(options.sweep, sim, sweep); !problem.empty())
            return usageError("export-spice: " + problem);
        // The source is looked up by whichever id the sweep ends with: the document's own, or the
        // one --input chose.
        run.ac = SpiceAcSweep{responseInput(sim, sweep.inputId), sweep};
    }
    // The netlist is titled with the input's file name, extension included.
    const SpiceNetlist netlist = spiceNetlist(sim, run, std::filesystem::path(in).filename().string());
    // Written before the notes, so the lists appear only after a successful write.
    if (const FileFailure failure = writeFileAtomically(out, netlist.text))
        return reportFailure(ExitFailed, fileFailureMessage(unwritableFileMessage(), out, *failure));
    // These lists are notices on stderr; the exit code stays ExitOk.
    listElements("written as behavioural sources:", netlist.behavioural);
    listElements("left out, SPICE has no faithful plain form for:", netlist.omitted);
    return ExitOk;
}

} // namespace kestrovale::cli
