// Symbols of diodes, LEDs and Zener diodes.

#include "model/si_number.h"
#include "model/translation.h"
#include "render/labels.h"
#include "render/symbols/symbol_parts.h"
#include "sim/diodes.h"

#include <algorithm>

namespace kestrovale {

using namespace symbols;

void Diode::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    drawDiodeBody(gfx, *this, context, span, palette().ink);
    drawDotsAlong(gfx, *this, context, span);
    drawTwoPinLabels(gfx, *this, context);
}

void Zener::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    // The Zener marks are two short slanted strokes from (c+0.6, ±0.65), bent in opposite
    // directions. They are drawn after the shared body so they sit on top of it.
    const float c = span.centre;
    drawDiodeBody(gfx, *this, context, span, palette().ink);
    gfx.line({c + 0.6f, -0.65f}, {c + 0.95f, -0.85f}, palette().ink, stroke * 1.3f);
    gfx.line({c + 0.6f, 0.65f}, {c + 0.25f, 0.85f}, palette().ink, stroke * 1.3f);
    drawDotsAlong(gfx, *this, context, span);
    drawTwoPinLabels(gfx, *this, context);
}

// props[0] is shown in volts.
std::string Zener::valueText() const { return formatQuantity(props[0].value, "V", 3); }

// An LED glows and tints its body by its current; a burnt one is dark and crossed out.
void LED::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    const float c = span.centre;
    // clampedIndex keeps the colour index within 0..5 whatever value is stored.
    const Color colour = ledColor(clampedIndex(props[0].value, 0, 5));
    // The glow is skipped below 0.005, when burnt and in thumbnails. t caps brightness at 1, so
    // the halo radius runs from 1 to 2.2. For example, o = 0.5 gives a halo of radius 1.6 at alpha
    // 0.08 and an inner disc at alpha 0.55.
    const float o = float(brightness());
    if (!burnt && o > 0.005f && !context.thumbnail) {
        const float t = std::min(o, 1.0f);
        gfx.disc({c, 0}, 1 + 1.2f * t, withAlpha(colour, 0.16f * t));
        gfx.disc({c, 0}, 1, withAlpha(colour, 0.35f + 0.4f * t));
    }
    // The body reaches full colour once o is 1/3; o = 0.1 gives 0.545, and o = 0 gives 0.35.
    // Thumbnails use a fixed 0.8 whatever the current.
    const float tint = context.thumbnail ? 0.8f : 0.35f + 0.65f * std::min(1.0f, 3 * o);
    drawDiodeBody(gfx, *this, context, span, burnt ? rgb(0x333333) : mix(palette().ink, colour, tint));
    // There are two light arrows 0.55 apart along the axis, each a stroke rising 0.5 with a
    // triangular head at its tip.
    for (int i = 0; i < 2; ++i) {
        const float u = c - 0.15f + 0.55f * float(i), v = u + 0.45f;
        gfx.line({u, -0.85f}, {v, -1.35f}, palette().ink, stroke * 0.8f);
        gfx.polygon({{v, -1.35f}, {v - 0.3f, -1.3f}, {v - 0.05f, -1.05f}}, palette().ink);
    }
    if (burnt) {
        gfx.line({c - 0.8f, -0.8f}, {c + 0.8f, 0.8f}, palette().danger, stroke * 1.4f);
        gfx.line({c - 0.8f, 0.8f}, {c + 0.8f, -0.8f}, palette().danger, stroke * 1.4f);
    }
    drawDotsAlong(gfx, *this, context, span);
    drawTwoPinLabels(gfx, *this, context);
}

// Only a burnt LED has a value text.
std::string LED::valueText() const { return burnt ? pick("BURNT OUT", "ZHORENÁ") : ""; }

} // namespace kestrovale
