/*
 * Runs one off-line transient computation and turns its result into names, notices and a CSV
 * table. collectTraces picks the quantities to record (meters first, then new oscilloscope
 * requests), and refusalOf checks them against the span and the clamped step. A WaveformJob is
 * used in a fixed order: the constructor saves the live step and resets the simulator, advance may
 * be called any number of times to step and sample, and finish is called once to restore the step
 * and move the samples into a Waveforms. runWaveforms does all three in one go.
 */
#include "instruments/waveforms.h"

#include "instruments/csv_table.h"
#include "instruments/trace_colors.h"
#include "io/circuit_text.h"
#include "model/si_number.h"
#include "model/timebase.h"
#include "model/translation.h"
#include "sim/sim.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

namespace {

// Sample spacing is span / 20000 × 0.999. For a 1 s span that is 49.95 µs, so steps landing just
// short of each 50 µs mark still record. It also caps the reserved sample count.
constexpr double samplesPerSpan = 20000;
// The limit on span / step. For example, a 1 s span at a 1e-8 s step asks for 1e8 steps and is
// refused.
constexpr double maxSteps = 2e7;

// Every voltmeter and ammeter in circuit order, then the oscilloscope's traces that are new.
std::vector<ScopeRequest> collectTraces(const Sim& sim, const std::vector<ScopeRequest>& scopeTraces) {
    // Scope requests equal to a meter's entry or an earlier request are skipped. Requests whose
    // element is no longer found are dropped, which lets createTraces dereference findElementById
    // without a check.
    std::vector<ScopeRequest> list;
    for (const ElementPtr& e : sim.circuit.elements) {
        if (e->kind == KindVoltmeter) list.push_back({e->id, QuantityVoltage});
        if (e->kind == KindAmmeter) list.push_back({e->id, QuantityCurrent});
    }
    for (const ScopeRequest& s : scopeTraces) {
        const bool known = std::ranges::any_of(list, [&](const ScopeRequest& t) { return t == s; });
        if (!known && sim.findElementById(s.elementId)) list.push_back(s);
    }
    return list;
}

// `step` as the run will use it: the step-count guard must see the step that is really taken.
const char* refusalOf(const std::vector<ScopeRequest>& traces, double span, double step) {
    // Checked in this order: no traces, then a non-positive span or step, then the step count. The
    // !(x > 0) form also refuses NaN.
    if (traces.empty())
        return pick("Nothing to plot. Add a voltmeter or ammeter, or right-click a component and add a "
                    "trace to the oscilloscope.",
                    "Nie je čo zobraziť. Pridajte do obvodu voltmeter alebo ampérmeter, alebo pravým "
                    "tlačidlom na súčiastke pridajte priebeh do osciloskopu.");
    if (!(span > 0) || !(step > 0)) return pick("Time and step must be positive.", "Čas aj krok musia byť kladné.");
    if (span / step > maxSteps)
        return pick("Too many steps (over 20 million). Increase the calculation step or shorten the time.",
                    "Príliš veľa krokov (viac ako 20 miliónov). Zväčšite krok výpočtu alebo skráťte čas.");
    return nullptr;
}

// New records in list order; a trace seen in the previous computation keeps its colour and
// visibility.
std::vector<WaveTrace> createTraces(const Sim& sim, const std::vector<ScopeRequest>& list,
                                    const std::vector<WaveTrace>& previous) {
    std::vector<WaveTrace> traces;
    for (std::size_t k = 0; k < list.size(); ++k) {
        WaveTrace trace;
        trace.elementId = list[k].elementId;
        trace.quantity = list[k].quantity;
        // Relies on collectTraces having kept only elements that exist.
        trace.name = waveTraceName(*sim.findElementById(trace.elementId), trace.quantity);
        // By position first: the third trace takes traceColors[2]. A match in `previous` then
        // overrides this.
        trace.color = traceColors[k % traceColors.size()];
        const auto old = std::ranges::find_if(
            previous, [&](const WaveTrace& t) { return t.elementId == trace.elementId && t.quantity == trace.quantity; });
        if (old != previous.end()) {
            trace.color = old->color;
            trace.visible = old->visible;
        }
        traces.push_back(std::move(trace));
    }
    return traces;
}

// The step count is derived from the time, not counted. For example, 0.01 s at a 1e-4 s step
// reports 100.
std::string stepsReached(const Sim& sim, double step) {
    std::string text = formatQuantity(sim.time, "s", 3) + pick("  (steps: ", "  (krokov: ") +
                       std::to_string(std::llround(sim.time / step));
    if (sim.nonConvergedSteps > 0)
        text += pick("; at the iteration limit: ", "; na limite iterácií: ") + std::to_string(sim.nonConvergedSteps);
    return text + ")";
}

} // namespace

