/*
 * Runs a small-signal frequency sweep in slices that a caller can interleave with other work. The
 * constructor calls prepare, which checks the request, picks outputs and input, solves the
 * operating point, has each element stamp its linearised model into a SmallSignal, and copies the
 * result into a SmallSignalSweep that later solves use instead of the circuit. advance calls
 * record once per frequency, which solves that system and appends gain and phase to every trace.
 * finish trims to what was done, finds each trace's peak and −3 dB markers with further solves,
 * and moves everything into the FrequencyResponse that responseCsv reads back.
 */
#include "instruments/frequency_response.h"

#include "instruments/csv_table.h"
#include "instruments/trace_colors.h"
#include "instruments/waveforms.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "sim/complex_lu.h"
#include "sim/sim.h"
#include "sim/small_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace kestrovale {

namespace {

// Passed to the LU factorisation at every frequency; when factor fails with it, solve reports no
// solution there.
constexpr double smallestPivot = 1e-18;
// Where a trace has fallen to 1/√2 of its peak: 20·log10(1/√2).
const double halfPowerDrop = 20 * std::log10(std::sqrt(0.5));
// The markers are refined by solving between the sweep's points until they are this close, in
// decades, or for this many solves.
constexpr double markerTolerance = 1e-9;
constexpr int markerSolves = 60;

bool isMeterOrProbe(const Element& e) {
    return e.kind == KindVoltmeter || e.kind == KindAmmeter || e.kind == KindProbe;
}

// Every voltmeter, voltage probe and ammeter in circuit order, then the oscilloscope's voltages and
// currents that are new; a power has no small-signal meaning.
std::vector<ScopeRequest> collectOutputs(const Sim& sim, const std::vector<ScopeRequest>& scopeTraces) {
    std::vector<ScopeRequest> list;
    // Meters come first in circuit order; an ammeter asks for current, a voltmeter or probe for
    // voltage.
    for (const ElementPtr& e : sim.circuit.elements)
        if (isMeterOrProbe(*e))
            list.push_back({e->id, e->kind == KindAmmeter ? QuantityCurrent : QuantityVoltage});
    // A scope trace already listed (same element and quantity) is skipped, and one whose element
    // is gone is dropped, so the findElementById in prepare finds every entry.
    for (const ScopeRequest& s : scopeTraces)
        if (s.quantity != QuantityPower && std::ranges::find(list, s) == list.end() &&
            sim.findElementById(s.elementId))
            list.push_back(s);
    return list;
}

// Used for the input's name in the notice: the label when one is set, else the kind's name.
std::string nameOf(const Element& e) {
    return e.label.empty() ? std::string(e.info().name) : e.label;
}

// Below this an output is rounding, not signal: its gain reads silentGain.
const double silentMagnitude = std::pow(10.0, silentGain / 20);

// 20·log10 |h|, with silentGain for an output the signal does not reach.
double gainOf(Complex h) {
    // silentGain −300 gives silentMagnitude 1e-15; |h| = 0.5 reads about −6.02 dB, and |h| at or
    // below 1e-15 reads −300.
    const double magnitude = std::abs(h);
    return magnitude > silentMagnitude ? 20 * std::log10(magnitude) : silentGain;
}

// The phase of h in degrees, the multiple of 360° nearest to the previous point's. Silence has no
// phase of its own: the previous one goes on.
double unwrappedPhase(Complex h, double previous) {
    // The negated test also carries the previous phase through a NaN magnitude.
    if (!(std::abs(h) > silentMagnitude)) return previous;
    const double phase = std::arg(h) * 180 / std::numbers::pi;
    // Example: previous 170 and arg −175 give round(345 / 360) = 1, so the phase reads 185 rather
    // than jumping by 345.
    return phase + 360 * std::round((previous - phase) / 360);
}

} // namespace

// The linearised circuit, assembled and solved at any frequency without the elements.
struct SmallSignalSweep {
    // One matrix entry: its place in the LU's value array, its coefficient, and the Admittance
    // kind that picks its frequency factor.
    struct Entry {
        int slot;
        double value;
        Admittance kind;
    };
    ComplexLu lu;
    std::vector<Entry> entries;
    std::vector<Complex> rhs;
    std::vector<SmallSignalReading> readings;
    // The solution, refilled from rhs at every solve.
    std::vector<Complex> x;

