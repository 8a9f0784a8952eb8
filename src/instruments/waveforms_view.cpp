/*
 * Lays out, paints and handles input for the waveform view. layoutWaveforms sizes the trace strip
 * and the plot, and placePanes splits the plot into one pane per unit. drawWaveforms paints the
 * strip, the panes, the time grid, the pane borders and the cursor handle in that order, and
 * records the rows, swatches and panes in the layout. The press, move, release and wheel handlers
 * hit-test against those recorded rectangles and edit the shared Waveforms state: the cursor time
 * and dragging flag, the selected trace, trace visibility, the time window and the per-quantity
 * manual ranges. Every time-to-pixel conversion goes through timeWindow.
 */
#include "instruments/waveforms_view.h"

#include "editor/view.h"
#include "instruments/curves.h"
#include "instruments/plot_parts.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "render/gfx.h"
#include "render/theme.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrovale {

namespace {

struct TimeWindow {
    double start = 0;
    double end = 0;
};

// The end is kept at least 1e-15 past the start, so the divisions by the window's width never
// divide by zero; viewStart = viewEnd = 0 gives 0 … 1e-15.
TimeWindow timeWindow(const Waveforms& waves) {
    return {waves.viewStart, std::max(waves.viewEnd, waves.viewStart + 1e-15)};
}

float width(const FloatRect& r) {
    return r.right - r.left;
}
float height(const FloatRect& r) {
    return r.bottom - r.top;
}

// The panes lie this far apart; the plot's left leaves room for labels with units.
constexpr float paneGap = 14;
constexpr float labelSize = 11.5f;

// The vertical range may be zoomed down to a millionth of its values (floats hold about seven
// digits) but not below 1e-12, up to a million times the data's own range, and panned as far
// as that from the data's middle.
bool verticalRangeWithinReach(const Waveforms& waves, int quantity, ValueRange range) {
    // The reach is measured from the automatic range even while a manual one is on, so repeated
    // pans or zooms cannot drift away step by step.
    const ValueRange data = automaticVerticalRange(waves, quantity);
    const double reach = 1e6 * (data.top - data.bottom), span = range.top - range.bottom;
    const double magnitude = std::max(std::fabs(range.bottom), std::fabs(range.top));
    const double offCentre = std::fabs((range.bottom + range.top) / 2 - (data.bottom + data.top) / 2);
    // Example: data -0.8 … 10.8 gives a reach of 1.16e7; a range of 5 … 5.000001 spans 1e-6, below
    // 1e-6 × 5.000001, and is refused. A NaN or infinite span fails isfinite.
    return std::isfinite(span) && span >= std::max(1e-12, 1e-6 * magnitude) && span <= reach &&
           offCentre <= reach;
}

void setVerticalRange(Waveforms& waves, int quantity, ValueRange range) {
    // A range out of reach is dropped and the previous one stays, so a zoom or pan notch past the
    // limits does nothing; at() throws for a quantity beyond manualRanges.
    if (!verticalRangeWithinReach(waves, quantity, range)) return;
    waves.manualRanges.at(std::size_t(quantity)) = {true, range.bottom, range.top};
}

// The time the header and the rows read: the cursor's, else the last recorded one.
double readingTime(const Waveforms& waves) {
    // A negative cursor time means no cursor is placed.
    if (waves.cursorTime >= 0) return waves.cursorTime;
    return waves.waveTimes.empty() ? 0.0 : double(waves.waveTimes.back());
}

bool hasData(const Waveforms& waves) {
    return waves.waveformsValid && !waves.waveTimes.empty();
}

// Maps (time, value) to a pane's pixels.
struct PlotMapping {
    FloatRect plot; // the pane
    TimeWindow window;
    ValueRange range;

