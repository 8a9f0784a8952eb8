/*
 * Lays out and paints the frequency response view, and turns presses, drags and wheel notches into
 * changes of the window, cursor, selection and visibility held in the FrequencyResponse.
 * layoutResponse fixes the strip and the two plot rectangles. drawResponse then fills layout.rows
 * and layout.swatches in trace order, and responsePress hit-tests against them, so a press acts on
 * what the last paint drew. Both plots share one logarithmic window from logWindow, and
 * PlotMapping turns (frequency, value) into pixels for it. Value ranges are recomputed on every
 * paint from the visible traces' points inside the window. Zoom and pan keep the window within the
 * sweep's first and last frequency.
 */
#include "instruments/response_view.h"

#include "editor/view.h"
#include "instruments/axis.h"
#include "instruments/curves.h"
#include "instruments/plot_parts.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "render/gfx.h"
#include "render/theme.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

namespace {

// How far below the highest gain shown the gain axis reaches at most: a trace the signal does not
// reach, or the depth of a notch, would otherwise squeeze every other curve flat.
constexpr double deepestGainShown = 160;
// A paint draws at most this many grid lines per axis, whatever a range makes of them.
constexpr int maxGridLines = 60;
// A notch of the wheel narrows the window to this part, or widens it by its inverse.
constexpr double zoomStep = 0.8;

float width(const FloatRect& r) {
    return r.right - r.left;
}
float height(const FloatRect& r) {
    return r.bottom - r.top;
}

// A window and a mapping need two distinct frequencies, so zooming, panning and drawing the plots
// all stop early without them.
bool hasData(const FrequencyResponse& r) {
    return r.valid && r.frequencies.size() >= 2;
}

// The visible window as decades: log10 of its ends.
struct LogWindow {
    double from = 0;
    double to = 1;
};

// Both ends are raised to minimumSweepFrequency before the log, so a zero view end still gives a
// finite decade. `to` is kept at least 1e-9 above `from`, so PlotMapping::x and plotFrequencyAt
// never divide by zero. Example: viewFrom 10 Hz and viewTo 100 kHz give {1, 5}.
LogWindow logWindow(const FrequencyResponse& r) {
    const double from = std::log10(std::max(r.viewFrom, minimumSweepFrequency));
    return {from, std::max(std::log10(std::max(r.viewTo, minimumSweepFrequency)), from + 1e-9)};
}

// Ends in the plotted unit (dB or degrees) with the margin already included; range.bottom maps to
// a plot's bottom edge.
struct ValueRange {
    double bottom = 0;
    double top = 1;
};

// Maps (frequency, value) to a plot's pixels.
struct PlotMapping {
    FloatRect plot;
    LogWindow window;
    ValueRange range;

