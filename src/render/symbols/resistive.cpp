// Symbols of wires, ground, resistors, potentiometers, lamps, switches, fuses and notes.

#include "model/si_number.h"
#include "model/translation.h"
#include "render/labels.h"
#include "render/symbols/symbol_parts.h"
#include "sim/resistive.h"

#include <algorithm>
#include <cstddef>

namespace kestrovale {

using namespace symbols;

void Wire::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    // A wire has no body: the whole span is one line in the wire colour, and dots run its full
    // length.
    gfx.line({0, 0}, {span.length, 0}, wireColor(*this, context), stroke);
    drawDotsAlong(gfx, *this, context, span);
}

void Ground::draw(Gfx& gfx, const DrawContext& context) const {
    const float l = beginTwoPoint(gfx, *this).length;
    const Color ink = palette().ink;
    // Only pin 0 gets a coloured lead; the three bars, shrinking in half-height from 0.75 to 0.22,
    // stand past the pin-1 end at l, l + 0.28 and l + 0.56, and no dots or labels are drawn.
    gfx.line({0, 0}, {l, 0}, leadColor(*this, context, 0), stroke);
    gfx.line({l, -0.75f}, {l, 0.75f}, ink, stroke * 1.4f);
    gfx.line({l + 0.28f, -0.48f}, {l + 0.28f, 0.48f}, ink, stroke * 1.3f);
    gfx.line({l + 0.56f, -0.22f}, {l + 0.56f, 0.22f}, ink, stroke * 1.2f);
}

void Resistor::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    drawTwoPinLeads(gfx, *this, context, span, 2.4f);
    // The body spans centre ± 1.2, exactly the 2.4 the leads leave free, and gets both pin
    // voltages so the zigzag can shade between them.
    drawResistorBody(gfx, context, {span.centre - 1.2f, span.centre + 1.2f, pinVoltage(*this, 0), pinVoltage(*this, 1)});
    drawDotsAlong(gfx, *this, context, span);
    drawTwoPinLabels(gfx, *this, context);
}

std::string Resistor::valueText() const { return formatQuantity(props[0].value, "Ω", 3); }

void Pot::draw(Gfx& gfx, const DrawContext& context) const {
    beginFixed(gfx, *this);
    const std::vector<FloatPoint> ends = leadEnds(*this);
    drawPinLeads(gfx, *this, context, ends);
    drawResistorBody(gfx, context, {0.8f, 3.2f, pinVoltage(*this, 0), pinVoltage(*this, 1)});
    // Maps position onto the body from 0.8 to 3.2, e.g. 0.5 gives x = 2.0; the wiper lead runs
    // from (2, -1.2) along to x and down, and the arrow's tip at -0.45 sits just above the body's
    // top at -0.42.
    const float w = float(position()) * 2.4f + 0.8f;
    gfx.polyline({{2, -1.2f}, {w, -1.2f}, {w, -0.75f}}, leadColor(*this, context, 2), stroke);
    gfx.polygon({{w - 0.25f, -0.85f}, {w + 0.25f, -0.85f}, {w, -0.45f}}, palette().ink);
    drawPinDots(gfx, *this, context, ends);
    drawFixedLabels(gfx, *this, context);
}

std::string Pot::valueText() const {
    // The position is shown as a whole percentage, e.g. 0.25 as 25 %.
    return formatQuantity(props[0].value, "Ω", 3) + "  " + formatFixed(position() * 100, 0) + " %";
}

void Lamp::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    const float c = span.centre;
    drawTwoPinLeads(gfx, *this, context, span, 1.8f);
    // Glow strength is power over the rated watts in the second property, clamped to 0 to 1.3; the
    // 1e-9 floor keeps a zero rating from dividing by zero.
    const float f = float(std::clamp(power() / std::max(1e-9, props[1].value), 0.0, 1.3));
    // No glow below 1 % or in thumbnails, and it is drawn before the outline. E.g. 3 W in a 6 W
    // lamp gives f = 0.5: halo radius 1.35 at alpha 0.09; past f = 1 only the halo grows.
    if (f > 0.01f && !context.thumbnail) {
        const float g = std::min(f, 1.0f);
        gfx.disc({c, 0}, 0.9f + 0.9f * f, rgb(0xFFD54A, 0.18f * g));
        gfx.disc({c, 0}, 0.9f, rgb(0xFFE27A, 0.85f * g));
    }
    const Color ink = palette().ink;
    gfx.circle({c, 0}, 0.9f, ink, stroke);
    gfx.line({c - 0.64f, -0.64f}, {c + 0.64f, 0.64f}, ink, stroke);
    gfx.line({c - 0.64f, 0.64f}, {c + 0.64f, -0.64f}, ink, stroke);
    drawDotsAlong(gfx, *this, context, span);
    drawTwoPinLabels(gfx, *this, context);
}

std::string Lamp::valueText() const {
    return formatQuantity(props[0].value, "V", 3) + " / " + formatQuantity(props[1].value, "W", 3);
}