    // Hands the pattern to the LU once, in entry order, so slots[i] belongs to entry i; the last
    // argument tells whether the size is above denseLimit.
    SmallSignalSweep(const SmallSignal& s, std::vector<SmallSignalReading> outputs, int denseLimit)
        : rhs(s.rhs.begin(), s.rhs.end()), readings(std::move(outputs)) {
        std::vector<std::pair<int, int>> positions;
        for (const SmallSignalEntry& e : s.entries)
            positions.emplace_back(e.row, e.column);
        const std::vector<int> slots = lu.setPattern(s.size, positions, s.size > denseLimit);
        for (std::size_t i = 0; i < s.entries.size(); ++i)
            entries.push_back({slots[i], s.entries[i].value, s.entries[i].kind});
    }

    // Every reading at frequency f (Hz); false where the circuit has no solution there.
    bool solve(double f, std::vector<Complex>& outputs) {
        const Complex jw(0, 2 * std::numbers::pi * f);
        // Index 0 scales by 1, index 1 by jω and index 2 by 1/jω, so Admittance's values must keep
        // this order; f must be non-zero for 1/jω to be finite.
        const Complex scale[] = {1.0, jw, 1.0 / jw}; // by Admittance
        std::vector<Complex>& values = lu.values();
        // Cleared first because entries are added with +=, which also lets several entries sum
        // into one slot.
        std::ranges::fill(values, Complex{});
        for (const Entry& e : entries)
            values[std::size_t(e.slot)] += e.value * scale[int(e.kind)];
        if (!lu.factor(smallestPivot)) return false;
        // Starts from the right-hand side each time, so no earlier frequency's solution carries
        // over.
        x = rhs;
        lu.solve(x);
        outputs.clear();
        // Each reading is its constant plus the sum of its terms, each scaled by its kind's factor
        // and multiplied by one unknown; a non-finite result counts as no solution, like a failed
        // factorisation.
        for (const SmallSignalReading& r : readings) {
            Complex value = r.constant;
            for (const SmallSignalTerm& t : r.terms)
                value += t.value * scale[int(t.kind)] * x[std::size_t(t.unknown)];
            if (!std::isfinite(value.real()) || !std::isfinite(value.imag())) return false;
            outputs.push_back(value);
        }
        return true;
    }

    // One reading's gain at f; nothing where the circuit has no solution.
    std::optional<double> gainAt(double f, std::size_t reading) {
        // Solves the whole system and all readings for one value, so each marker refinement step
        // costs a full solve.
        std::vector<Complex> outputs;
        if (!solve(f, outputs)) return std::nullopt;
        return gainOf(outputs[reading]);
    }
};

bool isResponseInput(const Element& e) {
    switch (e.kind) {
    case KindRail:
    case KindDC:
    case KindBattery:
    case KindAC:
    case KindSquare:
    case KindCurrentSource:
    case KindLogicIn:
    case KindClock:
        return true;
    default:
        return false;
    }
}

std::vector<const Element*> responseInputs(const Sim& sim) {
    std::vector<const Element*> inputs;
    for (const ElementPtr& e : sim.circuit.elements)
        if (isResponseInput(*e)) inputs.push_back(e.get());
    return inputs;
}

const Element* responseInput(const Sim& sim, int inputId) {
    const std::vector<const Element*> inputs = responseInputs(sim);
    const auto named = std::ranges::find(inputs, inputId, &Element::id);
    // An inputId of 0 never selects, even if an element had id 0; it falls through to the first AC
    // or square-wave generator.
    if (inputId != 0 && named != inputs.end()) return *named;
    const auto generator = std::ranges::find_if(
        inputs, [](const Element* e) { return e->kind == KindAC || e->kind == KindSquare; });
    if (generator != inputs.end()) return *generator;
    return inputs.empty() ? nullptr : inputs.front();
}

std::vector<double> sweepFrequencies(const ResponseSweep& sweep) {
    std::vector<double> frequencies;
    const double decades = std::log10(sweep.to / sweep.from);
    // Example: from 10 Hz to 1 kHz at 10 points per decade gives decades 2 and last = 20, so 21
    // frequencies; the 1e-6 keeps the end when log10 rounds slightly low.
    const long last = std::lround(std::floor(decades * sweep.pointsPerDecade + 1e-6));
    for (long k = 0; k <= last; ++k)
        frequencies.push_back(sweep.from * std::pow(10.0, double(k) / sweep.pointsPerDecade));
    return frequencies;
}