    // Linear in log10 f across the window, and f must be positive. Example: window {1, 5} on a
    // plot 400 px wide; 1 kHz gives (3 − 1) / 4 · 400 = 200 px from the left.
    float x(double f) const {
        return float(plot.left + (std::log10(f) - window.from) / (window.to - window.from) * width(plot));
    }
    // Screen y grows downward, so larger values are subtracted from plot.bottom.
    float y(double v) const {
        return float(plot.bottom - (v - range.bottom) / (range.top - range.bottom) * height(plot));
    }
};

// The points of the sweep inside the window, and one beyond each edge.
struct PointSpan {
    std::size_t first = 0;
    std::size_t last = 0; // inclusive
};

// lower_bound finds the first point at or above viewFrom, and the index steps back one from it.
// upper_bound finds the first point above viewTo, which is already the one past the right edge.
// Both indices are clamped to the array, and curves reaching the edges are cut by the clip.
// Example: points 1, 10, 100, 1000 Hz and a view of 20 … 500 Hz give first 1 and last 3. It is
// reached only after hasData, so the list is never empty.
PointSpan visiblePoints(const FrequencyResponse& r) {
    const std::vector<double>& f = r.frequencies;
    const auto from = std::ranges::lower_bound(f, r.viewFrom);
    const auto to = std::ranges::upper_bound(f, r.viewTo);
    return {std::size_t(std::max<std::ptrdiff_t>(0, from - f.begin() - 1)),
            std::min(f.size() - 1, std::size_t(to - f.begin()))};
}

// Over the visible traces inside the window, with 8 % added below and above; a flat trace is
// opened to `least` around its value.
template <class Values>
ValueRange automaticRange(const FrequencyResponse& r, Values values, double least, double deepest) {
    // Inverted starting bounds: if no visible point is read, hi stays below lo, and the next test
    // catches that.
    double lo = 1e300, hi = -1e300;
    const PointSpan span = visiblePoints(r);
    for (const ResponseTrace& trace : r.traces) {
        if (!trace.visible) continue;
        const std::vector<double>& v = values(trace);
        // The bound on v.size() keeps a trace shorter than the frequency list from being read past
        // its end.
        for (std::size_t i = span.first; i <= span.last && i < v.size(); ++i) {
            lo = std::min(lo, v[i]);
            hi = std::max(hi, v[i]);
        }
    }
    // With no visible trace there is nothing to measure, so the range falls back to a `least`-wide
    // band around zero.
    if (hi < lo) lo = -least / 2, hi = least / 2;
    // A trace far below the rest only pulls the bottom `deepest` below the top. Example: −300 dB
    // and 0 dB in view give lo = −160 for gain.
    lo = std::max(lo, hi - deepest);
    // Example: gain flat at 3 dB gives lo = hi = 3, opened to −2 … 8 with least 10, then the 0.8
    // dB margin makes it −2.8 … 8.8.
    if (hi - lo < least) {
        const double centre = (hi + lo) / 2;
        lo = centre - least / 2, hi = centre + least / 2;
    }
    const double margin = 0.08 * (hi - lo);
    return {lo - margin, hi + margin};
}

// The gain range is at least 10 dB tall and reaches at most deepestGainShown below its highest
// point.
ValueRange gainRange(const FrequencyResponse& r) {
    return automaticRange(
        r, [](const ResponseTrace& t) -> const std::vector<double>& { return t.gain; }, 10, deepestGainShown);
}

// The phase range is at least 20° tall, and a depth of 1e9 leaves its bottom unclamped.
ValueRange phaseRange(const FrequencyResponse& r) {
    return automaticRange(
        r, [](const ResponseTrace& t) -> const std::vector<double>& { return t.phase; }, 20, 1e9);
}

// Phase lines at a multiple of 15° where that gives a handful of them, else the usual 1-2-5 step.
double phaseStep(double span) {
    // The candidate steps are tried in order, and the first giving between 2 and 8 intervals wins.
    // Example: a span of 200° gives 13.3 intervals at 15°, too many, and 6.7 at 30°, so the step
    // is 30°. A span of 3000° fails every candidate and goes to niceStep.
    for (const double step : {15.0, 30.0, 45.0, 90.0, 180.0, 360.0})
        if (span / step <= 8 && span / step >= 2) return step;
    return niceStep(span, 6);
}

// Takes (value, decimals) so that it can serve as paintValueGrid's label function, like degrees
// below.
std::string decibels(double gain, int decimals) {
    return formatFixed(gain, decimals) + " dB";
}

std::string degrees(double phase, int decimals) {
    return formatFixed(phase, decimals) + "°";
}

std::string hertz(double f) {
    return formatQuantity(f, "Hz", 3);
}

// A gain as a plain ratio: "0.707", "100"; a prefix beyond.
std::string ratioText(double gain) {
    // Converts dB to an amplitude ratio as 10^(gain/20): −3.01 dB gives 0.707 and 40 dB gives 100.
    // Outside 0.001 … 10000, axisNumber's prefixed form is used instead.
    const double ratio = std::pow(10.0, gain / 20);
    return ratio >= 1e-3 && ratio < 1e4 ? formatGeneral(ratio, 3) : axisNumber(ratio);
}

// The frequency the rows read: the cursor's, else the lowest of the sweep.
double readingFrequency(const FrequencyResponse& r) {
    // A cursorFrequency of 0 or less counts as no cursor, and an empty sweep reads at 0.
    if (r.cursorFrequency > 0) return r.cursorFrequency;
    return r.frequencies.empty() ? 0.0 : r.frequencies.front();
}

// Columns of the trace list, px from the header's left.
constexpr float listWidth = 700;
// These are the right edges of the three right-aligned number columns and the left edge of the
// markers column, each multiplied by uiScale; the header captions use the same offsets so they
// line up.
constexpr float gainRight = 300, ratioRight = 380, phaseRight = 460, markersLeft = 480;

// Reads the trace at readingFrequency through responseAt. A gain at or below silentGain shows
// dashes and a ratio of 0 instead of numbers, and hidden traces are printed in the secondary
// colour.
void paintRow(Gfx& gfx, const FrequencyResponse& r, const ResponseTrace& trace, const TraceRow& row,
              bool selected, bool hovered, float s) {
    const Palette& p = palette();
    paintTraceRow(gfx, row, trace.name, trace.color, trace.visible, selected, hovered, s);
    const Color ink = trace.visible ? p.textPrimary : p.textSecondary;
    const float y = (row.rect.top + row.rect.bottom) / 2, left = row.rect.left;
    const ResponseReading at = responseAt(r, trace, readingFrequency(r));
    const bool silent = at.gain <= silentGain;
    const TextStyle right{ink, 12.5f * s, AlignRight | AlignVCenter};
    gfx.drawText({left + gainRight * s, y}, silent ? "—" : decibels(at.gain, 2), right);
    gfx.drawText({left + ratioRight * s, y}, silent ? "0" : ratioText(at.gain), right);
    gfx.drawText({left + phaseRight * s, y}, silent ? "—" : degrees(at.phase, 1), right);
    gfx.drawText({left + markersLeft * s, y}, markerSummary(trace.markers),
                 {p.textSecondary, 12 * s, AlignLeft | AlignVCenter});
}

// The header sits 10 px under the strip's top and is 24 px tall, and the rows start 2 px below it
// at 22 px each. These are the same figures layoutResponse sums for the strip's height, so the two
// must change together.
void paintStrip(Gfx& gfx, const FrequencyResponse& r, ResponseLayout& layout, ResponsePointer pointer) {
    const Palette& p = palette();
    const float s = layout.uiScale;
    const FloatRect& strip = layout.strip;
    gfx.drawRoundRect(strip, 0, p.panelBackground, 0, true);
    gfx.drawLine({strip.left, strip.bottom - 0.5f}, {strip.right, strip.bottom - 0.5f}, p.border, 1);

    const FloatRect header{strip.left + 16 * s, strip.top + 10 * s, strip.left + (16 + listWidth) * s,
                           strip.top + 34 * s};
    const float headerY = (header.top + header.bottom) / 2;
    gfx.drawRoundRect(header, 5 * s, p.buttonHover, 0, true);
    const TextStyle caption{p.textSecondary, 12 * s, AlignRight | AlignVCenter, true};
    gfx.drawText({header.left + 10 * s, headerY}, pick("Trace", "Priebeh"),
                 {p.textSecondary, 12 * s, AlignLeft | AlignVCenter, true});
    gfx.drawText({header.left + gainRight * s, headerY}, pick("Gain", "Zisk"), caption);
    gfx.drawText({header.left + ratioRight * s, headerY}, pick("Ratio", "Pomer"), caption);
    gfx.drawText({header.left + phaseRight * s, headerY}, pick("Phase", "Fáza"), caption);
    gfx.drawText({header.left + markersLeft * s, headerY}, pick("Peak, −3 dB", "Vrchol, −3 dB"),
                 {p.textSecondary, 12 * s, AlignLeft | AlignVCenter, true});
    gfx.drawText({header.right - 10 * s, headerY}, "f = " + hertz(readingFrequency(r)),
                 {p.textPrimary, 12 * s, AlignRight | AlignVCenter, true});

    // The hit areas are rebuilt on every paint, so index k always matches traces[k] and a removed
    // trace leaves no stale row.
    layout.rows.clear();
    layout.swatches.clear();
    for (std::size_t k = 0; k < r.traces.size(); ++k) {
        const TraceRow row =
            traceRowAt(header.left, header.bottom + 2 * s + 22 * s * float(k), header.right, s);
        paintRow(gfx, r, r.traces[k], row, int(k) == r.selectedTrace,
                 contains(row.rect, pointer.x, pointer.y), s);
        layout.rows.push_back(row.rect);
        layout.swatches.push_back(row.swatch);
    }
    // The hint takes the first row's place, which layoutResponse reserves even when there are no
    // traces.
    if (r.traces.empty())
        gfx.drawText({header.left + 10 * s, header.bottom + 13 * s},
                     pick("Add a voltmeter, an ammeter or a voltage probe.",
                          "Pridajte voltmeter, ampérmeter alebo napäťovú sondu."),
                     {p.textSecondary, 12 * s, AlignLeft | AlignVCenter});

    // The texts on the right give way to the list where the window is narrow.
    gfx.pushClip({header.right + 12 * s, strip.top, strip.right, strip.bottom});
    // The clip starts 12 px past the list's right end, so on a narrow window the right-aligned
    // texts are cut off instead of covering the list.
    const float right = strip.right - 18 * s;
    // The summary shows the settings in r.computed that produced the data, and it appears only
    // while the response is valid.
    if (r.valid)
        gfx.drawText({right, strip.top + 22 * s},
                     pick("Input ", "Vstup ") + r.inputName + ",  " + hertz(r.computed.from) + " … " +
                         hertz(r.computed.to) + ",  " + std::to_string(r.computed.pointsPerDecade) +
                         pick(" points per decade", " bodov na dekádu"),
                     {p.textSecondary, 12.5f * s, AlignRight | AlignVCenter});
    gfx.drawText({right, strip.top + 44 * s},
                 pick("Right-click the graph = menu (input, range, CSV)",
                      "Pravé tlačidlo v grafe = menu (vstup, rozsah, CSV)"),
                 {p.textSecondary, 12 * s, AlignRight | AlignVCenter});
    gfx.popClip();
}

// Decade lines, labelled; lines at 2 … 9 times each decade, labelled too where less than about
// two decades show.
void paintFrequencyGrid(Gfx& gfx, const PlotMapping& top, const PlotMapping& bottom, float s) {
    // Lines are drawn at m·10^decade for m = 1 … 9, for each decade from floor(from) to ceil(to),
    // and those outside the window (with a 1e-9 tolerance) are skipped. The decade count is capped
    // by maxGridLines. Both plots take x from `top`, since they share the window and the
    // horizontal extent, and the labels go under the bottom plot. Example: window 2 … 3.5 (100 Hz
    // … 3.16 kHz) spans less than 2 decades, so 200 … 900 Hz and 2 kHz and 3 kHz are labelled too.
    const Palette& p = palette();
    const LogWindow& w = top.window;
    const bool labelMinor = w.to - w.from < 2;
    const int firstDecade = int(std::floor(w.from)),
              lastDecade = std::min(int(std::ceil(w.to)), firstDecade + maxGridLines);
    for (int decade = firstDecade; decade <= lastDecade; ++decade) {
        for (int m = 1; m <= 9; ++m) {
            const double f = m * std::pow(10.0, decade), at = std::log10(f);
            if (at < w.from - 1e-9 || at > w.to + 1e-9) continue;
            const float x = top.x(f);
            const Color line = m == 1 ? p.plotGrid : withAlpha(p.plotGrid, 0.45f);
            gfx.drawLine({x, top.plot.top}, {x, top.plot.bottom}, line, 1);
            gfx.drawLine({x, bottom.plot.top}, {x, bottom.plot.bottom}, line, 1);
            if (m == 1 || labelMinor)
                gfx.drawText(
                    {x, bottom.plot.bottom + 14 * s}, hertz(f),
                    {m == 1 ? p.textSecondary : withAlpha(p.textSecondary, 0.8f), 11.5f * s, AlignCenter});
        }
    }
}

// Lines start at the smallest multiple of step not below range.bottom and climb by step until past
// range.top, at most maxGridLines of them. The top test allows a millionth of a step, so a line
// landing on the top survives rounding. Example: range −12.4 … 3.8 with step 5 gives lines at −10,
// −5 and 0.
void paintValueGrid(Gfx& gfx, const PlotMapping& m, double step, std::string (*label)(double, int), float s) {
    const Palette& p = palette();
    const double first = std::ceil(m.range.bottom / step) * step;
    // A step below 1 gets one decimal in the labels; a whole-number step gets none.
    const int decimals = step < 1 ? 1 : 0;
    for (int n = 0; n < maxGridLines; ++n) {
        const double v = first + n * step;
        if (v > m.range.top + step * 1e-6) break;
        const float y = m.y(v);
        // A value within a millionth of a step of zero gets the stronger zero line and is labelled
        // as exactly 0, so rounding residue never reaches the text.
        const bool zero = std::fabs(v) < step * 1e-6;
        if (zero)
            gfx.drawLine({m.plot.left, y}, {m.plot.right, y}, withAlpha(p.textPrimary, 0.45f), 1.5f);
        else
            gfx.drawLine({m.plot.left, y}, {m.plot.right, y}, p.plotGrid, 1);
        gfx.drawText({m.plot.left - 8 * s, y}, label(zero ? 0.0 : v, decimals),
                     {p.textSecondary, 11.5f * s, AlignRight | AlignVCenter});
    }
}

// Only the points from visiblePoints are mapped. Each plot is clipped on its own, and the selected
// trace gets the thicker line.
void paintCurves(Gfx& gfx, const FrequencyResponse& r, const PlotMapping& gain, const PlotMapping& phase,
                 float s) {
    const PointSpan span = visiblePoints(r);
    std::vector<FloatPoint> gains, phases;
    for (std::size_t k = 0; k < r.traces.size(); ++k) {
        const ResponseTrace& trace = r.traces[k];
        if (!trace.visible) continue;
        gains.clear();
        phases.clear();
        for (std::size_t i = span.first; i <= span.last && i < trace.gain.size(); ++i) {
            const float x = gain.x(r.frequencies[i]);
            // A gain deeper than one dB under the plot's bottom is raised to that level, so the
            // point stays just below the visible edge, where the clip hides it.
            gains.push_back({x, gain.y(std::max(trace.gain[i], gain.range.bottom - 1))});
            phases.push_back({x, phase.y(trace.phase[i])});
        }
        const float w = (int(k) == r.selectedTrace ? 2.4f : 1.8f) * s;
        gfx.pushClip(gain.plot);
        drawSampledCurve(gfx, gains, trace.color, w, gain.plot.left, gain.plot.right);
        gfx.popClip();
        gfx.pushClip(phase.plot);
        drawSampledCurve(gfx, phases, trace.color, w, phase.plot.left, phase.plot.right);
        gfx.popClip();
    }
}

// The peak as a small triangle over it (where it lies inside the sweep), each −3 dB frequency as a diamond on
// the −3 dB level, and for the selected trace that level drawn across the band.
void paintMarkers(Gfx& gfx, const FrequencyResponse& r, const PlotMapping& gain, float s) {
    gfx.pushClip(gain.plot);
    for (std::size_t k = 0; k < r.traces.size(); ++k) {
        const ResponseTrace& trace = r.traces[k];
        const ResponseMarkers& m = trace.markers;
        if (!trace.visible || !m.hasPeak()) continue;
        // A highest point at an end of the sweep is no peak to point at (a low-pass, a high-pass).
        if (m.peakFrequency > r.frequencies.front() && m.peakFrequency < r.frequencies.back()) {
            const float px = gain.x(m.peakFrequency), py = gain.y(m.peakGain);
            gfx.fillPolygon(std::vector<FloatPoint>{{px, py - 4 * s},
                                                    {px - 5 * s, py - 12 * s},
                                                    {px + 5 * s, py - 12 * s}},
                            trace.color);
        }
        // 20·log10(√0.5) ≈ −3.01 dB, so `level` is the half-power level under the peak. Both
        // diamonds and the band line are drawn at it.
        const double level = m.peakGain + 20 * std::log10(std::sqrt(0.5));
        const float ly = gain.y(level);
        for (const double f : {m.lowerCutoff, m.upperCutoff}) {
            // A cutoff of 0 or less gets no diamond.
            if (f <= 0) continue;
            const float x = gain.x(f);
            gfx.fillPolygon(
                std::vector<FloatPoint>{{x, ly - 5 * s}, {x + 5 * s, ly}, {x, ly + 5 * s}, {x - 5 * s, ly}},
                trace.color);
        }
        // The band line is drawn only for the selected trace, and only when m.hasBand().
        if (int(k) == r.selectedTrace && m.hasBand())
            gfx.drawLine({gain.x(m.lowerCutoff), ly}, {gain.x(m.upperCutoff), ly},
                         withAlpha(trace.color, 0.6f), 1.2f * s);
    }
    gfx.popClip();
}

// Draws a vertical line over both plots with a diamond handle at the gain plot's top, and a dot
// per visible trace at its interpolated gain and phase.
void paintCursor(Gfx& gfx, const FrequencyResponse& r, const PlotMapping& gain, const PlotMapping& phase,
                 float s) {
    const double f = r.cursorFrequency;
    // An unset cursor (0) lies below any positive viewFrom, so it is not drawn.
    if (f < r.viewFrom || f > r.viewTo) return;
    const Color ink = palette().textPrimary;
    const float x = gain.x(f), top = gain.plot.top;
    gfx.drawLine({x, top}, {x, gain.plot.bottom}, withAlpha(ink, 0.55f), 1);
    gfx.drawLine({x, phase.plot.top}, {x, phase.plot.bottom}, withAlpha(ink, 0.55f), 1);
    const FloatPoint diamond[] = {
        {x, top + 2 * s}, {x + 6 * s, top + 8 * s}, {x, top + 14 * s}, {x - 6 * s, top + 8 * s}};
    gfx.drawPolyline(diamond, ink, 1.5f * s, true);
    for (const ResponseTrace& trace : r.traces) {
        if (!trace.visible) continue;
        const ResponseReading at = responseAt(r, trace, f);
        // The gain range is clamped by deepestGainShown, so a reading can fall below it and then
        // gets no dot. The phase reading is interpolated between points the phase range already
        // spans, so it needs no test.
        if (at.gain > gain.range.bottom) gfx.drawCircle({x, gain.y(at.gain)}, 3.5f * s, trace.color, 0, true);
        gfx.drawCircle({x, phase.y(at.phase)}, 3.5f * s, trace.color, 0, true);
    }
}

// A plot's ground, its caption at the top left and, once the curves are drawn, its outline.
void paintPlotGround(Gfx& gfx, const FloatRect& plot, const char* caption, float s) {
    const Palette& p = palette();
    gfx.drawRoundRect(plot, 0, p.plotBackground, 0, true);
    gfx.drawText({plot.left + 8 * s, plot.top + 10 * s}, caption,
                 {p.textSecondary, 11.5f * s, AlignLeft | AlignVCenter, true});
}

} // namespace

