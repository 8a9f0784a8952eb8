/*
 * Keeps an oscilloscope's traces, each a fixed-size ring of (time, value) samples of one quantity
 * of one simulated element. sampleScope fills the rings at a spacing set by the time base, and
 * paintScope draws them over a 10-division window ending at the current time. paintScope also
 * records the header buttons in scope.areas and each trace's legend box, and scopePress hit-tests
 * against those, so a press acts on the last paint. Each trace holds an element pointer looked up
 * by id; refreshTraces looks the elements up again and drops traces whose element is gone. Each
 * trace gets its own vertical scale from its samples in the window.
 */
#include "instruments/scope.h"

#include "editor/view.h"
#include "instruments/curves.h"
#include "instruments/trace_colors.h"
#include "instruments/waveforms.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "render/gfx.h"
#include "render/text_fit.h"
#include "render/theme.h"
#include "sim/sim.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

namespace {

// The horizontal divisions: the window spans this many times the time per division, and
// sampleScope spreads a ring's samples over that span.
constexpr int divisions = 10;

// Returns the first palette colour no trace uses; once all are taken, the first colour is reused.
Color firstFreeColor(const Oscilloscope& scope) {
    for (const Color& c : traceColors)
        if (std::ranges::none_of(scope.traces, [&](const ScopeTrace& t) { return t.color == c; })) return c;
    return traceColors[0];
}

// Ring position of the k-th oldest sample.
int ringIndex(const ScopeTrace& trace, int k) {
    // writeIndex is the next slot to write, so the oldest kept sample sits sampleCount slots
    // before it. Adding scopeRingSize keeps the value non-negative before the %. Example: a ring
    // of 8 with writeIndex 2 and 8 samples gives k = 0 → slot 2.
    return (trace.writeIndex - trace.sampleCount + k + scopeRingSize) % scopeRingSize;
}

struct PlotArea {
    FloatRect r;
    float width = 0;
    float height = 0;
};

// One trace as the plot shows it.
struct PlottedTrace {
    bool anyVisible = false; // a reset leaves none, and so no range to tell
    TraceRange range;
    std::vector<FloatPoint> points;
    bool hasCursorSample = false;
    double cursorValue = 0;
};

// Makes two passes over the samples not older than window.start. The first finds their lowest and
// highest value and the sample nearest cursorTime. The second maps each sample to pixels with the
// range traceRange builds from those bounds. x is measured back from the right edge, so a sample
// at window.end lands on r.right. Example: a 10 ms span on a 500 px plot puts a sample 2 ms old
// 100 px left of it. With no samples in the window, traceRange(0, 0) gives ±1e-6.
PlottedTrace plotTrace(const ScopeTrace& trace, const PlotArea& p, ScopeWindow window, bool cursorActive,
                       double cursorTime) {
    PlottedTrace plotted;
    double lo = 0, hi = 0, nearest = INFINITY;
    bool any = false;
    for (int k = 0; k < trace.sampleCount; ++k) {
        const int i = ringIndex(trace, k);
        if (double(trace.times[i]) < window.start) continue;
        const double v = trace.values[i];
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
        const double distance = std::fabs(double(trace.times[i]) - cursorTime);
        if (cursorActive && distance < nearest) {
            nearest = distance;
            plotted.hasCursorSample = true;
            plotted.cursorValue = v;
        }
    }
    plotted.anyVisible = any;
    plotted.range = traceRange(lo, hi);
    const double span = window.end - window.start;
    const double pl = plotted.range.plotBottom, ph = plotted.range.plotTop;
    for (int k = 0; k < trace.sampleCount; ++k) {
        const int i = ringIndex(trace, k);
        if (double(trace.times[i]) < window.start) continue;
        const double x = p.r.right - (window.end - trace.times[i]) / span * p.width;
        const double y = p.r.bottom - (trace.values[i] - pl) / (ph - pl) * p.height;
        plotted.points.push_back({float(x), float(y)});
    }
    return plotted;
}

// This is the same vertical mapping as the second pass of plotTrace, used for the zero tick and
// the cursor discs.
float valueY(const PlotArea& p, const TraceRange& range, double v) {
    return float(p.r.bottom - (v - range.plotBottom) / (range.plotTop - range.plotBottom) * p.height);
}

// Reads the element's present value, or 0 for a trace whose element pointer is null.
double liveValue(const ScopeTrace& trace) {
    return trace.element ? quantityValue(*trace.element, trace.quantity) : 0.0;
}

// Shows the live value, followed by the window's bounds only when the trace had samples in it.
std::string legendText(const ScopeTrace& trace, const PlottedTrace& plotted) {
    const char* unit = quantityUnit(trace.quantity);
    std::string text = traceName(trace) + " = " + formatQuantity(liveValue(trace), unit, 3);
    if (plotted.anyVisible)
        text += "    [" + formatQuantity(plotted.range.bottom, unit, 3) + " … " +
                formatQuantity(plotted.range.top, unit, 3) + "]";
    return text;
}

bool hovered(const FloatRect& r, const ScopeView& view) {
    return contains(r, view.mouseX, view.mouseY);
}

void paintButton(Gfx& gfx, const FloatRect& r, const char* text, float size, bool bold,
                 const ScopeView& view) {
    const Palette& p = palette();
    gfx.drawRoundRect(r, 5 * view.uiScale, hovered(r, view) ? p.buttonHover : p.buttonFace, 0, true);
    gfx.drawText({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, text,
                 {p.textPrimary, size, AlignCenter, bold});
}

// The button rectangles are stored in scope.areas before the `picture` check, so they are set even
// when the buttons are not painted.
void paintHeader(Gfx& gfx, Oscilloscope& scope, const ScopeView& view) {
    const Palette& p = palette();
    const FloatRect& r = view.rect;
    const float s = view.uiScale, y = r.top + 16 * s;
    gfx.drawText({r.left + 14 * s, y}, pick("Oscilloscope", "Osciloskop"),
                 {p.textPrimary, 14 * s, AlignLeft | AlignVCenter, true});
    ScopeHitAreas& a = scope.areas;
    const auto button = [&](float from, float to) { return FloatRect{from, y - 11 * s, to, y + 11 * s}; };
    a.minus = button(r.left + 120 * s, r.left + 144 * s);
    a.plus = button(r.left + 268 * s, r.left + 292 * s);
    a.clear = button(r.left + 304 * s, r.left + 382 * s);
    a.hide = button(r.right - 34 * s, r.right - 10 * s);
    gfx.drawText({r.left + 208 * s, y},
                 formatQuantity(view.timePerDivision, "s", 3) + pick(" / div", " / dielik"),
                 {p.textPrimary, 13 * s, AlignCenter});
    if (view.picture) return;
    paintButton(gfx, a.minus, "−", 15 * s, true, view);
    paintButton(gfx, a.plus, "+", 15 * s, true, view);
    paintButton(gfx, a.clear, pick("Clear", "Vymazať"), 12.5f * s, false, view);
    gfx.drawRoundRect(a.hide, 5 * s, hovered(a.hide, view) ? p.buttonHover : p.panelBackground, 0, true);
    gfx.drawText({(a.hide.left + a.hide.right) / 2, y}, "✕", {p.textSecondary, 12 * s, AlignCenter});
}

// Draws 10 vertical and 8 horizontal divisions with the middle line of each thicker. The outline
// comes last, over the line ends.
void paintGrid(Gfx& gfx, const PlotArea& plot, float s) {
    const Palette& p = palette();
    const FloatRect& r = plot.r;
    gfx.drawRoundRect(r, 6 * s, p.plotBackground, 0, true);
    for (int i = 1; i < divisions; ++i) {
        const float x = r.left + plot.width * float(i) / divisions;
        gfx.drawLine({x, r.top}, {x, r.bottom}, p.plotGrid, i == 5 ? 1.5f : 1);
    }
    for (int j = 1; j < 8; ++j) {
        const float y = r.top + plot.height * float(j) / 8;
        gfx.drawLine({r.left, y}, {r.right, y}, p.plotGrid, j == 4 ? 1.5f : 1);
    }
    gfx.drawRoundRect(r, 6 * s, p.border, 1, false);
}

void paintEmptyHint(Gfx& gfx, const PlotArea& plot, float s) {
    const Color secondary = palette().textSecondary;
    const float cx = (plot.r.left + plot.r.right) / 2, cy = (plot.r.top + plot.r.bottom) / 2;
    gfx.drawText({cx, cy - 9 * s}, pick("No traces", "Žiadne priebehy"),
                 {secondary, 14 * s, AlignCenter, true});
    gfx.drawText({cx, cy + 12 * s},
                 pick("Right-click a component → “Oscilloscope: voltage / current / power”",
                      "Pravým tlačidlom na súčiastku → „Osciloskop: napätie / prúd / výkon“"),
                 {secondary, 12.5f * s, AlignCenter});
}

// The box's size comes from paintTraces. The ✕ sits 10 px from its right end, inside the last 22
// px that scopePress treats as the remove area.
void paintLegend(Gfx& gfx, const ScopeTrace& trace, const std::string& text, const ScopeView& view) {
    const Palette& p = palette();
    const float s = view.uiScale;
    const FloatRect& b = trace.legendBox;
    gfx.drawRoundRect(b, 4 * s, withAlpha(p.plotBackground, 0.88f), 0, true);
    gfx.drawRoundRect({b.left + 6 * s, b.top + 6 * s, b.left + 16 * s, b.top + 14 * s}, 2 * s, trace.color, 0,
                      true);
    gfx.drawText({b.left + 22 * s, b.top + 10 * s}, text,
                 {p.textPrimary, 12.5f * s, AlignLeft | AlignVCenter});
    if (!view.picture)
        gfx.drawText({b.right - 10 * s, b.top + 10 * s}, "✕",
                     {hovered(b, view) ? p.danger : p.textSecondary, 11 * s, AlignCenter});
}

// The value of every trace at the cursor beside its disc, moved apart where they would cover each
// other, and to the cursor's left where the plot's right edge is near.
void paintCursorValues(Gfx& gfx, const Oscilloscope& scope, const std::vector<PlottedTrace>& plotted,
                       const PlotArea& plot, const ScopeView& view) {
    // Uses `plotted`, which paintTraces builds one per trace, so index k matches scope.traces.
    const float s = view.uiScale, size = 12 * s;
    std::vector<std::size_t> shown;
    std::vector<float> wanted;
    std::vector<std::string> texts;
    float widest = 0;
    for (std::size_t k = 0; k < scope.traces.size(); ++k) {
        const PlottedTrace& t = plotted[k];
        if (!t.hasCursorSample) continue;
        const float y = valueY(plot, t.range, t.cursorValue);
        gfx.drawCircle({view.mouseX, y}, 3.5f * s, scope.traces[k].color, 0, true);
        shown.push_back(k);
        wanted.push_back(y - 9 * s);
        texts.push_back(formatQuantity(t.cursorValue, quantityUnit(scope.traces[k].quantity), 3));
        widest = std::max(widest, gfx.measureText(texts.back(), size, true).x);
    }
    // Each label wants to sit 9 px above its disc; spreadLabels gets those positions, a 16 px
    // spacing and the plot's top and bottom, and returns where the labels go.
    const std::vector<float> at = spreadLabels(wanted, 16 * s, plot.r.top, plot.r.bottom);
    // The side is chosen once, by the widest label, so all the labels sit together on one side of
    // the cursor.
    const bool left = view.mouseX + 8 * s + widest > plot.r.right;
    const float x = view.mouseX + (left ? -8 : 8) * s;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // On a backing of the plot's colour, so that no curve runs through the digits.
        const float width = gfx.measureText(texts[i], size, true).x, from = left ? x - width : x;
        gfx.drawRoundRect({from - 3 * s, at[i] - 8 * s, from + width + 3 * s, at[i] + 8 * s}, 3 * s,
                          withAlpha(palette().plotBackground, 0.85f), 0, true);
        gfx.drawText(
            {x, at[i]}, texts[i],
            {scope.traces[shown[i]].color, size, (left ? AlignRight : AlignLeft) | AlignVCenter, true});
    }
}

void paintTraces(Gfx& gfx, Oscilloscope& scope, const PlotArea& plot, const ScopeView& view) {
    const float s = view.uiScale;
    const ScopeWindow window = scopeWindow(view.time, view.timePerDivision);
    const double span = window.end - window.start;
    const bool cursorActive = contains(plot.r, view.mouseX, view.mouseY);
    // This is the inverse of plotTrace's x mapping: the mouse column turned back into a time
    // inside the window.
    const double cursorTime = window.end - (plot.r.right - view.mouseX) / plot.width * span;

    std::vector<PlottedTrace> plotted;
    std::vector<std::string> legends;
    for (std::size_t k = 0; k < scope.traces.size(); ++k) {
        ScopeTrace& trace = scope.traces[k];
        PlottedTrace& t = plotted.emplace_back(plotTrace(trace, plot, window, cursorActive, cursorTime));
        // When a trace's range spans zero, a 10 px tick in its colour at the left edge marks its
        // zero level.
        if (t.anyVisible && t.range.plotBottom < 0 && t.range.plotTop > 0) {
            const float y0 = valueY(plot, t.range, 0);
            gfx.drawLine({plot.r.left, y0}, {plot.r.left + 10 * s, y0}, trace.color, 2 * s);
        }
        drawSampledCurve(gfx, t.points, trace.color, 1.8f * s, plot.r.left, plot.r.right);
        const std::string& text = legends.emplace_back(legendText(trace, t));
        const float left = plot.r.left + 8 * s, top = plot.r.top + 8 * s + 22 * s * float(k);
        // The box fits the text plus 42 px for the swatch on the left and the ✕ on the right.
        // Boxes stack 22 px apart in trace order.
        trace.legendBox = {left, top, left + gfx.measureText(text, 12.5f * s, false).x + 42 * s,
                           top + 20 * s};
    }
    // Legends are painted after every curve, so no curve runs over a legend.
    for (std::size_t k = 0; k < scope.traces.size(); ++k)
        paintLegend(gfx, scope.traces[k], legends[k], view);
    if (!cursorActive) return;
    paintCursorValues(gfx, scope, plotted, plot, view);
    const Palette& p = palette();
    gfx.drawLine({view.mouseX, plot.r.top}, {view.mouseX, plot.r.bottom}, withAlpha(p.textPrimary, 0.35f), 1);
    const std::string time = "t = " + formatQuantity(cursorTime, "s", 4);
    // The time label flips to the cursor's left when it would run past the plot's right edge.
    const bool left = view.mouseX + 6 * s + gfx.measureText(time, 12 * s, false).x > plot.r.right;
    gfx.drawText({view.mouseX + (left ? -6 : 6) * s, plot.r.bottom - 10 * s}, time,
                 {p.textSecondary, 12 * s, (left ? AlignRight : AlignLeft) | AlignVCenter});
}

} // namespace

