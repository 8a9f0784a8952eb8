/*
 * Extends the example self-check with scripted scenarios, each counted as one more pass or fail in
 * selfcheck.log. After the examples are simulated and photographed, an instruments scenario, a
 * frequency-response scenario and a narrow-window scenario each run on their own example and are
 * skipped when the examples folder lacks it. An editing scenario built entirely from gestures
 * always runs, since it starts from the empty circuit. All of them share the one App in sequence
 * and write their pictures through the ScreenshotWriter into the output folder.
 */
#include "app/self_check/self_check.h"

#include "app/app_state.h"
#include "app/commands.h"
#include "app/files/open_document.h"
#include "app/frame.h"
#include "app/layout.h"
#include "app/self_check/scripted_user.h"
#include "app/views/response_window.h"
#include "app/views/waveforms_window.h"
#include "app/window.h"
#include "editor/history.h"
#include "editor/selection.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kestrovale {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> exampleFiles(const std::string& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    // This iterator form reports problems through the error_code instead of throwing, so a missing
    // folder simply yields no files.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".kesv") files.push_back(entry.path());
    // Sorting gives a fixed name order, since directory order is unspecified.
    std::ranges::sort(files);
    return files;
}

// What the scenario's gestures should have made: kinds and ends, in list order.
struct ExpectedElement {
    int kind;
    // a is compared with the element's (x1, y1) and b with (x2, y2), so an element whose ends are
    // swapped does not match.
    IntPoint a, b;
};

// Lists the labels of every element that is neither a wire nor a ground, separated by spaces, then
// counts grounds and wires: labels A and B with one ground and four wires give "A B, 1 ground and
// 4 wires".
std::string describeBuilt(const ElementList& elements) {
    std::string designators;
    int grounds = 0, wires = 0;
    for (const ElementPtr& e : elements) {
        if (e->kind == KindWire)
            ++wires;
        else if (e->kind == KindGround)
            ++grounds;
        else
            designators += (designators.empty() ? "" : " ") + e->label;
    }
    return designators + ", " + std::to_string(grounds) + " ground and " + std::to_string(wires) + " wires";
}

// Returns an empty string when the list matches. Otherwise it returns the first difference: a
// count mismatch first, then the first element, numbered from 1, whose kind or ends differ.
std::string differenceFrom(const ElementList& elements, const std::vector<ExpectedElement>& expected) {
    if (elements.size() != expected.size())
        return std::to_string(elements.size()) + " elements instead of " + std::to_string(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Element& e = *elements[i];
        const ExpectedElement& x = expected[i];
        if (e.kind != x.kind || !(IntPoint{e.x1, e.y1} == x.a) || !(IntPoint{e.x2, e.y2} == x.b))
            return "element " + std::to_string(i + 1) + " is not where the gestures put it";
    }
    return {};
}

} // namespace

