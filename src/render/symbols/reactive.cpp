// Symbols of capacitors, inductors and transformers.

#include "model/si_number.h"
#include "render/labels.h"
#include "render/symbols/symbol_parts.h"
#include "sim/reactive.h"

#include <array>
#include <numbers>

namespace kestrovale {

using namespace symbols;

namespace {

// Float pi for the coil arcs below, whose start and end angles are given as multiples of it.
constexpr float pi = std::numbers::pi_v<float>;

} // namespace

void Capacitor::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    const float c = span.centre;
    const Color ink = palette().ink;
    drawTwoPinLeads(gfx, *this, context, span, 0.5f);
    gfx.line({c - 0.25f, -0.95f}, {c - 0.25f, 0.95f}, ink, stroke * 1.5f);
    // The second property acts as a flag: above 0.5 the plate nearer pin 1 becomes a filled bar
    // and a plus mark goes beside the pin-0 plate; otherwise both plates are plain lines.
    if (props[1].value > 0.5) {
        gfx.rect({c + 0.18f, -0.95f}, {c + 0.4f, 0.95f}, ink, stroke);
        gfx.fillRect({c + 0.18f, -0.95f}, {c + 0.4f, 0.95f}, ink);
        drawPlusMark(gfx, context, {c - 0.85f, -0.8f});
    } else {
        gfx.line({c + 0.25f, -0.95f}, {c + 0.25f, 0.95f}, ink, stroke * 1.5f);
    }
    drawDotsAlong(gfx, *this, context, span);
    drawTwoPinLabels(gfx, *this, context);
}

std::string Capacitor::valueText() const { return formatQuantity(props[0].value, "F", 3); }

void Inductor::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    // The body length 3.2 matches the coil: four arcs of radius 0.4 centred at centre - 1.2, -
    // 0.4, + 0.4 and + 1.2 cover centre - 1.6 to + 1.6, so each lead ends where the coil starts.
    drawTwoPinLeads(gfx, *this, context, span, 3.2f);
    for (int i = 0; i < 4; ++i)
        gfx.arc({{span.centre - 1.2f + 0.8f * float(i), 0}, 0.4f, pi, 2 * pi, 12}, palette().ink, stroke * 1.15f);
    drawDotsAlong(gfx, *this, context, span);
    drawTwoPinLabels(gfx, *this, context);
}

std::string Inductor::valueText() const { return formatQuantity(props[0].value, "H", 3); }

void Transformer::draw(Gfx& gfx, const DrawContext& context) const {
    beginFixed(gfx, *this);
    const Color ink = palette().ink;
    // Each lead turns a corner: along the pin's row first, then to the coil.
    auto leadPath = [this](int pin) {
        const IntPoint offset = pinOffset(pin);
        const FloatPoint end = leadEnd(pin);
        return std::array<FloatPoint, 3>{{{float(offset.x), float(offset.y)}, {end.x, float(offset.y)}, end}};
    };
    for (int pin = 0; pin < 4; ++pin) {
        const auto path = leadPath(pin);
        gfx.polyline({path[0], path[1], path[2]}, leadColor(*this, context, pin), stroke);
    }
    // Four turns per coil at y = -1.2, -0.4, 0.4 and 1.2; the left coil bulges right and the right
    // coil left, towards the core lines at x = 1.92 and 2.08, which reach 0.1 past the coils'
    // ends.
    for (int i = 0; i < 4; ++i) {
        const float y = 0.8f * float(i) - 1.2f;
        gfx.arc({{1.4f, y}, 0.4f, -pi / 2, pi / 2, 10}, ink, stroke);
        gfx.arc({{2.6f, y}, 0.4f, pi / 2, 3 * pi / 2, 10}, ink, stroke);
    }
    for (float x : {1.92f, 2.08f}) gfx.line({x, -1.7f}, {x, 1.7f}, ink, stroke);
    // Marks beside the top end of each coil.
    gfx.disc({0.85f, -1.45f}, 0.13f, ink);
    gfx.disc({3.15f, -1.45f}, 0.13f, ink);
    // Dots reuse leadPath, so they follow the same cornered route as the drawn lead.
    for (int pin = 0; pin < 4; ++pin)
        if (pinShowsDots(*this, context, pin)) drawDotsOnPath(gfx, leadPath(pin), dotPhases[pin]);
    drawFixedLabels(gfx, *this, context);
}

// A ratio built from the second property.
std::string Transformer::valueText() const { return "1 : " + formatGeneral(props[1].value, 3); }

} // namespace kestrovale