// A duplicate of the same element and quantity is refused before the size limit is checked. Both
// rings are allocated at full size so sampleScope can write by index. The element found now may be
// null, which traceName and liveValue handle.
AddTraceResult addTrace(Oscilloscope& scope, const Sim& sim, int elementId, int quantity) {
    const auto same = [&](const ScopeTrace& t) { return t.elementId == elementId && t.quantity == quantity; };
    if (std::ranges::any_of(scope.traces, same)) return AddTraceResult::AlreadyShown;
    if (scope.traces.size() >= maxScopeTraces) return AddTraceResult::Full;
    ScopeTrace trace;
    trace.elementId = elementId;
    trace.quantity = quantity;
    trace.color = firstFreeColor(scope);
    trace.values.assign(scopeRingSize, 0.0f);
    trace.times.assign(scopeRingSize, 0.0f);
    trace.element = sim.findElementById(elementId);
    scope.traces.push_back(std::move(trace));
    return AddTraceResult::Added;
}

const char* scopeFullWarning() {
    return pick("The oscilloscope shows at most 6 traces.", "Osciloskop zobrazí najviac 6 priebehov.");
}

// Keeps the traces but empties their rings by zeroing the counts, and resets nextSampleTime so the
// next sampleScope call records at once.
void clearSamples(Oscilloscope& scope) {
    for (ScopeTrace& trace : scope.traces)
        trace.writeIndex = trace.sampleCount = 0;
    scope.nextSampleTime = 0;
}