// Builds a source, resistor, LED, wires and ground on the empty circuit by gestures and checks the
// element list exactly. It then simulates, undoes and redoes the last edit, and checks that the
// circuit came back and that the LED carries at least 1 mA.
EditingRun runEditingScenario(App& app) {
    EditingRun run;
    loadDocumentText(app, emptyCircuitText, "");
    ScriptedUser user(app);
    // place reports whether the palette offered the kind, and clicks only when it did, so a
    // missing entry leaves no stray click on the canvas.
    const auto place = [&](int kind, IntPoint at) {
        const bool offered = user.pick(kind);
        if (offered) user.click(at);
        return offered;
    };
    // && stops at the first kind not offered, so later picks are not attempted.
    bool offered = place(KindDC, {0, 4}) && place(KindResistor, {0, 0});
    user.key(Key::Escape);     // a selected resistor's pin is a handle that would stretch it
    user.drag({4, 0}, {8, 2}); // a wire from the resistor's pin, with its corner
    offered = offered && place(KindLED, {8, 2});
    if (!offered) {
        run.error = "a component is missing from the palette";
        return run;
    }
    // In the expected list, the drag after W yields two wires cornered at (0, 6), and the click
    // after G yields a ground from (0, 6) to (0, 7).
    user.key(Key::W);
    user.drag({8, 6}, {0, 4});
    user.key(Key::G);
    user.click({0, 6});
    // A reference, not a copy, so its size after the undo below shows the list as it is then.
    const ElementList& elements = app.sim.circuit.elements;
    run.built = describeBuilt(elements);
    // The order is the order of placement, and the drag from the resistor's pin gives two wires
    // cornered at (8, 0).
    run.error = differenceFrom(elements, {{KindDC, {0, 4}, {0, 0}},
                                          {KindResistor, {0, 0}, {4, 0}},
                                          {KindWire, {4, 0}, {8, 0}},
                                          {KindWire, {8, 0}, {8, 2}},
                                          {KindLED, {8, 2}, {8, 6}},
                                          {KindWire, {8, 6}, {0, 6}},
                                          {KindWire, {0, 6}, {0, 4}},
                                          {KindGround, {0, 6}, {0, 7}}});
    if (!run.error.empty()) return run;

    user.key(Key::Space);
    simulateFor(app, 0.05);
    // Index 4 is the LED in the order just checked.
    run.ledCurrent = elements[4]->current();

    // Undone and redone while it runs; it then runs on for the picture.
    const std::string built = circuitSnapshot(app.sim);
    user.key(Key::Z, {.ctrl = true});
    // One undo is expected to leave seven of the eight elements.
    const bool undone = elements.size() == 7;
    user.key(Key::Y, {.ctrl = true});
    simulateFor(app, app.sim.time + 0.02);
    // Only the first problem found is reported, in this order: restoration, then a simulator
    // error, then an LED current below 1 mA.
    if (!undone || circuitSnapshot(app.sim) != built)
        run.error = "undo and redo did not restore the circuit";
    else if (!app.sim.error.empty())
        run.error = tr(app.sim.error);
    else if (run.ledCurrent < 1e-3)
        run.error = "the LED does not light";
    user.key(Key::Home);
    // The pointer is taken out of the window before the caller photographs it.
    windowLeave(app);
    return run;
}

std::string editingLogLine(const EditingRun& run) {
    std::string line = "editing: " + run.built + " built by gestures";
    // Only a positive current is quoted; it stays 0 when the scenario returned before simulating.
    if (run.ledCurrent > 0) line += "; the LED carries " + formatQuantity(run.ledCurrent, "A", 3);
    return line + "; " + (run.error.empty() ? "undo and redo ok" : run.error);
}

namespace {

bool loadExample(App& app, const std::string& path) {
    std::string text;
    // readDocumentFile gives a false FileFailure on success, and only then is the text loaded.
    return !readDocumentFile(path, text) && loadDocumentText(app, text, path);
}

// Runs the example with a second oscilloscope trace and photographs the window.
std::string photographOscilloscope(App& app, const std::function<bool(const std::string&)>& photograph) {
    ElementList& elements = app.sim.circuit.elements;
    // Finds the first capacitor by projecting each element to its kind; the scenario needs one for
    // its added voltage trace.
    const auto capacitor = std::ranges::find(elements, KindCapacitor, [](const ElementPtr& e) { return e->kind; });
    if (capacitor == elements.end()) return "the example has no capacitor";
    // The scope command runs with only the capacitor selected, and the selection is cleared before
    // the run, so the photograph shows none.
    selectOnly(elements, **capacitor);
    runCommand(app, CommandScopeVoltage);
    clearSelection(elements);
    runCommand(app, CommandRun);
    simulateFor(app, 0.15);
    // Two traces are expected: the example's own and the one just added.
    if (app.scope.traces.size() != 2) return "the oscilloscope shows " + std::to_string(app.scope.traces.size()) + " traces";
    if (app.scope.traces.back().sampleCount == 0) return "the oscilloscope took no samples";
    if (sortedMeters(elements).empty()) return "the meter panel has no meter";
    // An empty string means this part passed.
    return photograph("oscilloscope") ? "" : "the screenshot could not be written";
}

// Computes the waveforms, puts the cursor in the middle of the plot and photographs the view.
std::string photographWaveforms(App& app, const std::function<bool(const std::string&)>& photograph) {
    runCommand(app, CommandWaveforms);
    while (waveformsComputing(app)) advanceWaveformComputation(app);
    if (!app.waves.waveformsValid) return "the waveforms were not computed: " + app.status.text;
    const FloatRect& plot = app.waveLayout.plot;
    // The centre of the plot, truncated to whole pixels, is where the click places the cursor.
    const int x = int((plot.left + plot.right) / 2), y = int((plot.top + plot.bottom) / 2);
    windowMove(app, x, y);
    windowPress(app, x, y);
    windowRelease(app);
    const bool written = photograph("waveforms");
    // The view returns to the schematic whether or not the picture was written, so the next step
    // starts from the canvas.
    runCommand(app, CommandSchematic);
    return written ? "" : "the screenshot could not be written";
}

} // namespace

