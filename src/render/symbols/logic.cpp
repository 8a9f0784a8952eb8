// Symbols of the logic parts: gates in IEC and ANSI form, flip-flops, logic inputs, clocks
// and logic outputs.

#include "model/si_number.h"
#include "render/labels.h"
#include "render/symbols/symbol_parts.h"
#include "sim/logic.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace kestrovale {

using namespace symbols;

namespace {

// Half height, right edge of the body and the extras of one gate in one standard.
struct GateShape {
    // These defaults serve a two- or three-input AND-style gate.
    float h = 1.6f;
    float a = 4;
    bool bubble = false;
    bool curvedBack = false; // the ANSI OR family: inputs end on the back curve
};

GateShape gateShape(const Gate& gate, bool ansi) {
    const int kind = gate.kind;
    const bool orFamily = kind == KindOR || kind == KindNOR || kind == KindXOR;
    GateShape shape;
    // NOT gates are 1.2 half-height and four-input gates 2.6. The right edge is 3.4 (ANSI) or 3.2
    // (IEC) for NOT, and 4.2 for the ANSI OR family, which ends in a point.
    shape.h = gate.isNot() ? 1.2f : gate.inputCount == 4 ? 2.6f : 1.6f;
    if (gate.isNot())
        shape.a = ansi ? 3.4f : 3.2f;
    else if (ansi && orFamily)
        shape.a = 4.2f;
    // Only NOT, NAND and NOR carry the output bubble.
    shape.bubble = kind == KindNOT || kind == KindNAND || kind == KindNOR;
    shape.curvedBack = ansi && orFamily;
    return shape;
}

std::vector<FloatPoint> gateLeadEnds(const Gate& gate, const GateShape& shape) {
    std::vector<FloatPoint> ends;
    for (int pin = 0; pin < gate.inputCount; ++pin) {
        const float y = float(gate.pinOffset(pin).y);
        // e maps y from -h..h onto 0..1. On the curved back, x = 1 + 1.8·e·(1-e) equals the back
        // Bézier from (1, h) through control (1.9, 0) to (1, -h). For h = 1.6, y = 0 ends at x =
        // 1.45 and y = ±1.6 ends at x = 1.
        const float e = (y + shape.h) / (2 * shape.h);
        ends.push_back({shape.curvedBack ? 1 + 1.8f * e * (1 - e) : 1, y});
    }
    // The inputs come first in pin order, then the output. With a bubble the output lead starts at
    // the bubble's right edge, a + 0.4.
    ends.push_back({shape.a + (shape.bubble ? 0.4f : 0), 0});
    return ends;
}

std::vector<FloatPoint> ansiOutline(const Gate& gate, const GateShape& shape) {
    const float h = shape.h;
    if (gate.isNot()) return {{1, -h}, {1, h}, {shape.a, 0}};
    std::vector<FloatPoint> outline;
    if (shape.curvedBack) {
        // There are three quadratic curves of 12 points each. The front two meet at the tip (4.2,
        // 0), and the back curve bulges to x = 1.45.
        quadBezierPoints({1, -h}, {2.9f, -h}, {4.2f, 0}, outline, 12);
        quadBezierPoints({4.2f, 0}, {2.9f, h}, {1, h}, outline, 12);
        quadBezierPoints({1, h}, {1.9f, 0}, {1, -h}, outline, 12);
        return outline;
    }
    // There is a straight top from x = 1 to l, then a half-ellipse of radii m and h centred at l.
    // It always ends at x = 4 while h ≤ 3: h = 1.6 gives l = 2.4 and m = 1.6; h = 2.6 gives l =
    // 1.4 and m = 2.6.
    const float l = std::max(4 - h, 1.0f), m = 4 - l;
    outline = {{1, h}, {1, -h}, {l, -h}};
    // The angles run from -π/2 + π/16 to π/2, ending at (l, h). The closed polyline then joins
    // back to (1, h).
    for (int i = 1; i <= 16; ++i) {
        const float theta = float(i) * std::numbers::pi_v<float> / 16 - std::numbers::pi_v<float> / 2;
        outline.push_back({l + m * std::cos(theta), h * std::sin(theta)});
    }
    return outline;
}

const char* iecFunction(int kind) {
    switch (kind) {
    case KindAND:
    case KindNAND: return "&";
    case KindOR:
    case KindNOR: return "≥1";
    case KindXOR: return "=1";
    // The fallback "1" covers NOT.
    default: return "1";
    }
}

void drawGateBody(Gfx& gfx, const Gate& gate, const DrawContext& context, const GateShape& shape) {
    const Color ink = palette().ink, fill = withAlpha(ink, bodyFillAlpha);
    if (context.ansiSymbols) {
        const std::vector<FloatPoint> outline = ansiOutline(gate, shape);
        gfx.polygon(outline, fill);
        gfx.polyline(outline, ink, stroke, true);
        // Only ANSI XOR gets the extra back curve, 0.4 behind the body. IEC shows "=1" instead.
        if (gate.kind == KindXOR) {
            std::vector<FloatPoint> extra;
            quadBezierPoints({0.6f, shape.h}, {1.5f, 0}, {0.6f, -shape.h}, extra, 12);
            gfx.polyline(extra, ink, stroke);
        }
    } else {
        gfx.fillRect({1, -shape.h}, {shape.a, shape.h}, fill);
        gfx.rect({1, -shape.h}, {shape.a, shape.h}, ink, stroke);
        if (!context.thumbnail)
            gfx.localText({(shape.a + 1) / 2, 0.55f - shape.h}, iecFunction(gate.kind),
                          {.color = palette().textPrimary, .size = 0.7f, .align = AlignCenter, .bold = true});
    }
    // The bubble's centre at a + 0.2 with radius 0.2 makes it touch the body at x = a.
    if (shape.bubble) gfx.circle({shape.a + 0.2f, 0}, 0.2f, ink, stroke);
}

// The lead of a logic input or output and the centre of its upright box or lamp at the far end.
struct LogicEnd {
    Span span;
    FloatPoint q; // grid position of the box centre
};

LogicEnd beginLogicEnd(Gfx& gfx, const Element& element, const DrawContext& context) {
    const Span span = beginTwoPoint(gfx, element);
    // The lead stops 1.3 short of the far end, the width of the box. It is clamped at 0 for spans
    // shorter than that.
    gfx.line({0, 0}, {std::max(span.length - 1.3f, 0.0f), 0}, leadColor(element, context, 0), stroke);
    // The box centre, 0.65 back from the end, is taken into grid coordinates so the box can be
    // drawn after the local frame is reset.
    return {span, gfx.local.apply({span.length - 0.65f, 0})};
}

TextStyle levelStyle(Color color) { return {.color = color, .size = 0.8f, .align = AlignCenter, .bold = true}; }

} // namespace