    float x(double t) const {
        // Linear in time; the window always has a positive width.
        return float(plot.left + (t - window.start) / (window.end - window.start) * width(plot));
    }
    float y(double v) const {
        // range.bottom lands on plot.bottom and range.top on plot.top, because screen y grows
        // downward.
        return float(plot.bottom - (v - range.bottom) / (range.top - range.bottom) * height(plot));
    }
};

void paintStrip(Gfx& gfx, const Waveforms& waves, WaveformsLayout& layout, WaveformsPointer pointer) {
    const Palette& p = palette();
    const float s = layout.uiScale;
    const FloatRect& strip = layout.strip;
    gfx.drawRoundRect(strip, 0, p.panelBackground, 0, true);
    gfx.drawLine({strip.left, strip.bottom - 0.5f}, {strip.right, strip.bottom - 0.5f}, p.border, 1);

    // A fixed 380-unit header, scaled; the rows below take its left and right edges.
    const FloatRect header{strip.left + 16 * s, strip.top + 10 * s, strip.left + 396 * s, strip.top + 34 * s};
    const float headerY = (header.top + header.bottom) / 2;
    const double t = readingTime(waves);
    gfx.drawRoundRect(header, 5 * s, p.buttonHover, 0, true);
    gfx.drawText({header.left + 10 * s, headerY}, pick("Trace", "Priebeh"),
                 {p.textSecondary, 12 * s, AlignLeft | AlignVCenter, true});
    gfx.drawText({header.right - 10 * s, headerY}, "t = " + formatQuantity(t, "s", 4),
                 {p.textPrimary, 12 * s, AlignRight | AlignVCenter, true});

    // Rebuilt on every paint in trace order, so index k in waveformsPress refers to waveTraces[k].
    layout.rows.clear();
    layout.swatches.clear();
    for (std::size_t k = 0; k < waves.waveTraces.size(); ++k) {
        const WaveTrace& trace = waves.waveTraces[k];
        // Rows start 2·s under the header and follow every 22·s, the same metrics layoutWaveforms
        // uses for the strip's height.
        const TraceRow row =
            traceRowAt(header.left, header.bottom + 2 * s + 22 * s * float(k), header.right, s);
        paintTraceRow(gfx, row, trace.name, trace.color, trace.visible, int(k) == waves.selectedTrace,
                      contains(row.rect, pointer.x, pointer.y), s);
        gfx.drawText({row.rect.right - 10 * s, (row.rect.top + row.rect.bottom) / 2},
                     formatQuantity(traceValueAt(waves, trace, t), quantityUnit(trace.quantity), 4),
                     {trace.visible ? p.textPrimary : p.textSecondary, 12.5f * s, AlignRight | AlignVCenter});
        layout.rows.push_back(row.rect);
        layout.swatches.push_back(row.swatch);
    }
    // The hint sits where the first row would be; the strip always keeps room for one row.
    if (waves.waveTraces.empty())
        gfx.drawText({header.left + 10 * s, header.bottom + 13 * s},
                     pick("Add a voltmeter or ammeter.", "Pridajte voltmeter alebo ampérmeter."),
                     {p.textSecondary, 12 * s, AlignLeft | AlignVCenter});

    const float right = strip.right - 18 * s;
    if (waves.waveformsValid)
        gfx.drawText({right, strip.top + 22 * s},
                     "0 … " + formatQuantity(waves.computedSpan, "s", 3) + pick(",  step ", ",  krok ") +
                         formatQuantity(waves.computedStep, "s", 3),
                     {p.textSecondary, 12.5f * s, AlignRight | AlignVCenter});
    if (!layout.picture)
        gfx.drawText({right, strip.top + 44 * s},
                     pick("Right-click the graph = menu (recalculate, full range, CSV)",
                          "Pravé tlačidlo v grafe = menu (prepočítať, celý rozsah, CSV)"),
                     {p.textSecondary, 12 * s, AlignRight | AlignVCenter});
}

// The pane's value grid with labels in its unit; the zero line stands out.
void paintValueGrid(Gfx& gfx, const PlotMapping& m, int quantity, float s) {
    const Palette& p = palette();
    // Panes under 200·s tall ask niceStep for about 4 divisions, taller ones for about 8.
    const double step = niceStep(m.range.top - m.range.bottom, m.plot.bottom - m.plot.top < 200 * s ? 4 : 8);
    for (const AxisTick& tick : axisTicks(m.range.bottom, m.range.top, step, quantityUnit(quantity))) {
        const float y = m.y(tick.value);
        if (tick.zero)
            gfx.drawLine({m.plot.left, y}, {m.plot.right, y}, withAlpha(p.textPrimary, 0.45f), 1.5f);
        else
            gfx.drawLine({m.plot.left, y}, {m.plot.right, y}, p.plotGrid, 1);
        gfx.drawText({m.plot.left - 8 * s, y}, tick.label,
                     {p.textSecondary, labelSize * s, AlignRight | AlignVCenter});
    }
}

// The time grid over every pane, its labels under the lowest; a label never reaches past the
// view's edges.
void paintTimeGrid(Gfx& gfx, const WaveformsLayout& layout, TimeWindow window, float s) {
    const Palette& p = palette();
    const FloatRect& plot = layout.plot;
    const double step = niceStep(window.end - window.start, 10);
    for (const AxisTick& tick : axisTicks(window.start, window.end, step, "s")) {
        const float x = float(plot.left + (tick.value - window.start) / (window.end - window.start) *
                                              (plot.right - plot.left));
        for (const WaveformsPane& pane : layout.panes)
            gfx.drawLine({x, pane.rect.top}, {x, pane.rect.bottom}, p.plotGrid, 1);
        const float half = gfx.measureText(tick.label, labelSize * s, false).x / 2;
        // The label's centre is clamped so half its width plus 4·s stays inside the area; a
        // 40-unit label at x = area.left gets its centre at area.left + 24.
        const float centre = std::clamp(x, layout.area.left + half + 4 * s, layout.area.right - half - 4 * s);
        gfx.drawText({centre, plot.bottom + 14 * s}, tick.label,
                     {p.textSecondary, labelSize * s, AlignCenter});
    }
}

void paintCurves(Gfx& gfx, const Waveforms& waves, const PlotMapping& m, int quantity, float s) {
    const std::vector<float>& times = waves.waveTimes;
    // The bounds are searched in float, the type of the recorded times.
    const auto from = std::ranges::lower_bound(times, float(m.window.start));
    const auto to = std::ranges::upper_bound(times, float(m.window.end));
    // One sample beyond either edge, so the curve reaches the plot's sides.
    const std::size_t first = std::size_t(std::max<std::ptrdiff_t>(0, from - times.begin() - 1));
    // Example: times 0, 1, 2, 3, 4 and window 1.5 … 2.5 give lower_bound 2 and upper_bound 3, so
    // samples 1 to 3 are drawn. times must not be empty, else size() - 1 wraps; drawWaveforms
    // calls this only when hasData holds.
    const std::size_t last = std::min(times.size() - 1, std::size_t(to - times.begin()));
    for (std::size_t k = 0; k < waves.waveTraces.size(); ++k) {
        const WaveTrace& trace = waves.waveTraces[k];
        // A trace shorter than the first index has nothing in the window; the inner loop stops at
        // the trace's own last sample.
        if (!trace.visible || trace.quantity != quantity || trace.samples.size() <= first) continue;
        std::vector<FloatPoint> points;
        for (std::size_t i = first; i <= std::min(last, trace.samples.size() - 1); ++i)
            points.push_back({m.x(waves.waveTimes[i]), m.y(trace.samples[i])});
        // The selected trace is drawn thicker.
        const float w = (int(k) == waves.selectedTrace ? 2.4f : 1.8f) * s;
        drawSampledCurve(gfx, points, trace.color, w, m.plot.left, m.plot.right);
    }
}

// The cursor's line over a pane and a disc on each of its curves.
void paintCursor(Gfx& gfx, const Waveforms& waves, const PlotMapping& m, int quantity, float s) {
    const double t = waves.cursorTime;
    // A cursor outside the window is not drawn; while the window starts at 0 or later, this
    // includes the negative "no cursor" time.
    if (t < m.window.start || t > m.window.end) return;
    const float x = m.x(t);
    gfx.drawLine({x, m.plot.top}, {x, m.plot.bottom}, withAlpha(palette().textPrimary, 0.55f), 1);
    for (const WaveTrace& trace : waves.waveTraces)
        if (trace.visible && trace.quantity == quantity)
            gfx.drawCircle({x, m.y(traceValueAt(waves, trace, t))}, 3.5f * s, trace.color, 0, true);
}

// The cursor's handle on top of the plot.
void paintCursorHandle(Gfx& gfx, const Waveforms& waves, const FloatRect& plot, TimeWindow window, float s) {
    const double t = waves.cursorTime;
    // The handle uses the whole plot's top, not a pane's, and is painted after the borders so it
    // lies over them.
    if (t < window.start || t > window.end) return;
    const float x =
        float(plot.left + (t - window.start) / (window.end - window.start) * (plot.right - plot.left));
    const float top = plot.top;
    const FloatPoint diamond[] = {
        {x, top + 2 * s}, {x + 6 * s, top + 8 * s}, {x, top + 14 * s}, {x - 6 * s, top + 8 * s}};
    gfx.drawPolyline(diamond, palette().textPrimary, 1.5f * s, true);
}

// One pane: background, grids, curves and cursor, clipped to it.
void paintPane(Gfx& gfx, const Waveforms& waves, const WaveformsPane& pane, TimeWindow window,
               WaveformsPointer pointer, float s) {
    const Palette& p = palette();
    // Each pane maps values with its own quantity's range but shares the time window.
    const PlotMapping m{pane.rect, window, verticalRange(waves, pane.quantity)};
    gfx.drawRoundRect(pane.rect, 0, p.plotBackground, 0, true);
    // The value grid is painted before the clip so its labels, left of the pane, stay visible;
    // curves and cursor are clipped.
    paintValueGrid(gfx, m, pane.quantity, s);
    gfx.pushClip(pane.rect);
    paintCurves(gfx, waves, m, pane.quantity, s);
    paintCursor(gfx, waves, m, pane.quantity, s);
    // The hover hairline is hidden while the cursor is dragged; drawWaveforms moves a pointer
    // outside the plot far off, so this test fails there.
    if (pointer.x >= pane.rect.left && pointer.x <= pane.rect.right && !waves.cursorDragging)
        gfx.drawLine({pointer.x, pane.rect.top}, {pointer.x, pane.rect.bottom},
                     withAlpha(p.textPrimary, 0.18f), 1);
    gfx.popClip();
}

// The panes share the plot's height equally, in the order of their units.
void placePanes(WaveformsLayout& layout, const Waveforms& waves) {
    const std::vector<int> units = unitsInUse(waves);
    const FloatRect& plot = layout.plot;
    const float gap = paneGap * layout.uiScale, count = float(units.size());
    // unitsInUse never returns an empty list, so count is at least 1. Example: 300 units of
    // height, three panes and s = 1 give (300 − 28) / 3 ≈ 90.7 each.
    const float height = (plot.bottom - plot.top - gap * (count - 1)) / count;
    layout.panes.clear();
    for (std::size_t i = 0; i < units.size(); ++i) {
        const float top = plot.top + float(i) * (height + gap);
        layout.panes.push_back({units[i], {plot.left, top, plot.right, top + height}});
    }
}

} // namespace