ResponseJob::ResponseJob(Sim& sim, const std::vector<ResponseTrace>& previous, ResponseRun request)
    : run(std::move(request)) {
    // prepare runs here, so refusal() is settled as soon as the job exists.
    prepare(sim, previous);
}

ResponseJob::~ResponseJob() = default;

// Refuses what cannot be computed before anything is solved; then finds the operating point and
// linearises the circuit about it.
void ResponseJob::prepare(Sim& sim, const std::vector<ResponseTrace>& previous) {
    // Checked before anything else, so sweepFrequencies only ever sees a sweep sweepProblem
    // accepted.
    if (const char* problem = sweepProblem(run.sweep)) {
        refusalText = problem;
        return;
    }
    const char* nothingToPlot =
        pick("Nothing to plot. Add a voltmeter, an ammeter or a voltage probe, or right-click a "
             "component and add its voltage or current to the oscilloscope.",
             "Nie je čo zobraziť. Pridajte do obvodu voltmeter, ampérmeter alebo napäťovú sondu, "
             "alebo pravým tlačidlom na súčiastke pridajte jej napätie alebo prúd do osciloskopu.");
    const std::vector<ScopeRequest> outputs = collectOutputs(sim, run.scopeTraces);
    if (outputs.empty()) {
        refusalText = nothingToPlot;
        return;
    }
    const Element* input = responseInput(sim, run.sweep.inputId);
    if (!input) {
        refusalText =
            pick("No input source. Add a generator, a DC or current source or a logic input to drive the "
                 "circuit.",
                 "Chýba vstupný zdroj. Pridajte generátor, jednosmerný alebo prúdový zdroj alebo logický "
                 "vstup, ktorý obvod budí.");
        return;
    }
    inputName = nameOf(*input);

    const Sim::OperatingPoint point = sim.solveOperatingPoint();
    using Outcome = Sim::OperatingPoint::Outcome;
    // Anything short of convergence refuses, with the reason chosen by the outcome.
    if (point.outcome != Outcome::Converged) {
        refusalText = pick("No operating point: ", "Pracovný bod sa nenašiel: ");
        if (point.outcome == Outcome::Singular)
            refusalText += tr(singularMatrixMessage);
        else if (point.outcome == Outcome::NotFinite)
            refusalText += pick("the solution is not finite.", "riešenie nie je konečné.");
        else
            refusalText +=
                pick("the Newton iteration did not converge.", "Newtonova iterácia nekonvergovala.");
        return;
    }

    // The linearisation about point.x with `input` as the driven source; wires and grounds stamp
    // nothing. Every element that cannot stamp is collected before refusing, so the message names
    // them all.
    SmallSignal s(sim, point.x, input);
    std::string unmodelled;
    for (const ElementPtr& e : sim.circuit.elements)
        if (e->kind != KindWire && e->kind != KindGround && !e->stampSmallSignal(s))
            unmodelled += (unmodelled.empty() ? "" : ", ") + e->displayName();
    if (!unmodelled.empty()) {
        refusalText = pick("No small-signal model for: ", "Bez modelu pre malé signály: ") + unmodelled;
        return;
    }

    std::vector<SmallSignalReading> readings;
    std::string unread;
    // An unreadable output is named in the notes and skipped before either vector grows, so
    // traces[k] and readings[k] stay paired; record relies on that when it reads outputs[k].
    for (const ScopeRequest& output : outputs) {
        const Element& e = *sim.findElementById(output.elementId);
        SmallSignalReading reading = s.reading();
        const bool readable = output.quantity == QuantityVoltage ? e.smallSignalVoltage(reading)
                                                                 : e.smallSignalCurrent(reading, s);
        ResponseTrace trace;
        trace.name = waveTraceName(e, output.quantity);
        if (!readable) {
            unread += (unread.empty() ? "" : ", ") + trace.name;
            continue;
        }
        trace.elementId = output.elementId;
        trace.quantity = output.quantity;
        // The colour follows the trace's place among the accepted ones, cycling the palette; a
        // match in `previous` overrides it with the old colour and visibility.
        trace.color = traceColors[traces.size() % traceColors.size()];
        const auto old = std::ranges::find_if(previous, [&](const ResponseTrace& t) {
            return t.elementId == trace.elementId && t.quantity == trace.quantity;
        });
        if (old != previous.end()) {
            trace.color = old->color;
            trace.visible = old->visible;
        }
        traces.push_back(std::move(trace));
        readings.push_back(std::move(reading));
    }
    if (!unread.empty())
        notes = pick("No small-signal value for: ", "Bez hodnoty pre malé signály: ") + unread;
    // Every output was unreadable: refused, with the names of those outputs appended.
    if (traces.empty()) {
        refusalText = std::string(nothingToPlot) + " " + notes;
        return;
    }
    // frequencies is filled only past every refusal, so a refused job has none, and fraction()
    // reads 0.
    system = std::make_unique<SmallSignalSweep>(s, std::move(readings), sim.denseLimit);
    frequencies = sweepFrequencies(run.sweep);
    for (ResponseTrace& trace : traces) {
        trace.gain.reserve(frequencies.size());
        trace.phase.reserve(frequencies.size());
    }
}