// The strip is 46 px plus 22 px per row. The plots take what remains between 14 px below it and 30
// px above the area's bottom, with a 12 px gap, and the gain plot gets 58 %. Example at scale 1
// with 3 traces and an area 600 px tall: strip bottom 112, plots from 126 to 570, split = 126 +
// 432 · 0.58 ≈ 376.6. The 72 px left margin holds the value labels.
void layoutResponse(ResponseLayout& layout, const FrequencyResponse& response, FloatRect area,
                    float uiScale) {
    const float s = uiScale;
    const float rows = float(std::max<std::size_t>(1, response.traces.size()));
    layout.area = area;
    layout.uiScale = s;
    layout.strip = {area.left, area.top, area.right, area.top + (10 + 24 + 2 + 10) * s + rows * 22 * s};
    const float top = layout.strip.bottom + 14 * s, bottom = area.bottom - 30 * s, gap = 12 * s;
    const float split = top + (bottom - top - gap) * 0.58f;
    layout.magnitude = {area.left + 72 * s, top, area.right - 18 * s, split};
    layout.phase = {layout.magnitude.left, split + gap, layout.magnitude.right, bottom};
}

bool inResponsePlots(const ResponseLayout& layout, float x, float y) {
    return contains(layout.magnitude, x, y) || contains(layout.phase, x, y);
}