void layoutWaveforms(WaveformsLayout& layout, const Waveforms& waves, FloatRect area, float uiScale) {
    const float s = uiScale;
    // At least one row is reserved, so the "add a meter" hint fits when there are no traces.
    const float rows = float(std::max<std::size_t>(1, waves.waveTraces.size()));
    layout.area = area;
    layout.uiScale = s;
    // 10 top margin + 24 header + 2 gap + 10 bottom margin, plus 22 for each row, all scaled.
    layout.strip = {area.left, area.top, area.right, area.top + (10 + 24 + 2 + 10) * s + rows * 22 * s};
    // 76·s on the left for value labels with units, 30·s at the bottom for the time labels.
    layout.plot = {area.left + 76 * s, layout.strip.bottom + 14 * s, area.right - 18 * s,
                   area.bottom - 30 * s};
    placePanes(layout, waves);
}

std::vector<int> unitsInUse(const Waveforms& waves) {
    std::array<bool, quantityCount> shown{}, any{};
    for (const WaveTrace& trace : waves.waveTraces) {
        // Out-of-range quantity codes are counted as the nearest valid one.
        const std::size_t q = std::size_t(std::clamp(trace.quantity, 0, int(quantityCount) - 1));
        any[q] = true;
        shown[q] = shown[q] || trace.visible;
    }
    // With every trace hidden, the panes of all the traces' units stay in place.
    const bool noneShown = std::ranges::none_of(shown, [](bool b) { return b; });
    std::vector<int> units;
    for (std::size_t q = 0; q < quantityCount; ++q)
        if (noneShown ? any[q] : shown[q]) units.push_back(int(q));
    if (units.empty()) units.push_back(QuantityVoltage);
    return units;
}