void clearTraces(Oscilloscope& scope) {
    scope.traces.clear();
}

void refreshTraces(Oscilloscope& scope, const Sim& sim) {
    for (ScopeTrace& trace : scope.traces)
        trace.element = sim.findElementById(trace.elementId);
    std::erase_if(scope.traces, [](const ScopeTrace& trace) { return !trace.element; });
}

void sampleScope(Oscilloscope& scope, double time, double timePerDivision) {
    if (scope.traces.empty() || scope.nextSampleTime > time + 1e-15) return;
    scope.nextSampleTime = time + timePerDivision * divisions / scopeRingSize * 0.999;
    for (ScopeTrace& trace : scope.traces) {
        trace.values[trace.writeIndex] = float(liveValue(trace));
        trace.times[trace.writeIndex] = float(time);
        trace.writeIndex = (trace.writeIndex + 1) % scopeRingSize;
        trace.sampleCount = std::min(trace.sampleCount + 1, scopeRingSize);
    }
}

std::string traceName(const ScopeTrace& trace) {
    if (!trace.element) return "?";
    return quantityTraceName(*trace.element, trace.quantity);
}

std::vector<ScopeRequest> scopeRequests(const Oscilloscope& scope) {
    std::vector<ScopeRequest> requests;
    for (const ScopeTrace& trace : scope.traces)
        requests.push_back({trace.elementId, trace.quantity});
    return requests;
}