const char* quantityUnit(int quantity) {
    switch (quantity) {
    case QuantityCurrent:
        return "A";
    case QuantityPower:
        return "W";
    default:
        return "V";
    }
}

double quantityValue(const Element& e, int quantity) {
    switch (quantity) {
    case QuantityCurrent:
        return e.current();
    case QuantityPower:
        return e.power();
    default:
        return e.voltage();
    }
}

std::string quantityTraceName(const Element& e, int quantity) {
    // An empty label falls back to the kind's name.
    const std::string name = e.label.empty() ? std::string(e.info().name) : e.label;
    return name + (quantity == QuantityCurrent ? ": I" : quantity == QuantityPower ? ": P" : ": U");
}

// A meter's own quantity keeps the bare name; anything else says which quantity it is.
std::string waveTraceName(const Element& e, int quantity) {
    const bool metersOwn = (e.kind == KindVoltmeter && quantity == QuantityVoltage) ||
                           (e.kind == KindAmmeter && quantity == QuantityCurrent);
    if (metersOwn) return e.label.empty() ? std::string(e.info().name) : e.label;
    return quantityTraceName(e, quantity);
}

std::string computingText(double fraction) {
    // Truncated, then clamped: 0.429 shows 42 %, and an overshoot of 1.07 shows 100 %.
    return pick("Computing waveforms… ", "Počítajú sa priebehy… ") +
           std::to_string(std::clamp(int(fraction * 100), 0, 100)) + " %";
}

WaveformJob::WaveformJob(Sim& sim, const std::vector<WaveTrace>& previous, WaveformRun request)
    : sim(sim), run(std::move(request)) {
    const std::vector<ScopeRequest> list = collectTraces(sim, run.scopeTraces);
    // The step as the run takes it; one that is no positive number is refused as it stands.
    const double taken = run.step > 0 ? std::clamp(run.step, 1e-9, 0.1) : run.step;
    // A refusal returns before liveDt is saved or the simulator is touched, so the simulator keeps
    // its dt and state.
    if (const char* reason = refusalOf(list, run.span, taken)) {
        refusalText = reason;
        return;
    }
    liveDt = sim.dt;
    step = taken;
    // For a span of 1 ms and a step of 0.1 ms this is 0.95 ms, so a time that rounding leaves just
    // below 1 ms still counts as the end.
    coveredFrom = run.span - step / 2;
    sampleSpacing = run.span / samplesPerSpan * 0.999;
    // The step must be set before reset so that the run starts with it.
    sim.dt = step;
    sim.reset();
    traces = createTraces(sim, list, previous);
    for (const WaveTrace& trace : traces)
        recorded.push_back(sim.findElementById(trace.elementId));
    // For example, a 1 s span at a 1 µs step reserves min(1e6, 20000) + 2 = 20002 entries.
    const std::size_t expected = std::size_t(std::min(run.span / step, samplesPerSpan)) + 2;
    times.reserve(expected);
    for (WaveTrace& trace : traces)
        trace.samples.reserve(expected);
}

// At least one step, also when the step is longer than the span: a run of no steps would
// report success without a single sample.
bool WaveformJob::covered() const {
    return sim.time > 0 && !(coveredFrom > sim.time);
}

void WaveformJob::recordSample() {
    // The times and every trace's samples grow together, so index i means the same instant in
    // each.
    times.push_back(float(sim.time));
    for (std::size_t k = 0; k < recorded.size(); ++k) {
        Element& e = *recorded[k];
        sim.refreshTraced(e); // readings that steps leave out (a wire's, a resistor's)
        traces[k].samples.push_back(float(quantityValue(e, traces[k].quantity)));
    }
    // Measured from this sample, not from a fixed grid, so samples are never closer than
    // sampleSpacing. Because nextSampleTime starts at 0, the first step always records.
    nextSampleTime = sim.time + sampleSpacing;
    if (run.progress) run.progress(sim.time / run.span);
}

bool WaveformJob::advance(const std::function<bool()>& keepGoing) {
    // A refused or failed job steps no further.
    if (!refusalText.empty() || failed) return false;
    while (!covered()) {
        if (!sim.step()) {
            failed = true;
            return false;
        }
        // The 1e-15 s tolerance keeps rounding in sim.time from skipping a sample that is due
        // exactly now.
        if (sim.time + 1e-15 >= nextSampleTime) recordSample();
        // When the caller stops on the very step that covers the span, the result is false,
        // meaning finished.
        if (keepGoing && !keepGoing()) return !covered();
    }
    return false;
}