void Gate::draw(Gfx& gfx, const DrawContext& context) const {
    beginFixed(gfx, *this);
    const GateShape shape = gateShape(*this, context.ansiSymbols);
    const std::vector<FloatPoint> ends = gateLeadEnds(*this, shape);
    drawPinLeads(gfx, *this, context, ends);
    drawGateBody(gfx, *this, context, shape);
    drawPinDots(gfx, *this, context, ends);
}

void FlipFlop::draw(Gfx& gfx, const DrawContext& context) const {
    beginFixed(gfx, *this);
    const std::vector<FloatPoint> ends = leadEnds(*this);
    const Color ink = palette().ink;
    drawPinLeads(gfx, *this, context, ends);
    gfx.fillRect({1, -2}, {4, 2}, withAlpha(ink, bodyFillAlpha));
    gfx.rect({1, -2}, {4, 2}, ink, stroke);
    // The clock wedge sits at y = 0 for JK, between J and K at ±1, and at y = 1 for D, whose D
    // input is at -1.
    const float k = isJK() ? 0 : 1;
    gfx.polyline({{1, k - 0.3f}, {1.4f, k}, {1, k + 0.3f}}, ink, stroke);
    if (!context.thumbnail) {
        TextStyle letter{.color = palette().textPrimary, .size = 0.5f, .align = AlignLeft | AlignVCenter, .bold = true};
        gfx.localText({1.25f, -1}, isJK() ? "J" : "D", letter);
        if (isJK()) gfx.localText({1.25f, 1}, "K", letter);
        letter.align = AlignRight | AlignVCenter;
        gfx.localText({3.8f, -1}, "Q", letter);
        // This is Q followed by a combining overline, for Q-bar.
        gfx.localText({3.8f, 1}, "Q\u0305", letter);
    }
    drawPinDots(gfx, *this, context, ends);
    drawFixedLabels(gfx, *this, context);
}

