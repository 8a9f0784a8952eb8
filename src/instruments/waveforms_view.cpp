#include "instruments/waveforms_view.h"

#include "editor/view.h"
#include "instruments/curves.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "render/gfx.h"
#include "render/theme.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

namespace {

struct TimeWindow {
    double start = 0;
    double end = 0;
};

TimeWindow timeWindow(const Waveforms& waves) {
    return {waves.viewStart, std::max(waves.viewEnd, waves.viewStart + 1e-15)};
}

float width(const FloatRect& r) {
    return r.right - r.left;
}
float height(const FloatRect& r) {
    return r.bottom - r.top;
}

// An axis label: a number with its prefix but without a unit (and so without a trailing space).
std::string axisNumber(double value) {
    std::string text = formatQuantity(value, "", 3);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// However far an axis was zoomed, its grid has at most this many lines, so a paint always ends.
constexpr int maxGridLines = 64;

// The multiples of `step` from the first at or above `from` up to `to` (and a hair beyond), at
// most maxGridLines of them; none when the step or the ends are no usable numbers.
std::vector<double> gridValues(double from, double to, double step) {
    std::vector<double> values;
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(from) || !std::isfinite(to)) return values;
    const double first = std::ceil(from / step);
    for (int k = 0; k < maxGridLines; ++k) {
        const double v = (first + k) * step;
        if (v > to + step * 1e-6) break;
        values.push_back(v);
    }
    return values;
}

// The vertical range may be zoomed down to a millionth of its values (floats hold about seven
// digits) but not below 1e-12, up to a million times the data's own range, and panned as far
// as that from the data's middle.
bool verticalRangeWithinReach(const Waveforms& waves, ValueRange range) {
    const ValueRange data = automaticVerticalRange(waves);
    const double reach = 1e6 * (data.top - data.bottom), span = range.top - range.bottom;
    const double magnitude = std::max(std::fabs(range.bottom), std::fabs(range.top));
    const double offCentre = std::fabs((range.bottom + range.top) / 2 - (data.bottom + data.top) / 2);
    return std::isfinite(span) && span >= std::max(1e-12, 1e-6 * magnitude) && span <= reach &&
           offCentre <= reach;
}

void setVerticalRange(Waveforms& waves, ValueRange range) {
    if (!verticalRangeWithinReach(waves, range)) return;
    waves.viewMin = range.bottom;
    waves.viewMax = range.top;
    waves.manualVerticalRange = true;
}

// The time the header and the rows read: the cursor's, else the last recorded one.
double readingTime(const Waveforms& waves) {
    if (waves.cursorTime >= 0) return waves.cursorTime;
    return waves.waveTimes.empty() ? 0.0 : double(waves.waveTimes.back());
}

bool hasData(const Waveforms& waves) {
    return waves.waveformsValid && !waves.waveTimes.empty();
}

// Maps (time, value) to the plot's pixels.
struct PlotMapping {
    FloatRect plot;
    TimeWindow window;
    ValueRange range;