// On failure `done` stays at this index and `failure` holds the message, which stops advance.
void ResponseJob::record(std::size_t index) {
    std::vector<Complex> outputs;
    if (!system->solve(frequencies[index], outputs)) {
        failure = pick("The circuit has no solution at ", "Obvod nemá riešenie pri ") +
                  formatQuantity(frequencies[index], "Hz", 3) +
                  pick(" (singular matrix).", " (singulárna matica).");
        return;
    }
    for (std::size_t k = 0; k < traces.size(); ++k) {
        ResponseTrace& trace = traces[k];
        trace.gain.push_back(gainOf(outputs[k]));
        // The first point is unwrapped against 0, which puts it within −180…180.
        trace.phase.push_back(unwrappedPhase(outputs[k], trace.phase.empty() ? 0.0 : trace.phase.back()));
    }
    // Set after the pushes, so done equals the number of values in every trace.
    done = index + 1;
    if (run.progress) run.progress(fraction());
}

bool ResponseJob::advance(const std::function<bool()>& keepGoing) {
    if (!refusalText.empty() || !failure.empty()) return false;
    while (done < frequencies.size()) {
        record(done);
        if (!failure.empty()) return false;
        // keepGoing is asked after each frequency; without one the loop runs to the end or the
        // first failure. True only while frequencies remain.
        if (keepGoing && !keepGoing()) return done < frequencies.size();
    }
    return false;
}

double ResponseJob::fraction() const {
    return frequencies.empty() ? 0.0 : double(done) / double(frequencies.size());
}

namespace {

// The frequency between lo and hi (Hz) where `gain` crosses `level`, refined on a logarithmic
// scale by regula falsi with the Illinois modification; `lo` lies on the side below the level.
template <class Gain>
double crossing(Gain& gain, double lo, double hi, double level, double gainLo, double gainHi) {
    // Works in log10 of frequency on gain minus level; the `lo` argument is the point below the
    // level even when it is the higher frequency.
    double a = std::log10(lo), b = std::log10(hi), fa = gainLo - level, fb = gainHi - level;
    int side = 0;
    for (int n = 0; n < markerSolves && std::fabs(b - a) > markerTolerance; ++n) {
        // Equal values would divide by zero, so the bracket is halved instead.
        const double c = (fa == fb) ? (a + b) / 2 : b - fb * (b - a) / (fb - fa);
        const std::optional<double> g = gain(std::pow(10.0, c));
        // A failed solve stops refinement, and the middle of the bracket found so far is returned.
        if (!g) break;
        const double fc = *g - level;
        if (fc == 0) return std::pow(10.0, c);
        // The end whose sign matches is replaced. When the same end is replaced twice running, the
        // other end's value is halved (Illinois), so the bracket keeps closing from both sides.
        if ((fc < 0) == (fa < 0)) {
            a = c, fa = fc;
            if (side == -1) fb /= 2;
            side = -1;
        } else {
            b = c, fb = fc;
            if (side == 1) fa /= 2;
            side = 1;
        }
    }
    // The middle on the log scale, which is the geometric mean of the two frequencies.
    return std::pow(10.0, (a + b) / 2);
}

// The highest gain between lo and hi (Hz), by golden-section search on a logarithmic scale;
// the best point met raises the peak found on the sweep's points.
template <class Gain>
void refinePeak(Gain& gain, double lo, double hi, double& peakFrequency, double& peakGain) {
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double a = std::log10(lo), b = std::log10(hi);
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    std::optional<double> gc = gain(std::pow(10.0, c)), gd = gain(std::pow(10.0, d));
    // Stops at the first failed solve. The peak only ever rises: a point met replaces it only when
    // higher than the best so far.
    for (int n = 0; gc && gd && n < markerSolves && b - a > markerTolerance; ++n) {
        for (const auto& [at, g] : {std::pair{c, *gc}, std::pair{d, *gd}})
            if (g > peakGain) peakGain = g, peakFrequency = std::pow(10.0, at);
        // The side holding the larger gain is kept, and one interior point is reused, so each step
        // costs one new solve.
        if (*gc > *gd) {
            b = d, d = c, gd = gc;
            c = b - ratio * (b - a);
            gc = gain(std::pow(10.0, c));
        } else {
            a = c, c = d, gc = gd;
            d = a + ratio * (b - a);
            gd = gain(std::pow(10.0, d));
        }
    }
}

} // namespace