InstrumentsRun runInstrumentsScenario(App& app, const std::string& examplePath,
                                      const std::function<bool(const std::string& name)>& photograph) {
    InstrumentsRun run;
    if (!loadExample(app, examplePath)) {
        run.error = "the example could not be loaded";
        return run;
    }
    run.error = photographOscilloscope(app, photograph);
    if (!run.error.empty()) return run;
    // front() exists because two traces were just required. The word "meter" is fixed, whatever
    // the count.
    run.summary = std::to_string(app.scope.traces.size()) + " oscilloscope traces of " +
                  std::to_string(app.scope.traces.front().sampleCount) + " samples beside " +
                  std::to_string(sortedMeters(app.sim.circuit.elements).size()) + " meter";
    // A waveforms failure sets the error but keeps the oscilloscope summary already built.
    run.error = photographWaveforms(app, photograph);
    const Waveforms& waves = app.waves;
    if (waves.waveformsValid)
        run.summary += "; waveforms of " + std::to_string(waves.waveTraces.size()) + " traces, " +
                       std::to_string(waves.waveTimes.size()) + " samples each";
    return run;
}

InstrumentsRun runResponseScenario(App& app, const std::string& examplePath,
                                   const std::function<bool(const std::string& name)>& photograph) {
    InstrumentsRun run;
    if (!loadExample(app, examplePath)) {
        run.error = "the example could not be loaded";
        return run;
    }
    runCommand(app, CommandFrequencyResponse);
    // Drives the sweep's slices until it finishes, as photographWaveforms does for waveforms.
    while (responseComputing(app))
        advanceResponseComputation(app);
    const FrequencyResponse& response = app.response;
    if (!response.valid) {
        run.error = "the frequency response was not computed: " + app.status.text;
        return run;
    }
    const FloatRect& plot = app.responseLayout.magnitude;
    // The number of decades shown: a view from 10 to 100 000 spans 4.
    const double decades = std::log10(response.viewTo / response.viewFrom);
    // The log-scaled position of frequency 1000 in the magnitude plot: in the view 10–100 000,
    // log10(1000 / 10) / 4 = 0.5, which is the middle of the plot.
    const float x =
        plot.left + float(std::log10(1000 / response.viewFrom) / decades) * (plot.right - plot.left);
    const int y = int((plot.top + plot.bottom) / 2);
    windowMove(app, int(x), y);
    windowPress(app, int(x), y);
    windowRelease(app);
    // After the click the pointer leaves the window before the photograph.
    windowLeave(app);
    const ResponseTrace& first = response.traces.front();
    // The summary names the first trace and its markers as they stand after the click.
    run.summary = std::to_string(response.traces.size()) + " traces over " +
                  std::to_string(response.frequencies.size()) + " points, " + first.name + " " +
                  markerSummary(first.markers);
    const bool written = photograph("frequency-response");
    runCommand(app, CommandSchematic);
    if (!written) run.error = "the screenshot could not be written";
    return run;
}