const WaveformsPane* paneAt(const WaveformsLayout& layout, float x, float y) {
    const auto found = std::ranges::find_if(
        layout.panes, [&](const WaveformsPane& pane) { return contains(pane.rect, x, y); });
    // The first pane containing the point; the gaps between panes give null.
    return found == layout.panes.end() ? nullptr : &*found;
}

double traceValueAt(const Waveforms& waves, const WaveTrace& trace, double t) {
    const std::vector<float>& times = waves.waveTimes;
    const std::vector<float>& samples = trace.samples;
    if (times.empty() || samples.empty()) return 0;
    // The search is done in float, but interpolation uses the double t. Example: times 0, 1, 2
    // with samples 10, 20, 40 and t = 1.5 give i = 2 and 20 + 20 × 0.5 = 30.
    const std::size_t i = std::size_t(std::ranges::lower_bound(times, float(t)) - times.begin());
    if (i == 0) return samples[0];
    // Past the end, or when samples are fewer than times, this returns the last sample both
    // vectors share.
    if (i >= times.size() || i >= samples.size()) return samples[std::min(samples.size(), times.size()) - 1];
    const double t0 = times[i - 1], t1 = times[i];
    // Equal neighbouring times would divide by zero.
    if (t1 == t0) return samples[i - 1];
    return samples[i - 1] + (samples[i] - samples[i - 1]) * (t - t0) / (t1 - t0);
}