// The window is 10 divisions ending at `time`, but it never starts before 0. Until `time` reaches
// the span, the window is 0 … span and the traces grow from the left. Example: at 1 ms per
// division, t = 4 ms gives 0 … 10 ms and t = 25 ms gives 15 … 25 ms.
ScopeWindow scopeWindow(double time, double timePerDivision) {
    const double span = divisions * timePerDivision;
    const double end = std::max(span, time);
    return {end - span, end};
}

// bottom and top are the data's bounds. A spread under 2 % of the larger magnitude (plus 1e-9) is
// opened to ±5 % of it, and at least ±1e-6, around the centre. The plot bounds then add 8 % on
// each side. Example: 4.99 … 5.01 V becomes 4.75 … 5.25 V, plotted over 4.71 … 5.29 V.
TraceRange traceRange(double lo, double hi) {
    TraceRange range{lo, hi};
    const double a = std::max(std::fabs(hi), std::fabs(lo));
    if (hi - lo < 0.02 * a + 1e-9) {
        const double m = std::max(1e-6, 0.05 * a), c = (hi + lo) / 2;
        range = {c - m, c + m};
    }
    const double pad = 0.08 * (range.top - range.bottom);
    range.plotBottom = range.bottom - pad;
    range.plotTop = range.top + pad;
    return range;
}

