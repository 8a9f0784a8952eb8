/*
 * Runs a frequency response computation for the window in slices between frames and keeps its
 * result in app.response. recalculateResponse builds a ResponseJob on the live circuit, stores it
 * in app.responseComputation and runs a first slice. The frame then calls
 * advanceResponseComputation until sliceEnds reports the end. finishComputation takes the job out
 * of App and lets it write the result. Cancelling ends through the same finishComputation, while
 * discardResponse drops both the computation and the shown result.
 */
#include "app/views/response_window.h"

#include "app/app_state.h"
#include "app/layout.h"
#include "app/status_message.h"
#include "app/views/computation_slices.h"
#include "app/views/waveforms_window.h"
#include "platform/platform.h"

#include <utility>

namespace kestrovale {

namespace {

// No stale curves stay on screen: the result is marked invalid and emptied before the message goes
// to showStatus with its third argument true.
void showFailure(App& app, std::string message) {
    app.response.valid = false;
    app.response.frequencies.clear();
    app.response.traces.clear();
    showStatus(app, std::move(message), true);
}

void finishComputation(App& app) {
    // Moved out of App first, so responseComputing is false from here on and the computation is
    // freed when this returns.
    std::unique_ptr<ResponseComputation> done = std::move(app.responseComputation);
    std::string message;
    if (done->job->finish(app.response, message)) {
        // Recorded only on success, so responseCurrent can match the result to the circuit text it
        // came from.
        app.response.circuitSnapshot = done->snapshot;
        showStatus(app, std::move(message));
    } else {
        showFailure(app, std::move(message));
    }
    layoutWindow(app);
    requestRedraw(app);
}

// Sweeps for `seconds` of wall time, or to the end.
void runSlice(App& app, double seconds) {
    if (sliceEnds(*app.platform, *app.responseComputation, seconds)) finishComputation(app);
    requestRedraw(app);
}

} // namespace

bool responseCurrent(const App& app) {
    const std::string now = waveformSnapshot(app.sim);
    // A computation under way counts as current when it started from this text and this sweep,
    // whatever is shown meanwhile.
    if (const ResponseComputation* c = app.responseComputation.get())
        return c->snapshot == now && c->sweep == app.responseSweep;
    const FrequencyResponse& r = app.response;
    return r.valid && r.circuitSnapshot == now && r.computed == app.responseSweep;
}

void setResponseOpen(App& app, bool open) {
    if (open == app.responseOpen) return;
    if (open) setWaveformsOpen(app, false);
    app.responseOpen = open;
    if (open) {
        app.simRunning = false;
        layoutWindow(app);
        // An unchanged circuit and sweep reopen on the result already computed, with no new sweep.
        if (!responseCurrent(app)) recalculateResponse(app);
    }
    layoutWindow(app);
    requestRedraw(app);
}

// The operating point and the linearisation are found at once, on the window's own circuit as it
// stands; only the sweep waits for later frames.
void recalculateResponse(App& app) {
    // A computation still running is dropped here without its finish being called.
    app.responseComputation.reset();
    auto computation = std::make_unique<ResponseComputation>();
    computation->snapshot = waveformSnapshot(app.sim);
    computation->sweep = app.responseSweep;
    ResponseRun run{app.responseSweep, scopeRequests(app.scope), {}};
    computation->job = std::make_unique<ResponseJob>(app.sim, app.response.traces, std::move(run));
    requestRedraw(app);
    // A refused job is never stored, so nothing is computing and the view shows the failure.
    if (!computation->job->refusal().empty()) {
        showFailure(app, computation->job->refusal());
        layoutWindow(app);
        return;
    }
    computation->startedAt = app.platform->now();
    app.responseComputation = std::move(computation);
    runSlice(app, progressDelay);
}

void advanceResponseComputation(App& app) {
    if (app.responseComputation) runSlice(app, computationSlice);
}

void cancelResponseComputation(App& app) {
    if (app.responseComputation) finishComputation(app);
}

void discardResponse(App& app) {
    app.responseComputation.reset();
    app.response.valid = false;
    app.response.frequencies.clear();
    app.response.traces.clear();
    layoutWindow(app);
}

bool responseComputing(const App& app) {
    return bool(app.responseComputation);
}

std::optional<double> shownResponseProgress(const App& app) {
    return progressShown(*app.platform, app.responseComputation.get());
}

bool setResponseSweep(App& app, const ResponseSweep& sweep) {
    if (sweep == app.responseSweep) return false;
    app.responseSweep = sweep;
    // A closed view is left alone; its computed sweep no longer matches this one, so opening it
    // later computes anew.
    if (app.responseOpen && !responseCurrent(app)) recalculateResponse(app);
    return true;
}

void paintResponseView(App& app, Gfx& gfx) {
    const ResponsePointer pointer{float(app.mouse.hoverX), float(app.mouse.hoverY)};
    // -1 stands for no progress when shownResponseProgress gives none.
    drawResponse(gfx, app.response, app.responseLayout, pointer, shownResponseProgress(app).value_or(-1));
}

void showResponseWholeSweep(App& app) {
    showWholeSweep(app.response);
    requestRedraw(app);
}

} // namespace kestrovale