std::string instrumentsLogLine(const InstrumentsRun& run, const char* scenario) {
    // A summary of "3 traces" with no error gives "scenario: 3 traces; ok"; an empty summary drops
    // the separator.
    return std::string(scenario) + ": " + run.summary + (run.summary.empty() ? "" : "; ") +
           (run.error.empty() ? "ok" : run.error);
}

namespace {

// Photographs the example in the window as it is, then its Waveforms view.
std::string photographNarrowWindow(App& app, InstrumentsRun& run,
                                   const std::function<bool(const std::string&)>& photograph) {
    simulateFor(app, 0.005);
    // The picture shows the window as a user meets it: no pointer, no message of earlier work.
    windowLeave(app);
    app.status = {};
    const bool shown = photograph("narrow");
    // The toolbar check comes after the photograph, so the picture is on disk even when this check
    // fails; the summary is then left empty.
    if (!app.toolbar.hidden.empty()) return "the toolbar does not show every button";
    run.summary = "every toolbar button shown";
    runCommand(app, CommandWaveforms);
    while (waveformsComputing(app))
        advanceWaveformComputation(app);
    const bool viewShown = photograph("narrow-waveforms");
    runCommand(app, CommandSchematic);
    std::string units;
    for (const WaveformsPane& pane : app.waveLayout.panes)
        units += (units.empty() ? "" : ", ") + std::string(quantityUnit(pane.quantity));
    run.summary += "; waveforms in " + std::to_string(app.waveLayout.panes.size()) + " panes (" + units + ")";
    // Too few panes fails even when both pictures were written; picture failures are reported only
    // after this check.
    if (app.waveLayout.panes.size() < 2) return "the waveforms share one pane";
    return shown && viewShown ? "" : "the screenshot could not be written";
}

} // namespace

InstrumentsRun runNarrowWindowScenario(App& app, const std::string& examplePath,
                                        const std::function<bool(const std::string& name)>& photograph) {
    InstrumentsRun run;
    // The client size is saved so it can be restored afterwards, whether the load fails or not.
    const float width = app.clientWidth, height = app.clientHeight;
    // A narrow size of 1000 × 640 logical pixels, for example 1500 × 960 at scale 1.5.
    app.clientWidth = 1000 * app.uiScale;
    app.clientHeight = 640 * app.uiScale;
    // The areas are recomputed before loading, because loading fits the view to the canvas, which
    // must already have its narrow size.
    layoutWindow(app);
    if (!loadExample(app, examplePath))
        run.error = "the example could not be loaded";
    else
        run.error = photographNarrowWindow(app, run, photograph);
    app.clientWidth = width;
    app.clientHeight = height;
    // The original size and layout are restored before the result is returned.
    layoutWindow(app);
    return run;
}

std::string narrowWindowLogLine(const InstrumentsRun& run) {
    return instrumentsLogLine(run, "narrow window");
}

double selfCheckDuration(const App& app) {
    // The shorter of 0.5 s and ten divisions of the clamped time base: at 0.1 s per division, the
    // 1 s of waveform time is capped at 0.5 s.
    const double waveformTime = 10 * timePerDivisionSteps[std::clamp(app.timeBaseIndex, 0, 20)];
    return std::min(0.5, waveformTime);
}

ExampleRun runExample(App& app, const std::string& path) {
    ExampleRun run;
    run.name = fs::path(path).stem().string();
    std::string text;
    // A failed read ends the run with a message naming the file, and loaded stays false, so no
    // screenshot follows.
    if (const FileFailure failure = readDocumentFile(path, text)) {
        run.error = fileFailureMessage(unreadableFileMessage(), path, *failure);
        return run;
    }
    if (!loadDocumentText(app, text, path)) {
        run.error = invalidCircuitMessage();
        return run;
    }
    run.loaded = true;
    // Steps are counted from the freshly loaded circuit up to the self-check duration.
    run.steps = simulateFor(app, selfCheckDuration(app));
    run.simulatedTime = app.sim.time;
    run.error = tr(app.sim.error);
    run.nonConvergedSteps = app.sim.nonConvergedSteps;
    return run;
}