void paintScope(Gfx& gfx, Oscilloscope& scope, const ScopeView& view) {
    const Palette& p = palette();
    const FloatRect& r = view.rect;
    const float s = view.uiScale;
    gfx.drawRoundRect(r, 0, p.panelBackground, 0, true);
    gfx.drawLine({r.left, r.top + 0.5f}, {r.right, r.top + 0.5f}, p.border, 1);
    paintHeader(gfx, scope, view);
    PlotArea plot{{r.left + 12 * s, r.top + 34 * s, r.right - 12 * s, r.bottom - 10 * s}};
    plot.width = plot.r.right - plot.r.left;
    plot.height = plot.r.bottom - plot.r.top;
    // The plot's rectangle is recorded before the size test, even when the plot is too small to
    // draw.
    scope.areas.plot = plot.r;
    if (plot.height < 20 || plot.width < 40) return;
    paintGrid(gfx, plot, s);
    if (scope.traces.empty()) {
        paintEmptyHint(gfx, plot, s);
        return;
    }
    gfx.pushClip(plot.r);
    paintTraces(gfx, scope, plot, view);
    gfx.popClip();
}

// Header buttons are tested first, then the right 22 px of each legend box, where its ✕ is drawn.
// The boxes come from the last paint. Clear removes all the traces through clearTraces; it does
// not merely empty the samples.
ScopeAction scopePress(Oscilloscope& scope, float x, float y, float uiScale) {
    const ScopeHitAreas& a = scope.areas;
    if (contains(a.minus, x, y)) return ScopeAction::ShorterTimeBase;
    if (contains(a.plus, x, y)) return ScopeAction::LongerTimeBase;
    if (contains(a.clear, x, y)) {
        clearTraces(scope);
        return ScopeAction::Cleared;
    }
    if (contains(a.hide, x, y)) return ScopeAction::Hide;
    const auto cross = std::ranges::find_if(scope.traces, [&](const ScopeTrace& t) {
        return contains(t.legendBox, x, y) && x > t.legendBox.right - 22 * uiScale;
    });
    if (cross == scope.traces.end()) return ScopeAction::None;
    scope.traces.erase(cross);
    return ScopeAction::TraceRemoved;
}

} // namespace kestrovale