    float x(double t) const {
        return float(plot.left + (t - window.start) / (window.end - window.start) * width(plot));
    }
    float y(double v) const {
        return float(plot.bottom - (v - range.bottom) / (range.top - range.bottom) * height(plot));
    }
};

void paintStrip(Gfx& gfx, const Waveforms& waves, WaveformsLayout& layout, WaveformsPointer pointer) {
    const Palette& p = palette();
    const float s = layout.uiScale;
    const FloatRect& strip = layout.strip;
    gfx.drawRoundRect(strip, 0, p.panelBackground, 0, true);
    gfx.drawLine({strip.left, strip.bottom - 0.5f}, {strip.right, strip.bottom - 0.5f}, p.border, 1);

    const FloatRect header{strip.left + 16 * s, strip.top + 10 * s, strip.left + 396 * s, strip.top + 34 * s};
    const float headerY = (header.top + header.bottom) / 2;
    const double t = readingTime(waves);
    gfx.drawRoundRect(header, 5 * s, p.buttonHover, 0, true);
    gfx.drawText({header.left + 10 * s, headerY}, pick("Trace", "Priebeh"),
                 {p.textSecondary, 12 * s, AlignLeft | AlignVCenter, true});
    gfx.drawText({header.right - 10 * s, headerY}, "t = " + formatQuantity(t, "s", 4),
                 {p.textPrimary, 12 * s, AlignRight | AlignVCenter, true});

    layout.rows.clear();
    layout.swatches.clear();
    for (std::size_t k = 0; k < waves.waveTraces.size(); ++k) {
        const WaveTrace& trace = waves.waveTraces[k];
        const float top = header.bottom + 2 * s + 22 * s * float(k);
        const FloatRect row{header.left, top, header.right, top + 22 * s};
        const FloatRect swatch{row.left + 6 * s, row.top + 4 * s, row.left + 34 * s, row.bottom - 4 * s};
        if (int(k) == waves.selectedTrace)
            gfx.drawRoundRect(row, 4 * s, withAlpha(p.accent, 0.2f), 0, true);
        else if (contains(row, pointer.x, pointer.y))
            gfx.drawRoundRect(row, 4 * s, withAlpha(p.accent, 0.08f), 0, true);
        if (trace.visible) gfx.drawRoundRect(swatch, 3 * s, trace.color, 0, true);
        gfx.drawRoundRect(swatch, 3 * s, trace.color, 1.5f * s, false);
        const Color text = trace.visible ? p.textPrimary : p.textSecondary;
        const float y = (row.top + row.bottom) / 2;
        gfx.drawText({row.left + 44 * s, y}, trace.name, {text, 12.5f * s, AlignLeft | AlignVCenter, true});
        gfx.drawText({row.right - 10 * s, y},
                     formatQuantity(traceValueAt(waves, trace, t), quantityUnit(trace.quantity), 4),
                     {text, 12.5f * s, AlignRight | AlignVCenter});
        layout.rows.push_back(row);
        layout.swatches.push_back(swatch);
    }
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
    gfx.drawText({right, strip.top + 44 * s},
                 pick("Right-click the graph = menu (recalculate, full range, CSV)",
                      "Pravé tlačidlo v grafe = menu (prepočítať, celý rozsah, CSV)"),
                 {p.textSecondary, 12 * s, AlignRight | AlignVCenter});
}

void paintValueGrid(Gfx& gfx, const PlotMapping& m, float s) {
    const Palette& p = palette();
    const double f = niceStep(m.range.top - m.range.bottom, 8);
    for (const double v : gridValues(m.range.bottom, m.range.top, f)) {
        const bool zero = std::fabs(v) < f * 1e-6;
        const float y = m.y(v);
        if (zero)
            gfx.drawLine({m.plot.left, y}, {m.plot.right, y}, withAlpha(p.textPrimary, 0.45f), 1.5f);
        else
            gfx.drawLine({m.plot.left, y}, {m.plot.right, y}, p.plotGrid, 1);
        gfx.drawText({m.plot.left - 8 * s, y}, zero ? "0" : axisNumber(v),
                     {p.textSecondary, 11.5f * s, AlignRight | AlignVCenter});
    }
}

void paintTimeGrid(Gfx& gfx, const PlotMapping& m, float s) {
    const Palette& p = palette();
    const double j = niceStep(m.window.end - m.window.start, 10);
    for (const double t : gridValues(m.window.start, m.window.end, j)) {
        const float x = m.x(t);
        gfx.drawLine({x, m.plot.top}, {x, m.plot.bottom}, p.plotGrid, 1);
        gfx.drawText({x, m.plot.bottom + 14 * s}, formatQuantity(std::fabs(t) < j * 1e-6 ? 0.0 : t, "s", 3),
                     {p.textSecondary, 11.5f * s, AlignCenter});
    }
}

void paintCurves(Gfx& gfx, const Waveforms& waves, const PlotMapping& m, float s) {
    const std::vector<float>& times = waves.waveTimes;
    const auto from = std::ranges::lower_bound(times, float(m.window.start));
    const auto to = std::ranges::upper_bound(times, float(m.window.end));
    // One sample beyond either edge, so the curve reaches the plot's sides.
    const std::size_t first = std::size_t(std::max<std::ptrdiff_t>(0, from - times.begin() - 1));
    const std::size_t last = std::min(times.size() - 1, std::size_t(to - times.begin()));
    for (std::size_t k = 0; k < waves.waveTraces.size(); ++k) {
        const WaveTrace& trace = waves.waveTraces[k];
        if (!trace.visible || trace.samples.size() <= first) continue;
        std::vector<FloatPoint> points;
        for (std::size_t i = first; i <= std::min(last, trace.samples.size() - 1); ++i)
            points.push_back({m.x(waves.waveTimes[i]), m.y(trace.samples[i])});
        const float w = (int(k) == waves.selectedTrace ? 2.4f : 1.8f) * s;
        drawSampledCurve(gfx, points, trace.color, w, m.plot.left, m.plot.right);
    }
}

void paintCursor(Gfx& gfx, const Waveforms& waves, const PlotMapping& m, float s) {
    const double t = waves.cursorTime;
    if (t < m.window.start || t > m.window.end) return;
    const Color ink = palette().textPrimary;
    const float x = m.x(t), top = m.plot.top;
    gfx.drawLine({x, top}, {x, m.plot.bottom}, withAlpha(ink, 0.55f), 1);
    const FloatPoint diamond[] = {
        {x, top + 2 * s}, {x + 6 * s, top + 8 * s}, {x, top + 14 * s}, {x - 6 * s, top + 8 * s}};
    gfx.drawPolyline(diamond, ink, 1.5f * s, true);
    for (const WaveTrace& trace : waves.waveTraces)
        if (trace.visible)
            gfx.drawCircle({x, m.y(traceValueAt(waves, trace, t))}, 3.5f * s, trace.color, 0, true);
}

void paintProgress(Gfx& gfx, const FloatRect& plot, double progress, float s) {
    const Palette& p = palette();
    const FloatPoint centre{(plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2};
    const FloatRect box{centre.x - 160 * s, centre.y - 34 * s, centre.x + 160 * s, centre.y + 34 * s};
    gfx.drawRoundRect(box, 8 * s, withAlpha(p.panelBackground, 0.94f), 0, true);
    gfx.drawRoundRect(box, 8 * s, p.border, 1, false);
    gfx.drawText({centre.x, centre.y - 12 * s}, computingText(progress),
                 {p.textPrimary, 14 * s, AlignCenter, true});
    const FloatRect bar{box.left + 20 * s, centre.y + 8 * s, box.right - 20 * s, centre.y + 14 * s};
    gfx.drawRoundRect(bar, 3 * s, p.plotGrid, 0, true);
    const float done = bar.left + float(std::clamp(progress, 0.0, 1.0)) * width(bar);
    if (done > bar.left) gfx.drawRoundRect({bar.left, bar.top, done, bar.bottom}, 3 * s, p.accent, 0, true);
    gfx.drawText({centre.x, centre.y + 26 * s}, pick("Esc = cancel", "Esc = zrušiť"),
                 {p.textSecondary, 11.5f * s, AlignCenter});
}

} // namespace

void layoutWaveforms(WaveformsLayout& layout, const Waveforms& waves, FloatRect area, float uiScale) {
    const float s = uiScale;
    const float rows = float(std::max<std::size_t>(1, waves.waveTraces.size()));
    layout.area = area;
    layout.uiScale = s;
    layout.strip = {area.left, area.top, area.right, area.top + (10 + 24 + 2 + 10) * s + rows * 22 * s};
    layout.plot = {area.left + 64 * s, layout.strip.bottom + 14 * s, area.right - 18 * s,
                   area.bottom - 30 * s};
}

double traceValueAt(const Waveforms& waves, const WaveTrace& trace, double t) {
    const std::vector<float>& times = waves.waveTimes;
    const std::vector<float>& samples = trace.samples;
    if (times.empty() || samples.empty()) return 0;
    const std::size_t i = std::size_t(std::ranges::lower_bound(times, float(t)) - times.begin());
    if (i == 0) return samples[0];
    if (i >= times.size() || i >= samples.size()) return samples[std::min(samples.size(), times.size()) - 1];
    const double t0 = times[i - 1], t1 = times[i];
    if (t1 == t0) return samples[i - 1];
    return samples[i - 1] + (samples[i] - samples[i - 1]) * (t - t0) / (t1 - t0);
}

double niceStep(double range, int n) {
    if (!(range > 0)) return 1;
    const double r = range / n, p = std::pow(10.0, std::floor(std::log10(r))), m = r / p;
    return p * (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10);
}

ValueRange automaticVerticalRange(const Waveforms& waves) {
    double lo = 1e300, hi = -1e300;
    for (const WaveTrace& trace : waves.waveTraces) {
        if (!trace.visible) continue;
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

ValueRange verticalRange(const Waveforms& waves) {
    return waves.manualVerticalRange ? ValueRange{waves.viewMin, waves.viewMax}
                                     : automaticVerticalRange(waves);
}

double plotTimeAt(const Waveforms& waves, const WaveformsLayout& layout, float x) {
    const TimeWindow w = timeWindow(waves);
    return w.start + (x - layout.plot.left) / width(layout.plot) * (w.end - w.start);
}

void zoomTimeWindow(Waveforms& waves, double pointerTime, bool up) {
    const double f = up ? 0.8 : 1.25, span = waves.computedSpan;
    const TimeWindow w = timeWindow(waves);
    double a = pointerTime - (pointerTime - w.start) * f, b = pointerTime + (w.end - pointerTime) * f;
    if (b - a < 4 * waves.computedStep) return;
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
    waves.viewStart = std::max(0.0, a);
    waves.viewEnd = std::min(span, b);
}

void panTimeWindow(Waveforms& waves, double fraction) {
    const TimeWindow w = timeWindow(waves);
    const double shift = fraction * (w.end - w.start), span = waves.computedSpan;
    double a = w.start + shift, b = w.end + shift;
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
    waves.manualVerticalRange = false;
}

void drawWaveforms(Gfx& gfx, const Waveforms& waves, WaveformsLayout& layout, WaveformsPointer pointer,
                   double progress) {
    const Palette& p = palette();
    const float s = layout.uiScale;
    const FloatRect& plot = layout.plot;
    paintStrip(gfx, waves, layout, pointer);
    gfx.drawRoundRect({layout.area.left, layout.strip.bottom, layout.area.right, layout.area.bottom}, 0,
                      p.canvasBackground, 0, true);
    gfx.drawRoundRect(plot, 0, p.plotBackground, 0, true);
    if (!hasData(waves)) {
        if (progress < 0)
            gfx.drawText(
                {(plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2},
                pick("No waveforms – add a voltmeter or ammeter to the circuit and press F5.",
                     "Žiadne priebehy – pridajte do obvodu voltmeter alebo ampérmeter a stlačte F5."),
                {p.textSecondary, 14 * s, AlignCenter});
        else
            paintProgress(gfx, plot, progress, s);
        return;
    }
    const PlotMapping m{plot, timeWindow(waves), verticalRange(waves)};
    paintValueGrid(gfx, m, s);
    paintTimeGrid(gfx, m, s);
    gfx.drawRoundRect(plot, 0, p.border, 1, false);
    gfx.pushClip(plot);
    paintCurves(gfx, waves, m, s);
    paintCursor(gfx, waves, m, s);
    if (contains(plot, pointer.x, pointer.y) && !waves.cursorDragging)
        gfx.drawLine({pointer.x, plot.top}, {pointer.x, plot.bottom}, withAlpha(p.textPrimary, 0.18f), 1);
    gfx.popClip();
    if (progress >= 0) paintProgress(gfx, plot, progress, s);
}

void waveformsPress(Waveforms& waves, const WaveformsLayout& layout, float x, float y, bool doubleClick) {
    for (std::size_t k = 0; k < layout.rows.size() && k < waves.waveTraces.size(); ++k) {
        if (!contains(layout.rows[k], x, y)) continue;
        if (contains(layout.swatches[k], x, y)) {
            waves.waveTraces[k].visible = !waves.waveTraces[k].visible;
            waves.manualVerticalRange = false;
        } else {
            waves.selectedTrace = int(k);
        }
        return;
    }
    if (!waves.waveformsValid || !contains(layout.plot, x, y)) return;
    if (doubleClick) {
        showFullRange(waves, waves.computedSpan);
        return;
    }
    waves.cursorTime = std::clamp(plotTimeAt(waves, layout, x), 0.0, waves.computedSpan);
    waves.cursorDragging = true;
}

void waveformsMove(Waveforms& waves, const WaveformsLayout& layout, WaveformsPointer at, float dx, float dy,
                   bool panning) {
    if (waves.cursorDragging) {
        waves.cursorTime = std::clamp(plotTimeAt(waves, layout, at.x), 0.0, waves.computedSpan);
        return;
    }
    if (!panning || !waves.waveformsValid || width(layout.plot) <= 0 || height(layout.plot) <= 0) return;
    panTimeWindow(waves, -dx / width(layout.plot));
    if (dy == 0) return;
    const ValueRange range = verticalRange(waves);
    const double shift = dy / height(layout.plot) * (range.top - range.bottom);
    setVerticalRange(waves, {range.bottom + shift, range.top + shift});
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
    const double f = up ? 0.8 : 1.25;
    const ValueRange range = verticalRange(waves);
    const double v =
        range.bottom + (layout.plot.bottom - y) / height(layout.plot) * (range.top - range.bottom);
    setVerticalRange(waves, {v - (v - range.bottom) * f, v + (range.top - v) * f});
}

} // namespace kestrovale