// n is the shortest of the three arrays, so every index stays within all of them, and an empty
// trace reads zero. lower_bound gives the first point at or above f. At or before the first point,
// or past the last, that end point is returned. Otherwise the value is interpolated linearly in
// log10 f. Example: −1 dB at 100 Hz and −21 dB at 1 kHz give about −11 dB at 316 Hz.
ResponseReading responseAt(const FrequencyResponse& response, const ResponseTrace& trace, double f) {
    const std::vector<double>& fs = response.frequencies;
    const std::size_t n = std::min({fs.size(), trace.gain.size(), trace.phase.size()});
    if (n == 0) return {};
    const std::size_t i =
        std::size_t(std::lower_bound(fs.begin(), fs.begin() + std::ptrdiff_t(n), f) - fs.begin());
    if (i == 0) return {trace.gain[0], trace.phase[0]};
    if (i >= n) return {trace.gain[n - 1], trace.phase[n - 1]};
    const double t = (std::log10(f) - std::log10(fs[i - 1])) / (std::log10(fs[i]) - std::log10(fs[i - 1]));
    return {trace.gain[i - 1] + (trace.gain[i] - trace.gain[i - 1]) * t,
            trace.phase[i - 1] + (trace.phase[i] - trace.phase[i - 1]) * t};
}

