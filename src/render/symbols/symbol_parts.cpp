/*
 * Implements the helpers the symbols draw with: a symbol first sets its frame with beginTwoPoint
 * or beginFixed, then draws leads, body, current dots and labels in grid units in that frame.
 * Leads take their colour per pin from leadColor. Dots are gated by drawDotsAlong or pinShowsDots,
 * then drawDotsOnPath steps along the path in grid units while mapping each segment to pixels and
 * clipping it to the visible area, so only dots that can be seen are drawn.
 */
#include "render/symbols/symbol_parts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace kestrovale::symbols {

namespace {

// Current magnitudes below this show no dots.
constexpr double smallestShownCurrent = 1e-9;
// Grid units; times gfx.scale it is the pixel radius used both for drawing and for widening the
// clip area.
constexpr double dotRadius = 0.13;

float distance(FloatPoint a, FloatPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

} // namespace

Span beginTwoPoint(Gfx& gfx, const Element& element) {
    gfx.setLocalAlong({element.x1, element.y1}, {element.x2, element.y2});
    // E.g. from (0, 0) to (3, 4): length 5, centre 2.5.
    const float length = distance({float(element.x1), float(element.y1)}, {float(element.x2), float(element.y2)});
    return {length, length / 2};
}

void beginFixed(Gfx& gfx, const Element& element) {
    gfx.setLocalOriented({element.x1, element.y1}, element.rotation, element.mirrored);
}

TextStyle valueStyle() { return {.color = palette().textPrimary, .size = 0.62f}; }
TextStyle designatorStyle() { return {.color = palette().textSecondary, .size = 0.56f, .bold = true}; }
TextStyle pinLetterStyle(float size, int align) {
    return {.color = palette().textSecondary, .size = size, .align = align};
}
TextStyle plusStyle() {
    return {.color = palette().textPrimary, .size = 0.6f, .align = AlignCenter, .bold = true};
}

void drawTwoPinLeads(Gfx& gfx, const Element& element, const DrawContext& context, Span span, float body) {
    // E.g. span 6 and body 2: leads from 0 to 2 and from 4 to 6.
    const float leadLength = (span.length - body) / 2;
    if (leadLength <= 0) return;
    gfx.line({0, 0}, {leadLength, 0}, leadColor(element, context, 0), stroke);
    gfx.line({span.length - leadLength, 0}, {span.length, 0}, leadColor(element, context, 1), stroke);
}

std::vector<FloatPoint> leadEnds(const Element& element) {
    std::vector<FloatPoint> ends;
    for (int pin = 0; pin < element.pinCount(); ++pin) ends.push_back(element.leadEnd(pin));
    return ends;
}

void drawPinLeads(Gfx& gfx, const Element& element, const DrawContext& context, std::span<const FloatPoint> ends) {
    // One lead per given end, so the caller's list, not pinCount, sets how many.
    for (int pin = 0; pin < int(ends.size()); ++pin) {
        const IntPoint offset = element.pinOffset(pin);
        gfx.line({float(offset.x), float(offset.y)}, ends[pin], leadColor(element, context, pin), stroke);
    }
}

namespace {

struct PixelPoint {
    double x = 0;
    double y = 0;
};

// In double: a part may reach from one end of the grid to the other.
PixelPoint pixelOf(const Gfx& gfx, FloatPoint local) {
    const Affine& m = gfx.local;
    const double gx = double(local.x) * m.m11 + double(local.y) * m.m21 + m.dx;
    const double gy = double(local.x) * m.m12 + double(local.y) * m.m22 + m.dy;
    return {gx * gfx.scale + gfx.originX, gy * gfx.scale + gfx.originY};
}

// The part [lo, hi] of the line from `from` to `to` (parameter 0 to 1) inside `area`, or nothing.
std::optional<std::pair<double, double>> insideArea(PixelPoint from, PixelPoint to, const FloatRect& area) {
    double lo = 0, hi = 1;
    // Narrows [lo, hi] one axis at a time to where the coordinate lies in [min, max]; a zero delta
    // keeps or drops the whole segment. E.g. x from 0 to 10 against 2 to 5 gives 0.2 to 0.5.
    const auto clip = [&](double start, double delta, double min, double max) {
        if (delta == 0) return start >= min && start <= max;
        double t0 = (min - start) / delta, t1 = (max - start) / delta;
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        return lo <= hi;
    };
    if (!clip(from.x, to.x - from.x, area.left, area.right) ||
        !clip(from.y, to.y - from.y, area.top, area.bottom))
        return std::nullopt;
    return std::pair{lo, hi};
}

} // namespace

void drawDotsOnPath(Gfx& gfx, std::span<const FloatPoint> path, float phase) {
    std::vector<double> lengths;
    double total = 0;
    for (std::size_t i = 1; i < path.size(); ++i)
        total += lengths.emplace_back(
            std::hypot(double(path[i].x) - path[i - 1].x, double(path[i].y) - path[i - 1].y));
    // Lengths are in local grid units; since the map to pixels is affine, a fraction along a
    // segment is the same in both spaces.
    if (total < 0.01) return;
    const double radius = dotRadius * gfx.scale;
    const std::optional<FloatRect> visible = gfx.visibleArea();
    const Color color = palette().currentDot;
    // Dot k sits at s = phase + k along the path; each segment draws the dots of its own stretch
    // that can be seen, counted by whole numbers so that no position stops advancing.
    long long remaining = maxDotsPerPath;
    double segmentStart = 0;
    for (std::size_t i = 1; i < path.size() && remaining > 0; ++i) {
        const double length = lengths[i - 1], segmentEnd = segmentStart + length;
        const PixelPoint from = pixelOf(gfx, path[i - 1]), to = pixelOf(gfx, path[i]);
        std::optional<std::pair<double, double>> seen{{0.0, 1.0}};
        // Without a visible area the whole segment counts as seen; with one, the area is widened
        // by the dot radius so dots partly on screen still show.
        if (visible)
            seen = insideArea(from, to,
                              {float(visible->left - radius), float(visible->top - radius),
                               float(visible->right + radius), float(visible->bottom + radius)});
        // E.g. phase 0.3 on a fully seen first segment from 0 to 2: first = ceil(-0.3) = 0, last =
        // floor(1.7) = 1, dots at 0.3 and 1.3; a next segment from 2 starts at k = 2, at 2.3.
        if (length > 0 && seen) {
            // A dot on a corner belongs to the segment it ends; the path's far end has none.
            long long first =
                std::max(0LL, (long long)std::ceil(segmentStart + seen->first * length - phase));
            // phase + first equal to the segment start means the previous segment already drew
            // that dot as its last.
            if (i > 1 && phase + double(first) <= segmentStart) ++first;
            long long last = (long long)std::floor(segmentStart + seen->second * length - phase);
            // E.g. phase 0 and total 2: last would be 2, on the far end, so it becomes 1.
            if (i + 1 == path.size() && phase + double(last) >= total) --last;
            last = std::min(last, first + remaining - 1);
            for (long long k = first; k <= last; ++k) {
                const double t = (phase + double(k) - segmentStart) / length;
                gfx.drawCircle({float(from.x + (to.x - from.x) * t), float(from.y + (to.y - from.y) * t)},
                               float(radius), color, 0, true);
            }
            // last is below first when no dot lands in the seen stretch.
            remaining -= std::max(0LL, last - first + 1);
        }
        segmentStart = segmentEnd;
    }
}

bool pinShowsDots(const Element& element, const DrawContext& context, int pin) {
    // The size check keeps dotPhases[pin] in range for callers.
    return context.currentDots && !context.thumbnail && pin < int(element.dotPhases.size()) &&
           std::abs(element.pinCurrent(pin)) >= smallestShownCurrent;
}

void drawDotsAlong(Gfx& gfx, const Element& element, const DrawContext& context, Span span) {
    // One phase and the element's currentValue serve the whole span, not per-pin currents.
    if (!context.currentDots || context.thumbnail || element.dotPhases.empty() ||
        std::abs(element.currentValue) < smallestShownCurrent)
        return;
    const FloatPoint path[] = {{0, 0}, {span.length, 0}};
    drawDotsOnPath(gfx, path, element.dotPhases[0]);
}

void drawPinDots(Gfx& gfx, const Element& element, const DrawContext& context, std::span<const FloatPoint> ends) {
    for (int pin = 0; pin < int(ends.size()); ++pin) {
        if (!pinShowsDots(element, context, pin)) continue;
        const IntPoint offset = element.pinOffset(pin);
        // Same straight route as drawPinLeads, so the dots lie on the drawn lead.
        const FloatPoint path[] = {{float(offset.x), float(offset.y)}, ends[pin]};
        drawDotsOnPath(gfx, path, element.dotPhases[pin]);
    }
}

void drawPlusMark(Gfx& gfx, const DrawContext& context, FloatPoint at, const TextStyle& style) {
    if (!context.thumbnail) gfx.localText(at, "+", style);
}

void drawDiodeBody(Gfx& gfx, const Element& element, const DrawContext& context, Span span, Color fill) {
    const float c = span.centre;
    const Color ink = palette().ink;
    drawTwoPinLeads(gfx, element, context, span, 1.2f);
    // The triangle runs from centre - 0.6 to its tip at centre + 0.55, pointing at pin 1 just
    // short of the bar at centre + 0.6.
    gfx.polygon({{c - 0.6f, -0.65f}, {c - 0.6f, 0.65f}, {c + 0.55f, 0}}, fill);
    gfx.polyline({{c - 0.6f, -0.65f}, {c - 0.6f, 0.65f}, {c + 0.55f, 0}}, ink, stroke, true);
    gfx.line({c + 0.6f, -0.65f}, {c + 0.6f, 0.65f}, ink, stroke * 1.3f);
    gfx.line({c - 0.6f, 0}, {c + 0.6f, 0}, ink, stroke * 0.8f);
}

void drawResistorBody(Gfx& gfx, const DrawContext& context, const ResistorBody& body) {
    if (!context.ansiSymbols) {
        // The box is filled with opaque canvas colour, hiding what lies behind it, before its
        // outline.
        gfx.fillRect({body.x0, -0.42f}, {body.x1, 0.42f}, withAlpha(palette().canvasBackground, 1));
        gfx.rect({body.x0, -0.42f}, {body.x1, 0.42f}, palette().ink, stroke);
        return;
    }
    const float width = body.x1 - body.x0;
    FloatPoint from{body.x0, 0};
    for (int i = 0; i <= 6; ++i) {
        // Six peaks at (i + 0.5) / 6 of the width, alternating -0.45 and 0.45, then back to the
        // axis at x1; for width 2.4 the peaks lie 0.2, 0.6 up to 2.2 from x0.
        const FloatPoint to = i < 6 ? FloatPoint{body.x0 + (float(i) + 0.5f) * width / 6, i % 2 == 0 ? -0.45f : 0.45f}
                                    : FloatPoint{body.x1, 0};
        // Each segment is tinted by the voltage interpolated at its end; a zero width uses vStart.
        const double t = width != 0 ? (to.x - body.x0) / width : 0;
        gfx.line(from, to, voltageTint(context, body.vStart + (body.vEnd - body.vStart) * t), stroke);
        from = to;
    }
}

double pinVoltage(const Element& element, int pin) {
    return pin < int(element.pinVoltages.size()) ? element.pinVoltages[pin] : 0;
}

double param(const Element& element, int index) {
    return index < int(element.props.size()) ? element.props[index].value : 0;
}

} // namespace kestrovale::symbols