double WaveformJob::fraction() const {
    // The guard avoids dividing by a zero span.
    return run.span > 0 ? std::clamp(sim.time / run.span, 0.0, 1.0) : 0.0;
}

bool WaveformJob::finish(Waveforms& waves, std::string& message) {
    if (!refusalText.empty()) {
        message = refusalText;
        return false;
    }
    // Decided before the simulator's readings and step are restored.
    const bool complete = !failed && covered();
    sim.refreshReadings();
    sim.dt = liveDt;
    sim.needsRestamp = true;
    // A complete run keeps its data even with one sample. An unfinished one needs two, or the
    // stored waveforms are emptied and sim.error or the cancel notice is reported.
    if (!complete && times.size() < 2) {
        waves.waveformsValid = false;
        waves.waveTimes.clear();
        waves.waveTraces.clear();
        message = failed ? tr(sim.error) : pick("Calculation cancelled.", "Výpočet bol zrušený.");
        return false;
    }
    waves.waveformsValid = true;
    waves.waveTimes = std::move(times);
    waves.waveTraces = std::move(traces);
    waves.computedSpan = run.span;
    waves.computedStep = step;
    waves.circuitSnapshot = waveformSnapshot(sim);
    waves.scopeTraces = run.scopeTraces;
    // A selection index out of range for the new traces falls back to the first trace.
    if (waves.selectedTrace < 0 || waves.selectedTrace >= int(waves.waveTraces.size()))
        waves.selectedTrace = 0;
    waves.viewStart = 0;
    waves.viewEnd = run.span;
    waves.manualRanges = {};
    // A cursor past the new span is removed.
    if (run.span < waves.cursorTime) waves.cursorTime = -1;
    // A failed run that kept two or more samples is not counted as cancelled, so it gets the
    // "computed" notice.
    const bool cancelled = !failed && !complete;
    message = (cancelled ? pick("Calculation cancelled – waveforms kept for 0 … ",
                                "Výpočet bol zrušený – zachované priebehy 0 … ")
                         : pick("Waveforms computed: 0 … ", "Priebehy vypočítané: 0 … ")) +
              stepsReached(sim, step);
    return true;
}

std::string iterationLimitWarning(int steps) {
    return pick("Warning: steps that ended at the Newton iteration limit: ",
                "Upozornenie: krokov, ktoré skončili na limite Newtonovej iterácie: ") +
           std::to_string(steps) +
           pick(". The results may be inaccurate; try a smaller time step.",
                ". Výsledky môžu byť nepresné; skúste menší časový krok.");
}

std::vector<WaveTrace> recordedTraces(const Sim& sim, const std::vector<ScopeRequest>& scopeTraces) {
    // With no previous traces, every trace takes its colour by position.
    return createTraces(sim, collectTraces(sim, scopeTraces), {});
}

bool runWaveforms(Sim& sim, Waveforms& waves, const WaveformRun& run, std::string& message) {
    WaveformJob job(sim, waves.waveTraces, run);
    // With no keepGoing, advance runs until the span is covered or a step fails.
    job.advance();
    return job.finish(waves, message);
}

double effectiveWaveformTime(double waveformTimeSetting, int timeBaseIndex) {
    if (waveformTimeSetting > 0) return waveformTimeSetting;
    // An index outside the table uses its nearest end.
    const int index = std::clamp(timeBaseIndex, 0, int(timePerDivisionSteps.size()) - 1);
    return 10 * timePerDivisionSteps[index];
}

std::string waveformSnapshot(const Sim& sim) {
    // finish stores this text. A later text that differs from it marks the data as stale.
    return circuitToText(sim.circuit.elements, sim.dt, false, {});
}

std::string waveformsCsv(const Waveforms& waves, int language) {
    const bool decimalComma = language == Slovak;
    std::string csv = std::string(csvByteOrderMark) + "t [s]";
    for (const WaveTrace& trace : waves.waveTraces)
        csv += ";" + csvField(trace.name + " [" + quantityUnit(trace.quantity) + "]");
    csv += "\r\n";
    for (std::size_t i = 0; i < waves.waveTimes.size(); ++i) {
        csv += csvNumber(waves.waveTimes[i], decimalComma);
        for (const WaveTrace& trace : waves.waveTraces)
            csv += ";" + csvNumber(i < trace.samples.size() ? trace.samples[i] : 0.0f, decimalComma);
        csv += "\r\n";
    }
    return csv;
}

FileFailure writeWaveformsCsv(const std::string& path, const Waveforms& waves, int language) {
    return writeFileAtomically(path, waveformsCsv(waves, language));
}

const char* csvUnwritableMessage() {
    return pick("Could not save the file.", "Súbor sa nepodarilo uložiť.");
}

} // namespace kestrovale