// The peak, and the nearest points on either side where the trace has fallen 3 dB below it:
// found on the sweep's points, then refined by solving between them.
void ResponseJob::findMarkers(ResponseTrace& trace, std::size_t traceIndex) const {
    const std::vector<double>& g = trace.gain;
    // finish calls this only with at least two values per trace; max_element takes the first of
    // equal maxima.
    const std::size_t n = g.size(), top = std::size_t(std::ranges::max_element(g) - g.begin());
    ResponseMarkers& m = trace.markers;
    // Cut-offs start at 0, which hasPeak and hasBand read as none.
    m = {frequencies[top], g[top], 0, 0};
    const bool falls = std::ranges::any_of(g, [&](double v) { return v < m.peakGain + halfPowerDrop; });
    if (!falls) return; // flat within 3 dB: nothing to mark
    auto gain = [&](double f) { return system->gainAt(f, traceIndex); };
    // Refined only when the top point has neighbours on both sides; a peak at an end of the sweep
    // stays on that point.
    if (top > 0 && top + 1 < n)
        refinePeak(gain, frequencies[top - 1], frequencies[top + 1], m.peakFrequency, m.peakGain);
    // Taken from the refined peak, so the level may sit slightly above the one tested at 677.
    const double level = m.peakGain + halfPowerDrop;
    // From the peak outwards to the first point below the level, each side.
    double nearFrequency = m.peakFrequency, nearGain = m.peakGain;
    // Walks down from top itself, because the refined peak may lie on either side of it; points
    // not below the peak's frequency are skipped. nearFrequency tracks the last point still at or
    // above the level, which closes the bracket.
    for (std::size_t i = top + 1; i-- > 0;) {
        if (frequencies[i] >= m.peakFrequency) continue;
        if (g[i] < level) {
            m.lowerCutoff = crossing(gain, frequencies[i], nearFrequency, level, g[i], nearGain);
            break;
        }
        nearFrequency = frequencies[i], nearGain = g[i];
    }
    nearFrequency = m.peakFrequency, nearGain = m.peakGain;
    // The same walk upwards from top, skipping points not above the refined peak.
    for (std::size_t i = top; i < n; ++i) {
        if (frequencies[i] <= m.peakFrequency) continue;
        if (g[i] < level) {
            m.upperCutoff = crossing(gain, frequencies[i], nearFrequency, level, g[i], nearGain);
            break;
        }
        nearFrequency = frequencies[i], nearGain = g[i];
    }
}

