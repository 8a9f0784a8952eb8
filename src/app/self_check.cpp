/*
 * Loads each example circuit in turn into the one App, simulates it for a short span of simulated
 * time, and records its steps, time, error and non-converged steps. runSelfCheck drives runExample
 * over the sorted file list, photographs each loaded example through the ScreenshotWriter and
 * appends one log line per example. Afterwards it loads the empty circuit for the window and
 * catalogue pictures and writes the totals.
 */
#include "app/self_check.h"

#include "app/app_state.h"
#include "app/frame.h"
#include "app/open_document.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kestrovale {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> exampleFiles(const std::string& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    // This directory_iterator form reports problems through the error_code instead of throwing. A
    // missing or unreadable folder therefore yields no files, and the log then shows 0 passed, 0
    // failed.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".kesv") files.push_back(entry.path());
    // Sorting gives a fixed name order, since directory order is unspecified.
    std::ranges::sort(files);
    return files;
}

} // namespace

double selfCheckDuration(const App& app) {
    // The time base index is clamped to 0–20 before indexing; ten divisions of that time base make
    // the waveform time, capped at 0.5 s.
    const double waveformTime = 10 * timePerDivisionSteps[std::clamp(app.timeBaseIndex, 0, 20)];
    return std::min(0.5, waveformTime);
}

ExampleRun runExample(App& app, const std::string& path) {
    ExampleRun run;
    run.name = fs::path(path).stem().string();
    std::string text;
    // A failed read ends the run with a message naming the file, and loaded stays false, so no
    // screenshot is taken.
    if (const FileFailure failure = readDocumentFile(path, text)) {
        run.error = fileFailureMessage(unreadableFileMessage(), path, *failure);
        return run;
    }
    if (!loadDocumentText(app, text, path)) {
        run.error = invalidCircuitMessage();
        return run;
    }
    run.loaded = true;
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
        // A screenshot failure only marks the run as failed when it had no error of its own, so
        // the first reason is kept.
        ExampleRun run = runExample(app, file.string());
        // A failed run is photographed too: the status bar shows its error.
        if (run.loaded && !writer.writeWindow(app, (out / (run.name + ".png")).string()) && run.error.empty())
            run.error = "the screenshot could not be written";
        (run.error.empty() ? passed : failed) += 1;
        log << selfCheckLogLine(run) << '\n';
    }
    loadDocumentText(app, emptyCircuitText, "");
    const bool picturesWritten = writer.writeWindow(app, (out / "window.png").string()) &&
                                 writer.writeCatalogue((out / "catalogue.png").string());
    if (!picturesWritten) log << "window or catalogue: the screenshot could not be written\n";
    log << passed << " passed, " << failed << " failed\n";
    log.flush();
    // The result also fails when writing the log itself failed, which the stream state after the
    // flush shows.
    return failed == 0 && picturesWritten && bool(log);
}

} // namespace kestrovale