// This is the inverse of PlotMapping::x on the gain plot, and it serves the phase plot too, since
// both share their columns. x outside the plot gives frequencies outside the window, which callers
// clamp.
double plotFrequencyAt(const FrequencyResponse& response, const ResponseLayout& layout, float x) {
    const LogWindow w = logWindow(response);
    const FloatRect& plot = layout.magnitude;
    return std::pow(10.0, w.from + (x - plot.left) / width(plot) * (w.to - w.from));
}

// Both distances from the pointer are scaled by the same factor, so the frequency under the
// pointer stays under it. Example: window 1 … 5 decades, pointer at 3, zooming in gives 1.4 … 4.6.
void zoomFrequencyWindow(FrequencyResponse& response, double pointerFrequency, bool up) {
    if (!hasData(response)) return;
    const double f = up ? zoomStep : 1 / zoomStep;
    const LogWindow w = logWindow(response);
    const double lo = std::log10(response.frequencies.front()), hi = std::log10(response.frequencies.back());
    const double at = std::clamp(std::log10(pointerFrequency), w.from, w.to);
    double a = at - (at - w.from) * f, b = at + (w.to - at) * f;
    // Four sweep points' worth of decades: 20 points per decade allows 0.2 decades. max(1, …)
    // keeps a zero count from dividing by zero.
    const double narrowest = 4.0 / std::max(1, response.computed.pointsPerDecade);
    // A notch that would go narrower than this limit, or than the sweep itself, does nothing.
    if (b - a < std::min(narrowest, hi - lo)) return;
    // A window at least as wide as the sweep snaps to the whole sweep. Overshooting one end shifts
    // the window back inside at the same width.
    if (b - a >= hi - lo) {
        a = lo, b = hi;
    } else if (a < lo) {
        b += lo - a, a = lo;
    } else if (b > hi) {
        a -= b - hi, b = hi;
    }
    response.viewFrom = std::pow(10.0, std::max(a, lo));
    response.viewTo = std::pow(10.0, std::min(b, hi));
}