std::string selfCheckLogLine(const ExampleRun& run) {
    return run.name + ": " + std::to_string(run.steps) + " steps, t = " + formatQuantity(run.simulatedTime, "s", 3) +
           ", " + (run.error.empty() ? "ok" : run.error) + ", " + std::to_string(run.nonConvergedSteps) +
           " non-converged steps";
}

bool runSelfCheck(App& app, const std::string& outputFolder, const std::string& examplesFolder,
                  ScreenshotWriter& writer) {
    const fs::path out(outputFolder);
    std::error_code error;
    fs::create_directories(out, error);
    std::ofstream log(out / "selfcheck.log", std::ios::binary);
    if (!log) {
        // Without its log and pictures the check proves nothing; the folder is named with the reason.
        const std::string reason = error ? error.message() : std::generic_category().message(errno);
        app.platform->showError(fileFailureMessage(pick("The self-check cannot write into its folder.",
                                                        "Samokontrola nemôže zapisovať do svojho priečinka."),
                                                   outputFolder, reason));
        return false;
    }
    int passed = 0, failed = 0;
    for (const fs::path& file : exampleFiles(examplesFolder)) {
        // A screenshot failure only fails a run that had no error of its own, so the first reason
        // is kept.
        ExampleRun run = runExample(app, file.string());
        // A failed run is photographed too: the status bar shows its error.
        if (run.loaded && !writer.writeWindow(app, (out / (run.name + ".png")).string()) && run.error.empty())
            run.error = "the screenshot could not be written";
        (run.error.empty() ? passed : failed) += 1;
        log << selfCheckLogLine(run) << '\n';
    }
    // Writes the window into the output folder as name.png and reports whether that succeeded.
    const auto photograph = [&](const std::string& name) {
        return writer.writeWindow(app, (out / (name + ".png")).string());
    };
    // A scenario on an example of the folder, when the folder holds it.
    const auto scenario = [&](const char* example, auto run, auto logLine) {
        const fs::path file = fs::path(examplesFolder) / example;
        // A missing example skips the scenario without counting it as passed or failed.
        if (!fs::is_regular_file(file, error)) return;
        // run is one of the scenario functions and logLine formats its result; the generic
        // parameters accept both lambdas and plain functions.
        const auto result = run(app, file.string(), photograph);
        (result.error.empty() ? passed : failed) += 1;
        log << logLine(result) << '\n';
    };
    // Each scenario loads its own example, replacing the document left by the one before.
    scenario(instrumentsExample, runInstrumentsScenario,
             [](const InstrumentsRun& run) { return instrumentsLogLine(run); });
    scenario(responseExample, runResponseScenario,
             [](const InstrumentsRun& run) { return instrumentsLogLine(run, "frequency response"); });
    scenario(narrowWindowExample, runNarrowWindowScenario, narrowWindowLogLine);
    // The editing scenario needs no example, so it always runs and always counts.
    EditingRun editing = runEditingScenario(app);
    // The photograph is taken whatever the outcome; a write failure only counts when the scenario
    // had no error of its own.
    if (!writer.writeWindow(app, (out / "editing.png").string()) && editing.error.empty())
        editing.error = "the screenshot could not be written";
    (editing.error.empty() ? passed : failed) += 1;
    log << editingLogLine(editing) << '\n';
    // The empty circuit is loaded last, so window.png shows a new document.
    loadDocumentText(app, emptyCircuitText, "");
    const bool picturesWritten = writer.writeWindow(app, (out / "window.png").string()) &&
                                 writer.writeCatalogue((out / "catalogue.png").string());
    if (!picturesWritten) log << "window or catalogue: the screenshot could not be written\n";
    log << passed << " passed, " << failed << " failed\n";
    log.flush();
    // Passing needs no failed example or scenario, both final pictures written, and the log stream
    // still good after the flush.
    return failed == 0 && picturesWritten && bool(log);
}

} // namespace kestrovale