ValueRange automaticVerticalRange(const Waveforms& waves, int quantity) {
    // Sentinels: if no finite sample is seen, hi stays below lo.
    double lo = 1e300, hi = -1e300;
    for (const WaveTrace& trace : waves.waveTraces) {
        if (!trace.visible || trace.quantity != quantity) continue;
        for (const float v : trace.samples) {
            if (!std::isfinite(v)) continue; // a value that is no number has no place on the axis
            lo = std::min(lo, double(v));
            hi = std::max(hi, double(v));
        }
    }
    ValueRange range{lo, hi};
    if (hi < lo) {
        range = {-1, 1};
    } else if (hi - lo < 0.02 * std::max(std::fabs(lo), std::fabs(hi)) + 1e-12) {
        const double centre = (lo + hi) / 2, h = std::max(1e-6, 0.1 * std::max(std::fabs(lo), std::fabs(hi)));
        range = {centre - h, centre + h};
    }
    const double margin = 0.08 * (range.top - range.bottom);
    return {range.bottom - margin, range.top + margin};
}

ValueRange verticalRange(const Waveforms& waves, int quantity) {
    // at() throws for a quantity code beyond manualRanges.
    const ManualRange& manual = waves.manualRanges.at(std::size_t(quantity));
    return manual.on ? ValueRange{manual.bottom, manual.top} : automaticVerticalRange(waves, quantity);
}