void panFrequencyWindow(FrequencyResponse& response, double fraction) {
    if (!hasData(response)) return;
    const LogWindow w = logWindow(response);
    const double lo = std::log10(response.frequencies.front()), hi = std::log10(response.frequencies.back());
    // The shift in decades is a fraction of the window's width, clamped so the window neither
    // starts before the sweep nor ends after it, and its width is unchanged. Example: window 2 …
    // 3, sweep 1 … 5, fraction −2 wants −1 decade… no: wants −2, is limited to lo − from = −1, and
    // gives 1 … 2.
    const double shift = std::max(lo - w.from, std::min(fraction * (w.to - w.from), hi - w.to));
    response.viewFrom = std::pow(10.0, w.from + shift);
    response.viewTo = std::pow(10.0, w.to + shift);
}

void showWholeSweep(FrequencyResponse& response) {
    if (response.frequencies.empty()) return;
    response.viewFrom = response.frequencies.front();
    response.viewTo = response.frequencies.back();
}

// Paint order matters. The outlines go over the curves, the cursor over the outlines, and the
// progress box over everything. The ranges are computed once and shared by the grids, curves,
// markers and cursor.
void drawResponse(Gfx& gfx, const FrequencyResponse& response, ResponseLayout& layout,
                  ResponsePointer pointer, double progress) {
    const Palette& p = palette();
    const float s = layout.uiScale;
    paintStrip(gfx, response, layout, pointer);
    gfx.drawRoundRect({layout.area.left, layout.strip.bottom, layout.area.right, layout.area.bottom}, 0,
                      p.canvasBackground, 0, true);
    paintPlotGround(gfx, layout.magnitude, pick("Gain", "Zisk"), s);
    paintPlotGround(gfx, layout.phase, pick("Phase", "Fáza"), s);
    const FloatRect both{layout.magnitude.left, layout.magnitude.top, layout.phase.right,
                         layout.phase.bottom};
    if (!hasData(response)) {
        // A negative progress means no computation is under way, which is the default of −1.
        if (progress < 0)
            gfx.drawText(
                {(both.left + both.right) / 2, (both.top + both.bottom) / 2},
                pick(
                    "No frequency response – add a voltmeter or a voltage probe and a generator, and press "
                    "F5.",
                    "Žiadna frekvenčná charakteristika – pridajte voltmeter alebo napäťovú sondu a generátor "
                    "a stlačte F5."),
                {p.textSecondary, 14 * s, AlignCenter});
        else
            paintProgressBox(gfx, both, responseComputingText(progress), progress, s);
        return;
    }
    const LogWindow window = logWindow(response);
    const PlotMapping gain{layout.magnitude, window, gainRange(response)};
    const PlotMapping phase{layout.phase, window, phaseRange(response)};
    paintFrequencyGrid(gfx, gain, phase, s);
    paintValueGrid(gfx, gain, niceStep(gain.range.top - gain.range.bottom, 6), decibels, s);
    paintValueGrid(gfx, phase, phaseStep(phase.range.top - phase.range.bottom), degrees, s);
    paintCurves(gfx, response, gain, phase, s);
    paintMarkers(gfx, response, gain, s);
    gfx.drawRoundRect(layout.magnitude, 0, p.border, 1, false);
    gfx.drawRoundRect(layout.phase, 0, p.border, 1, false);
    paintCursor(gfx, response, gain, phase, s);
    // The pointer's faint line is left out while the cursor is dragged, since the cursor line then
    // follows the pointer itself.
    if (inResponsePlots(layout, pointer.x, pointer.y) && !response.cursorDragging)
        for (const FloatRect& plot : {layout.magnitude, layout.phase})
            gfx.drawLine({pointer.x, plot.top}, {pointer.x, plot.bottom}, withAlpha(p.textPrimary, 0.18f), 1);
    // A computation running over existing data shows its box on top of the old plots.
    if (progress >= 0) paintProgressBox(gfx, both, responseComputingText(progress), progress, s);
}