void Switch::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    const float c = span.centre;
    const Color ink = palette().ink;
    drawTwoPinLeads(gfx, *this, context, span, 2);
    gfx.disc({c - 1, 0}, 0.16f, ink);
    gfx.circle({c + 1, 0}, 0.16f, ink, stroke);
    // The blade pivots on the filled contact at centre - 1; on, it ends just above the open
    // contact at centre + 1, off, it is raised to (centre + 0.8, -1).
    const FloatPoint bladeEnd = isOn() ? FloatPoint{c + 1, -0.18f} : FloatPoint{c + 0.8f, -1};
    gfx.line({c - 1, 0}, bladeEnd, ink, stroke * 1.3f);
    drawDotsAlong(gfx, *this, context, span);
    drawTwoPinLabels(gfx, *this, context);
}

void PushButton::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    const float c = span.centre;
    const Color ink = palette().ink;
    drawTwoPinLeads(gfx, *this, context, span, 2);
    gfx.disc({c - 1, 0}, 0.16f, ink);
    gfx.disc({c + 1, 0}, 0.16f, ink);
    // The bar sits at -0.2, near the contacts, when closed and at -0.75 when open; the cap colour
    // follows pressed, which is read apart from isClosed.
    const float d = isClosed() ? -0.2f : -0.75f;
    gfx.line({c - 1.15f, d}, {c + 1.15f, d}, ink, stroke * 1.3f);
    gfx.line({c, d}, {c, d - 0.6f}, ink, stroke);
    gfx.line({c - 0.45f, d - 0.6f}, {c + 0.45f, d - 0.6f}, pressed ? palette().accent : ink, stroke * 1.8f);
    drawDotsAlong(gfx, *this, context, span);
    drawTwoPinLabels(gfx, *this, context);
}

void SPDT::draw(Gfx& gfx, const DrawContext& context) const {
    beginFixed(gfx, *this);
    const std::vector<FloatPoint> ends = leadEnds(*this);
    const Color ink = palette().ink;
    drawPinLeads(gfx, *this, context, ends);
    gfx.disc({1, 0}, 0.16f, ink);
    gfx.circle({3, -1}, 0.16f, ink, stroke);
    gfx.circle({3, 1}, 0.16f, ink, stroke);
    // Any selected pin other than 2 points the blade at contact A.
    const bool toB = selectedPin() == 2;
    gfx.line({1, 0}, {2.85f, toB ? 0.85f : -0.85f}, ink, stroke * 1.3f);
    if (!context.thumbnail) {
        gfx.localText({3.5f, -1.55f}, "A", pinLetterStyle(0.45f));
        gfx.localText({3.5f, 1.55f}, "B", pinLetterStyle(0.45f));
    }
    drawPinDots(gfx, *this, context, ends);
    drawFixedLabels(gfx, *this, context);
}

void Fuse::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    const float c = span.centre;
    const Color k = blown ? palette().danger : palette().ink;
    drawTwoPinLeads(gfx, *this, context, span, 2.4f);
    gfx.rect({c - 1.2f, -0.38f}, {c + 1.2f, 0.38f}, k, stroke);
    // A blown fuse is drawn in the danger colour with a 0.5 gap in the middle of its filament.
    if (blown) {
        gfx.line({c - 1.2f, 0}, {c - 0.25f, 0}, k, stroke);
        gfx.line({c + 0.25f, 0}, {c + 1.2f, 0}, k, stroke);
    } else {
        gfx.line({c - 1.2f, 0}, {c + 1.2f, 0}, k, stroke * 0.8f);
    }
    drawDotsAlong(gfx, *this, context, span);
    drawTwoPinLabels(gfx, *this, context);
}

std::string Fuse::valueText() const {
    return formatQuantity(props[0].value, "A", 3) + (blown ? pick("  BLOWN", "  PRERUŠENÁ") : "");
}

// Notes stay upright in grid coordinates; each line feed starts a new line.
void Label::draw(Gfx& gfx, const DrawContext& context) const {
    // Drops the frame of the previous element, so the text is placed in grid units at (x1, y1).
    gfx.resetLocal();
    if (context.thumbnail) {
        gfx.gridText({float(x1) + 1, float(y1) + 0.5f}, "Aa",
                     {.color = palette().ink, .size = 1.3f, .align = AlignCenter, .bold = true});
        return;
    }
    const float size = float(fontSize());
    const TextStyle style{.color = palette().textPrimary, .size = 0.8f * size};
    const std::string_view text = props[0].text;
    float y = float(y1);
    // The bound start <= size lets the last line close at the text's end, where min cuts find's
    // npos; text ending in a line feed draws one more, empty line, and empty text draws one empty
    // line.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        gfx.gridText({float(x1), y}, text.substr(start, end - start), style);
        y += 0.95f * size;
        start = end + 1;
    }
}

} // namespace kestrovale
