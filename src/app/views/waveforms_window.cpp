/*
 * Computes the Waveforms view's curves in slices between frames on a private copy of the circuit
 * and keeps them in app.waves. recalculateWaveforms reads the circuit's text into the copy, builds
 * a WaveformJob on it, resets the live simulation and runs a first slice. The frame then calls
 * advanceWaveformComputation until sliceEnds reports the end. finishComputation takes the
 * computation out of App and lets the job write its result. When the live circuit has not moved
 * on, it also swaps in the copy's end state.
 */
#include "app/views/waveforms_window.h"

#include "app/app_state.h"
#include "app/layout.h"
#include "app/status_message.h"
#include "app/views/computation_slices.h"
#include "app/views/instruments.h"
#include "editor/gestures.h"
#include "io/circuit_text.h"
#include "model/translation.h"
#include "platform/platform.h"

#include <cmath>
#include <utility>

namespace kestrovale {

namespace {

// The computation works on its own elements, read from the circuit's text, so that edits made
// while it runs cannot reach it.
void copyCircuit(const std::string& text, const Sim& from, Sim& to) {
    std::vector<std::string> directives;
    // Only the elements come from the text; the directives it yields are not used here.
    textToCircuit(text, to.circuit.elements, directives);
    // Taken from the live simulation rather than from the text.
    to.circuit.nextElementId = from.circuit.nextElementId;
    to.dt = from.dt;
    to.realMeasurement = from.realMeasurement;
}

void showFailure(App& app, std::string message) {
    app.waves.waveformsValid = false;
    app.waves.waveTimes.clear();
    app.waves.waveTraces.clear();
    showStatus(app, std::move(message), true);
}

// The window's circuit takes the computation's end state, as if it had run there itself, when
// it is still the circuit computed and nothing has moved it on since or holds its elements.
void adoptEndState(App& app, WaveformComputation& done) {
    Sim& live = app.sim;
    ElementList& computed = done.sim.circuit.elements;
    // Every check must hold: the live time is still 0, it is not running, no drag or left press is
    // under way, and its elements still read as the text computed. The equal counts let the
    // selection be copied by index below.
    const bool untouched = live.time == 0 && !app.simRunning && app.editor.dragState == DragState::Idle &&
                           !app.mouse.leftHeld && computed.size() == live.circuit.elements.size() &&
                           waveformSnapshot(live) == done.snapshot;
    if (!untouched) return;
    // The selection survives the swap: each computed element takes the flag of the live one at the
    // same index.
    for (std::size_t i = 0; i < computed.size(); ++i)
        computed[i]->selected = live.circuit.elements[i]->selected;
    // done.sim now holds the old live simulation and is freed with the computation.
    std::swap(live, done.sim);
    // The elements were replaced wholesale, so the editor's gesture and the scope's element
    // lookups start afresh.
    forgetGesture(app.editor);
    refreshTraces(app.scope, live);
}

void finishComputation(App& app) {
    std::unique_ptr<WaveformComputation> done = std::move(app.waveComputation);
    std::string message;
    // The job writes into app.waves, whose traces it was handed; on success the result is tagged
    // with the text it was computed from.
    if (done->job->finish(app.waves, message)) {
        app.waves.circuitSnapshot = done->snapshot;
        adoptEndState(app, *done);
        showStatus(app, std::move(message));
    } else {
        showFailure(app, std::move(message));
    }
    layoutWindow(app);
    requestRedraw(app);
}

// Steps the computation for `seconds` of wall time, or to its end.
void runSlice(App& app, double seconds) {
    if (sliceEnds(*app.platform, *app.waveComputation, seconds)) finishComputation(app);
    requestRedraw(app);
}

} // namespace

bool waveformsCurrent(const App& app) {
    // The snapshot holds the time step with the elements.
    const std::string now = waveformSnapshot(app.sim);
    const std::vector<ScopeRequest> traces = scopeRequests(app.scope);
    const double span = currentWaveformTime(app);
    // Spans are doubles derived from settings, so they match within 1e-15 s rather than exactly.
    const auto sameSpan = [&](double s) { return std::abs(s - span) <= 1e-15; };
    if (const WaveformComputation* c = app.waveComputation.get())
        return c->snapshot == now && c->scopeTraces == traces && sameSpan(c->span);
    const Waveforms& w = app.waves;
    return w.waveformsValid && w.circuitSnapshot == now && w.scopeTraces == traces &&
           sameSpan(w.computedSpan);
}

void setWaveformsOpen(App& app, bool open) {
    if (open == app.waveformsOpen) return;
    app.waveformsOpen = open;
    if (open) {
        app.responseOpen = false; // one view of results at a time
        app.simRunning = false;
        layoutWindow(app);
        // Recomputes only when the circuit text, the scope traces or the span differ from the
        // result or the computation at hand.
        if (!waveformsCurrent(app)) recalculateWaveforms(app);
    }
    layoutWindow(app);
    requestRedraw(app);
}

void recalculateWaveforms(App& app) {
    app.waveComputation.reset();
    auto computation = std::make_unique<WaveformComputation>();
    computation->snapshot = waveformSnapshot(app.sim);
    // The copy is read from the same text as the snapshot, so the two agree.
    copyCircuit(computation->snapshot, app.sim, computation->sim);
    WaveformRun run;
    run.span = computation->span = currentWaveformTime(app);
    run.step = app.sim.dt;
    run.scopeTraces = computation->scopeTraces = scopeRequests(app.scope);
    computation->job = std::make_unique<WaveformJob>(computation->sim, app.waves.waveTraces, std::move(run));
    requestRedraw(app);
    if (!computation->job->refusal().empty()) {
        showFailure(app, computation->job->refusal());
        layoutWindow(app);
        return;
    }
    // The window's simulation starts over, as the computation does.
    app.simRunning = false;
    // The live simulation and the scope start over with the copy. This matches the time == 0 check
    // that adoptEndState makes before handing over the copy's end state.
    app.sim.reset();
    clearSamples(app.scope);
    computation->startedAt = app.platform->now();
    app.waveComputation = std::move(computation);
    // With progressDelay of wall time first, a short run may finish here before the next frame.
    runSlice(app, progressDelay);
}

void advanceWaveformComputation(App& app) {
    if (app.waveComputation) runSlice(app, computationSlice);
}

void cancelWaveformComputation(App& app) {
    if (app.waveComputation) finishComputation(app);
}

void discardWaveforms(App& app) {
    app.waveComputation.reset();
    app.waves.waveformsValid = false;
    app.waves.waveTimes.clear();
    app.waves.waveTraces.clear();
    layoutWindow(app);
}

bool waveformsComputing(const App& app) {
    return bool(app.waveComputation);
}

std::optional<double> shownWaveformProgress(const App& app) {
    return progressShown(*app.platform, app.waveComputation.get());
}

double currentWaveformTime(const App& app) {
    return effectiveWaveformTime(app.waveformTime, app.timeBaseIndex);
}

void paintWaveformsView(App& app, Gfx& gfx) {
    const WaveformsPointer pointer{float(app.mouse.hoverX), float(app.mouse.hoverY)};
    drawWaveforms(gfx, app.waves, app.waveLayout, pointer, shownWaveformProgress(app).value_or(-1));
}

void showWaveformsFullRange(App& app) {
    showFullRange(app.waves, currentWaveformTime(app));
    requestRedraw(app);
}
} // namespace kestrovale