double plotTimeAt(const Waveforms& waves, const WaveformsLayout& layout, float x) {
    const TimeWindow w = timeWindow(waves);
    // Not clamped: an x outside the plot gives a time outside the window, so callers clamp the
    // result.
    return w.start + (x - layout.plot.left) / width(layout.plot) * (w.end - w.start);
}

void zoomTimeWindow(Waveforms& waves, double pointerTime, bool up) {
    const double f = up ? 0.8 : 1.25, span = waves.computedSpan;
    const TimeWindow w = timeWindow(waves);
    // Both distances from pointerTime are scaled, so the time under the pointer stays at its
    // pixel. Example: window 0 … 10, pointer 2, wheel up gives 0.4 … 8.4.
    double a = pointerTime - (pointerTime - w.start) * f, b = pointerTime + (w.end - pointerTime) * f;
    // A window narrower than four steps is refused, and the window is left as it was.
    if (b - a < 4 * waves.computedStep) return;
    // Too wide snaps to the whole span; otherwise a window past either end is shifted back without
    // changing its width.
    if (b - a > span) {
        a = 0;
        b = span;
    } else if (a < 0) {
        b -= a;
        a = 0;
    } else if (b > span) {
        a -= b - span;
        b = span;
    }
    // A final clamp into 0 … span.
    waves.viewStart = std::max(0.0, a);
    waves.viewEnd = std::min(span, b);
}

void panTimeWindow(Waveforms& waves, double fraction) {
    const TimeWindow w = timeWindow(waves);
    const double shift = fraction * (w.end - w.start), span = waves.computedSpan;
    double a = w.start + shift, b = w.end + shift;
    // A window wider than the span passes through both corrections; the start is then clamped to 0
    // and the end is at most the span.
    if (a < 0) {
        b -= a;
        a = 0;
    }
    if (b > span) {
        a -= b - span;
        b = span;
    }
    waves.viewStart = std::max(0.0, a);
    waves.viewEnd = b;
}

void showFullRange(Waveforms& waves, double waveformTime) {
    waves.viewStart = 0;
    waves.viewEnd = waves.waveformsValid ? waves.computedSpan : waveformTime;
    // Every manual vertical range is reset to its default.
    waves.manualRanges = {};
}

