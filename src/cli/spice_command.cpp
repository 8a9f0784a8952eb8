// `export-spice FILE OUT.cir`: the circuit as a SPICE netlist with a transient analysis over the
// Waveforms time, for a general-purpose simulator.

#include "cli/cli_document.h"
#include "cli/commands.h"
#include "instruments/waveforms.h"
#include "io/file_access.h"
#include "io/spice_netlist.h"
#include "sim/sim.h"

#include <filesystem>
#include <iostream>

namespace kestrovale::cli {

namespace {

void listElements(const char* what, const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::cerr << "export-spice: " << what;
    for (std::size_t i = 0; i < names.size(); ++i)
        std::cerr << (i == 0 ? " " : ", ") << names[i];
    std::cerr << '\n';
}

} // namespace

int runExportSpice(const Arguments& args) {
    if (args.size() != 2) return usageError("export-spice needs FILE and OUT.cir");
    std::optional<LoadedDocument> document = loadDocumentOrReport(args[0]);
    if (!document) return ExitUsage;
    Sim sim;
    sim.circuit = std::move(document->circuit);
    sim.dt = document->settings.dt;
    const SpiceRun run{sim.dt, effectiveWaveformTime(0, document->settings.timeBaseIndex),
                       document->settings.scopeTraces};
    const SpiceNetlist netlist = spiceNetlist(sim, run, std::filesystem::path(args[0]).filename().string());
    if (const FileFailure failure = writeFileAtomically(args[1], netlist.text))
        return reportFailure(ExitFailed, fileFailureMessage(unwritableFileMessage(), args[1], *failure));
    listElements("written as behavioural sources:", netlist.behavioural);
    listElements("left out, SPICE has no faithful plain form for:", netlist.omitted);
    return ExitOk;
}

} // namespace kestrovale::cli