void responsePress(FrequencyResponse& response, const ResponseLayout& layout, float x, float y,
                   bool doubleClick) {
    // Rows come first, using the rectangles of the last paint. The index is bounded by both the
    // rows and the current traces, so a list changed since that paint is never read past its end.
    for (std::size_t k = 0; k < layout.rows.size() && k < response.traces.size(); ++k) {
        if (!contains(layout.rows[k], x, y)) continue;
        if (contains(layout.swatches[k], x, y))
            response.traces[k].visible = !response.traces[k].visible;
        else
            response.selectedTrace = int(k);
        // A press on a row ends here, so it never also moves the cursor.
        return;
    }
    if (!hasData(response) || !inResponsePlots(layout, x, y)) return;
    if (doubleClick) {
        showWholeSweep(response);
        return;
    }
    // The cursor is clamped to the sweep's ends, even where the window runs past them.
    response.cursorFrequency = std::clamp(plotFrequencyAt(response, layout, x), response.frequencies.front(),
                                          response.frequencies.back());
    response.cursorDragging = true;
}

void responseMove(FrequencyResponse& response, const ResponseLayout& layout, ResponsePointer at, float dx,
                  bool panning) {
    if (response.cursorDragging) {
        response.cursorFrequency = std::clamp(plotFrequencyAt(response, layout, at.x),
                                              response.frequencies.front(), response.frequencies.back());
        return;
    }
    // The window moves opposite to the drag, by the dragged share of the plot's width. Example:
    // dragging 100 px right on a 400 px plot shifts the window left by a quarter of its width,
    // towards lower frequencies.
    if (panning) panFrequencyWindow(response, -dx / width(layout.magnitude));
}

void responseRelease(FrequencyResponse& response) {
    // Ends a drag; the cursor stays where it was left.
    response.cursorDragging = false;
}

void responseWheel(FrequencyResponse& response, const ResponseLayout& layout, float x, float y, bool up) {
    // A notch outside the plots is ignored.
    if (inResponsePlots(layout, x, y))
        zoomFrequencyWindow(response, plotFrequencyAt(response, layout, x), up);
}

} // namespace kestrovale
