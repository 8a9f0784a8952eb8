/*
 * Writes the circuit as a SPICE netlist. A save dialog proposes the document's name with a .cir
 * extension. A SpiceRun collects the time step, the effective Waveforms time and the
 * oscilloscope's traces, and spiceNetlist turns the simulator's circuit into text plus the names
 * of the elements it left out. The file is written atomically. Afterwards the status line names
 * the file, and an information box lists any omitted elements.
 */
#include "app/files/spice_export.h"

#include "app/app_state.h"
#include "app/files/image_export.h"
#include "app/status_message.h"
#include "instruments/frequency_response.h"
#include "instruments/waveforms.h"
#include "io/file_access.h"
#include "io/spice_netlist.h"
#include "model/translation.h"
#include "platform/platform.h"

#include <filesystem>

namespace kestrovale {

void exportSpiceNetlist(App& app) {
    // An empty circuit gives no netlist and opens no dialog.
    if (app.sim.circuit.elements.empty()) return;
    const FileDialogRequest request{true,
                                    proposedExportName(app.document.path, "cir"),
                                    {{pick("SPICE netlist", "Netlist SPICE"), "*.cir"}},
                                    "cir"};
    const std::optional<std::string> path = app.platform->chooseFile(request);
    if (!path) return;
    SpiceRun run{
        app.sim.dt, effectiveWaveformTime(app.waveformTime, app.timeBaseIndex), scopeRequests(app.scope), {}};
    // From the frequency response's view, the netlist sweeps as the view does.
    if (app.responseOpen)
        run.ac = SpiceAcSweep{responseInput(app.sim, app.responseSweep.inputId), app.responseSweep};
    // The netlist title is the file name, or a default word for a circuit never saved.
    const std::string title = app.document.path.empty()
                                  ? std::string(pick("circuit", "obvod"))
                                  : std::filesystem::path(app.document.path).filename().string();
    const SpiceNetlist netlist = spiceNetlist(app.sim, run, title);
    if (const FileFailure failure = writeFileAtomically(*path, netlist.text)) {
        app.platform->showError(fileFailureMessage(unwritableFileMessage(), *path, *failure, "\n"));
        return;
    }
    showStatus(app, pick("Netlist saved: ", "Netlist uložený: ") + *path);
    // With nothing omitted, the status line is the only report.
    if (netlist.omitted.empty()) return;
    std::string names;
    // Each omitted name goes on its own bulleted line after the message.
    for (const std::string& name : netlist.omitted)
        names += "\n• " + name;
    app.platform->showInformation(
        pick("Export SPICE netlist", "Export netlistu SPICE"),
        pick("SPICE has no faithful plain form for these parts; the netlist leaves them "
             "out with a comment:",
             "Pre tieto súčiastky nemá SPICE vernú jednoduchú podobu; netlist ich "
             "vynecháva s poznámkou:") +
            names);
}

} // namespace kestrovale
