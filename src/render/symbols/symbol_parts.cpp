#include "render/symbols/symbol_parts.h"

#include <algorithm>
#include <cmath>

namespace kestrovale::symbols {

namespace {

constexpr double smallestShownCurrent = 1e-9;

float distance(FloatPoint a, FloatPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

} // namespace

Span beginTwoPoint(Gfx& gfx, const Element& element) {
    gfx.setLocalAlong({element.x1, element.y1}, {element.x2, element.y2});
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
    for (int pin = 0; pin < int(ends.size()); ++pin) {
        const IntPoint offset = element.pinOffset(pin);
        gfx.line({float(offset.x), float(offset.y)}, ends[pin], leadColor(element, context, pin), stroke);
    }
}

void drawDotsOnPath(Gfx& gfx, std::span<const FloatPoint> path, float phase) {
    float total = 0;
    for (std::size_t i = 1; i < path.size(); ++i) total += distance(path[i - 1], path[i]);
    if (total < 0.01f) return;
    std::size_t segment = 1;
    float segmentStart = 0;
    for (float s = phase; s < total; s += 1) {
        while (segment + 1 < path.size() && s > segmentStart + distance(path[segment - 1], path[segment])) {
            segmentStart += distance(path[segment - 1], path[segment]);
            ++segment;
        }
        const FloatPoint a = path[segment - 1], b = path[segment];
        const float length = distance(a, b);
        const float t = length > 0 ? (s - segmentStart) / length : 0;
        gfx.disc({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, 0.13f, palette().currentDot);
    }
}

bool pinShowsDots(const Element& element, const DrawContext& context, int pin) {
    return context.currentDots && !context.thumbnail && pin < int(element.dotPhases.size()) &&
           std::abs(element.pinCurrent(pin)) >= smallestShownCurrent;
}

void drawDotsAlong(Gfx& gfx, const Element& element, const DrawContext& context, Span span) {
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
    gfx.polygon({{c - 0.6f, -0.65f}, {c - 0.6f, 0.65f}, {c + 0.55f, 0}}, fill);
    gfx.polyline({{c - 0.6f, -0.65f}, {c - 0.6f, 0.65f}, {c + 0.55f, 0}}, ink, stroke, true);
    gfx.line({c + 0.6f, -0.65f}, {c + 0.6f, 0.65f}, ink, stroke * 1.3f);
    gfx.line({c - 0.6f, 0}, {c + 0.6f, 0}, ink, stroke * 0.8f);
}

void drawResistorBody(Gfx& gfx, const DrawContext& context, const ResistorBody& body) {
    if (!context.ansiSymbols) {
        gfx.fillRect({body.x0, -0.42f}, {body.x1, 0.42f}, withAlpha(palette().canvasBackground, 1));
        gfx.rect({body.x0, -0.42f}, {body.x1, 0.42f}, palette().ink, stroke);
        return;
    }
    const float width = body.x1 - body.x0;
    FloatPoint from{body.x0, 0};
    for (int i = 0; i <= 6; ++i) {
        const FloatPoint to = i < 6 ? FloatPoint{body.x0 + (float(i) + 0.5f) * width / 6, i % 2 == 0 ? -0.45f : 0.45f}
                                    : FloatPoint{body.x1, 0};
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