void drawWaveforms(Gfx& gfx, const Waveforms& waves, WaveformsLayout& layout, WaveformsPointer pointer,
                   double progress) {
    const Palette& p = palette();
    const float s = layout.uiScale;
    const FloatRect& plot = layout.plot;
    // The panes are placed again on every paint, so visibility changes since the last layout show
    // at once.
    placePanes(layout, waves);
    paintStrip(gfx, waves, layout, pointer);
    gfx.drawRoundRect({layout.area.left, layout.strip.bottom, layout.area.right, layout.area.bottom}, 0,
                      p.canvasBackground, 0, true);
    // Without data, only a message is shown, or the progress box when progress is 0 or more.
    if (!hasData(waves)) {
        gfx.drawRoundRect(plot, 0, p.plotBackground, 0, true);
        if (progress < 0)
            gfx.drawText(
                {(plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2},
                pick("No waveforms – add a voltmeter or ammeter to the circuit and press F5.",
                     "Žiadne priebehy – pridajte do obvodu voltmeter alebo ampérmeter a stlačte F5."),
                {p.textSecondary, 14 * s, AlignCenter});
        else
            paintProgressBox(gfx, plot, computingText(progress), progress, s);
        return;
    }
    const TimeWindow window = timeWindow(waves);
    // paintStrip has already seen the real pointer for row hover; from here on, a pointer outside
    // the plot becomes the default far-off point.
    if (!contains(plot, pointer.x, pointer.y)) pointer = {};
    for (const WaveformsPane& pane : layout.panes)
        paintPane(gfx, waves, pane, window, pointer, s);
    paintTimeGrid(gfx, layout, window, s);
    for (const WaveformsPane& pane : layout.panes)
        gfx.drawRoundRect(pane.rect, 0, p.border, 1, false);
    // The handle is painted last so the grid and borders do not cover it.
    paintCursorHandle(gfx, waves, plot, window, s);
    if (progress >= 0) paintProgressBox(gfx, plot, computingText(progress), progress, s);
}

void waveformsPress(Waveforms& waves, WaveformsLayout& layout, float x, float y, bool doubleClick) {
    // The rows come from the last paint and may be stale, so both sizes bound the loop.
    for (std::size_t k = 0; k < layout.rows.size() && k < waves.waveTraces.size(); ++k) {
        if (!contains(layout.rows[k], x, y)) continue;
        if (contains(layout.swatches[k], x, y)) {
            WaveTrace& trace = waves.waveTraces[k];
            trace.visible = !trace.visible;
            // Showing or hiding a trace returns its quantity to the automatic range so that range
            // refits.
            waves.manualRanges.at(std::size_t(trace.quantity)).on = false;
            // The panes are re-placed at once so the next event hit-tests the new panes.
            placePanes(layout, waves);
        } else {
            waves.selectedTrace = int(k);
        }
        // A press on a row never reaches the plot.
        return;
    }
    if (!waves.waveformsValid || !contains(layout.plot, x, y)) return;
    if (doubleClick) {
        showFullRange(waves, waves.computedSpan);
        return;
    }
    // The cursor is clamped into 0 … computedSpan; dragging continues in waveformsMove until
    // waveformsRelease.
    waves.cursorTime = std::clamp(plotTimeAt(waves, layout, x), 0.0, waves.computedSpan);
    waves.cursorDragging = true;
}

void waveformsMove(Waveforms& waves, const WaveformsLayout& layout, WaveformsPointer at, float dx, float dy,
                   bool panning) {
    // While the cursor is dragged, it follows the pointer and nothing pans.
    if (waves.cursorDragging) {
        waves.cursorTime = std::clamp(plotTimeAt(waves, layout, at.x), 0.0, waves.computedSpan);
        return;
    }
    if (!panning || !waves.waveformsValid || width(layout.plot) <= 0 || height(layout.plot) <= 0) return;
    // The sign is flipped so the data follows the pointer: dragging right by half the plot's width
    // moves the window half its width earlier.
    panTimeWindow(waves, -dx / width(layout.plot));
    const WaveformsPane* pane = paneAt(layout, at.x, at.y);
    if (dy == 0 || !pane) return;
    const ValueRange range = verticalRange(waves, pane->quantity);
    // Adding the shift to both ends moves the curves down with a downward drag: 50 units in a
    // 100-unit pane with a span of 2 raise the range by 1.
    const double shift = dy / height(pane->rect) * (range.top - range.bottom);
    setVerticalRange(waves, pane->quantity, {range.bottom + shift, range.top + shift});
}

void waveformsRelease(Waveforms& waves) {
    waves.cursorDragging = false;
}

void waveformsWheel(Waveforms& waves, const WaveformsLayout& layout, float x, float y, bool up, bool ctrl) {
    if (!waves.waveformsValid || !contains(layout.plot, x, y)) return;
    if (width(layout.plot) <= 0 || height(layout.plot) <= 0) return;
    if (!ctrl) {
        zoomTimeWindow(waves, plotTimeAt(waves, layout, x), up);
        return;
    }
    const WaveformsPane* pane = paneAt(layout, x, y);
    if (!pane) return;
    const double f = up ? 0.8 : 1.25;
    const ValueRange range = verticalRange(waves, pane->quantity);
    // The value under the pointer; scaling both distances from it keeps it at its pixel. Example:
    // range 0 … 10 with v = 5 and wheel up gives 1 … 9.
    const double v = range.bottom + (pane->rect.bottom - y) / height(pane->rect) * (range.top - range.bottom);
    setVerticalRange(waves, pane->quantity, {v - (v - range.bottom) * f, v + (range.top - v) * f});
}

} // namespace kestrovale