bool ResponseJob::finish(FrequencyResponse& response, std::string& message) {
    if (!refusalText.empty()) {
        message = refusalText;
        return false;
    }
    const bool complete = failure.empty() && done == frequencies.size();
    // Fewer than two points make no curve: any old data is cleared and the reason is given. A
    // refused job, above, leaves the response as it was.
    if (!complete && done < 2) {
        response.valid = false;
        response.frequencies.clear();
        response.traces.clear();
        message = failure.empty() ? pick("Calculation cancelled.", "Výpočet bol zrušený.") : failure;
        return false;
    }
    // Drops the frequencies never solved, so they match the lengths of the traces.
    frequencies.resize(done);
    // Markers are found before the move, while system and frequencies are still the job's.
    for (std::size_t k = 0; k < traces.size(); ++k)
        findMarkers(traces[k], k);
    response.valid = true;
    response.frequencies = std::move(frequencies);
    response.traces = std::move(traces);
    response.inputName = inputName;
    response.computed = run.sweep;
    // The view is reset to the whole computed range.
    response.viewFrom = response.frequencies.front();
    response.viewTo = response.frequencies.back();
    // The selection is kept when it still names a trace, else the first.
    if (response.selectedTrace < 0 || response.selectedTrace >= int(response.traces.size()))
        response.selectedTrace = 0;
    // A cursor outside the new range is removed.
    if (response.cursorFrequency > response.viewTo || response.cursorFrequency < response.viewFrom)
        response.cursorFrequency = -1;
    const std::string range =
        formatQuantity(response.viewFrom, "Hz", 3) + " … " + formatQuantity(response.viewTo, "Hz", 3);
    const std::string points = std::to_string(response.frequencies.size());
    // The failure message, the cancel message or the full notice, each with the range kept.
    if (!failure.empty())
        message = failure + pick(" Kept: ", " Zachované: ") + range;
    else if (!complete)
        message = pick("Calculation cancelled – frequency response kept for ",
                       "Výpočet bol zrušený – zachovaná frekvenčná charakteristika ") +
                  range;
    else
        message = pick("Frequency response computed: ", "Frekvenčná charakteristika vypočítaná: ") + range +
                  ", " + points + pick(" points (input ", " bodov (vstup ") + inputName + ")";
    if (!notes.empty()) message += ". " + notes;
    return true;
}

bool runFrequencyResponse(Sim& sim, FrequencyResponse& response, const ResponseRun& run,
                          std::string& message) {
    // The old traces are passed as `previous` before finish replaces them, so their colours and
    // visibility carry over.
    ResponseJob job(sim, response.traces, run);
    // Runs to the end or the first failure; advance returns at once for a refused job, and finish
    // then reports the refusal.
    job.advance();
    return job.finish(response, message);
}

std::string responseComputingText(double fraction) {
    return pick("Computing the frequency response… ", "Počíta sa frekvenčná charakteristika… ") +
           std::to_string(std::clamp(int(fraction * 100), 0, 100)) + " %";
}

std::string markerSummary(const ResponseMarkers& m) {
    if (m.hasBand())
        return "f0 = " + formatQuantity(m.peakFrequency, "Hz", 3) +
               ", B = " + formatQuantity(m.bandwidth(), "Hz", 3) + ", Q = " + formatGeneral(m.quality(), 3);
    // With one cut-off only, it shows whichever exists.
    if (m.hasPeak())
        return "fc = " + formatQuantity(m.lowerCutoff > 0 ? m.lowerCutoff : m.upperCutoff, "Hz", 3);
    return {};
}

std::string responseCsv(const FrequencyResponse& response, int language) {
    // Only Slovak gets the decimal comma.
    const bool decimalComma = language == Slovak;
    std::string csv = std::string(csvByteOrderMark) + "f [Hz]";
    for (const ResponseTrace& trace : response.traces)
        csv += ";" + csvField(trace.name + ": |H| [dB]") + ";" + csvField(trace.name + ": φ [°]");
    csv += "\r\n";
    for (std::size_t i = 0; i < response.frequencies.size(); ++i) {
        csv += csvNumber(response.frequencies[i], decimalComma);
        // A trace shorter than the frequency list writes 0 for the missing values.
        for (const ResponseTrace& trace : response.traces)
            csv += ";" + csvNumber(i < trace.gain.size() ? trace.gain[i] : 0.0, decimalComma) + ";" +
                   csvNumber(i < trace.phase.size() ? trace.phase[i] : 0.0, decimalComma);
        csv += "\r\n";
    }
    return csv;
}

FileFailure writeResponseCsv(const std::string& path, const FrequencyResponse& response, int language) {
    // The whole table is built in memory, then written by writeFileAtomically, whose FileFailure
    // is returned.
    return writeFileAtomically(path, responseCsv(response, language));
}

} // namespace kestrovale