// The box stays upright whichever way the input points.
void LogicIn::draw(Gfx& gfx, const DrawContext& context) const {
    const LogicEnd end = beginLogicEnd(gfx, *this, context);
    // The frame is saved and reset so the box stays upright. It must be restored before the dots,
    // which follow the lead's own frame.
    const Affine frame = gfx.local;
    gfx.resetLocal();
    // An element with no outputs shows as low.
    const bool high = !outputs.empty() && outputs[0];
    const Palette& colours = palette();
    const FloatPoint q = end.q;
    gfx.fillRect({q.x - 0.65f, q.y - 0.65f}, {q.x + 0.65f, q.y + 0.65f},
                 high ? colours.accent : withAlpha(colours.ink, 0.08f));
    gfx.rect({q.x - 0.65f, q.y - 0.65f}, {q.x + 0.65f, q.y + 0.65f}, high ? colours.accent : colours.ink, stroke);
    // A clock shows a small square pulse instead of the level digit.
    if (kind == KindClock)
        gfx.polyline({{q.x - 0.4f, q.y + 0.25f}, {q.x - 0.15f, q.y + 0.25f}, {q.x - 0.15f, q.y - 0.25f},
                      {q.x + 0.15f, q.y - 0.25f}, {q.x + 0.15f, q.y + 0.25f}, {q.x + 0.4f, q.y + 0.25f}},
                     high ? colours.onAccent : colours.ink, stroke * 0.8f);
    else
        gfx.localText(q, high ? "1" : "0", levelStyle(high ? colours.onAccent : colours.textPrimary));
    gfx.local = frame;
    drawDotsAlong(gfx, *this, context, end.span);
    if (const auto text = endText(*this, context)) drawEndText(gfx, *text);
}

std::string LogicIn::valueText() const {
    // Only clocks have a value text: their frequency in hertz.
    return kind == KindClock ? formatQuantity(props[0].value, "Hz", 3) : std::string();
}

// A lamp that lights green for a logic 1.
void LogicOut::draw(Gfx& gfx, const DrawContext& context) const {
    const LogicEnd end = beginLogicEnd(gfx, *this, context);
    const Affine frame = gfx.local;
    gfx.resetLocal();
    const FloatPoint q = end.q;
    // Thumbnails always draw the unlit lamp, even when the output is high.
    if (isHigh() && !context.thumbnail) {
        gfx.disc(q, 1.2f, rgb(0x3DDC84, 0.18f));
        gfx.disc(q, 0.65f, rgb(0x2ECC71));
        gfx.circle(q, 0.65f, rgb(0x2ECC71), stroke);
        gfx.localText(q, "1", levelStyle(rgb(0x0B2E1A)));
    } else {
        gfx.disc(q, 0.65f, withAlpha(palette().ink, 0.08f));
        gfx.circle(q, 0.65f, palette().ink, stroke);
        gfx.localText(q, "0", levelStyle(palette().textPrimary));
    }
    gfx.local = frame;
    drawDotsAlong(gfx, *this, context, end.span);
    if (const auto text = endText(*this, context)) drawEndText(gfx, *text);
}

} // namespace kestrovale
