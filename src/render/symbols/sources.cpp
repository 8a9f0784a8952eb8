// Symbols of supply rails, voltage and current sources, meters and probes.

#include "model/si_number.h"
#include "render/labels.h"
#include "render/symbols/symbol_parts.h"
#include "sim/sources.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kestrovale {

using namespace symbols;

namespace {

// The circle shared by the sources and meters.
void drawSourceCircle(Gfx& gfx, Span span, float radius) { gfx.circle({span.centre, 0}, radius, palette().ink, stroke); }

// Level of the sampled glyphs at the fraction e of their period.
float glyphLevel(int wave, float e) {
    // Levels run from -1 to 1: wave 0 a sine of opposite sign, wave 2 a triangle through 0, -1 at
    // e = 0.25, +1 at 0.75 and 0 again at 1, any other wave a straight fall from 1 to -1.
    switch (wave) {
    case 0: return -std::sin(2 * std::numbers::pi_v<float> * e);
    case 2: return e < 0.25f ? -4 * e : e < 0.75f ? 4 * (e - 0.25f) - 1 : 1 - 4 * (e - 0.75f);
    default: return 1 - 2 * e;
    }
}

// One period of the waveform inside the source circle: time runs along local y, amplitude along x.
std::vector<FloatPoint> waveformGlyph(int wave, float c) {
    switch (wave) {
    // Wave 1, a square step, and wave 3 are fixed point lists; every other wave is sampled from
    // glyphLevel.
    case 1: return {{c - 0.4f, -0.6f}, {c - 0.4f, 0}, {c + 0.4f, 0}, {c + 0.4f, 0.6f}};
    // A slow rise, a sharp fall and the start of the next rise read as a sawtooth.
    case 3: return {{c - 0.4f, -0.6f}, {c + 0.4f, 0.2f}, {c - 0.4f, 0.2f}, {c, 0.6f}};
    default: break;
    }
    std::vector<FloatPoint> points;
    // 25 samples, e from 0 to 1 in steps of 1/24, mapped to y from -0.6 to 0.6 and x within 0.4 of
    // the centre, inside the radius-1 circle.
    for (int i = 0; i <= 24; ++i) {
        const float e = float(i) / 24;
        points.push_back({c + 0.4f * glyphLevel(wave, e), 1.2f * e - 0.6f});
    }
    return points;
}

} // namespace

void Rail::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    // Only pin 0 has a lead; the bar marks the far end, where the optional end text goes.
    gfx.line({0, 0}, {span.length, 0}, leadColor(*this, context, 0), stroke);
    gfx.line({span.length, -0.55f}, {span.length, 0.55f}, palette().ink, stroke * 1.6f);
    drawDotsAlong(gfx, *this, context, span);
    if (const auto text = endText(*this, context)) drawEndText(gfx, *text);
}

// A negative value carries its own sign.
std::string Rail::valueText() const {
    // Zero gets the plus sign too.
    return (props[0].value >= 0 ? "+" : "") + formatQuantity(props[0].value, "V", 3);
}

void DCSource::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    const float c = span.centre;
    const Color ink = palette().ink;
    // The battery has a short thick plate on the pin-0 side and a long thin one on the pin-1 side,
    // with the plus mark by the long plate; otherwise a circle whose diameter equals the body
    // length 2, so the leads touch it.
    if (isBattery()) {
        drawTwoPinLeads(gfx, *this, context, span, 0.5f);
        gfx.line({c - 0.25f, -0.45f}, {c - 0.25f, 0.45f}, ink, stroke * 2.6f);
        gfx.line({c + 0.25f, -0.95f}, {c + 0.25f, 0.95f}, ink, stroke * 1.3f);
        drawPlusMark(gfx, context, {c + 0.85f, -0.85f});
    } else {
        drawTwoPinLeads(gfx, *this, context, span, 2);
        drawSourceCircle(gfx, span, 1);
        gfx.line({c - 0.2f, -0.5f}, {c - 0.2f, 0.5f}, ink, stroke * 1.1f);
        gfx.line({c + 0.2f, -0.5f}, {c + 0.2f, 0.5f}, ink, stroke * 1.1f);
        drawPlusMark(gfx, context, {c + 1.25f, -1});
    }
    drawDotsAlong(gfx, *this, context, span);
    drawTwoPinLabels(gfx, *this, context);
}

std::string DCSource::valueText() const { return formatQuantity(props[0].value, "V", 3); }

void ACSource::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    drawTwoPinLeads(gfx, *this, context, span, 2);
    drawSourceCircle(gfx, span, 1);
    // The first property picks the glyph through clampedIndex; the second and third are shown as
    // volts and hertz.
    gfx.polyline(waveformGlyph(clampedIndex(props[0].value, -1, 4), span.centre), palette().ink, stroke * 0.9f);
    drawPlusMark(gfx, context, {span.centre + 1.25f, -1});
    drawDotsAlong(gfx, *this, context, span);
    drawTwoPinLabels(gfx, *this, context);
}

std::string ACSource::valueText() const {
    return formatQuantity(props[1].value, "V", 3) + ", " + formatQuantity(props[2].value, "Hz", 3);
}

void CurrentSource::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    const float c = span.centre;
    drawTwoPinLeads(gfx, *this, context, span, 2);
    drawSourceCircle(gfx, span, 1);
    // Shaft and arrowhead point along local +x, towards pin 1.
    gfx.line({c - 0.55f, 0}, {c + 0.35f, 0}, palette().ink, stroke);
    gfx.polygon({{c + 0.6f, 0}, {c + 0.15f, -0.3f}, {c + 0.15f, 0.3f}}, palette().ink);
    drawDotsAlong(gfx, *this, context, span);
    drawTwoPinLabels(gfx, *this, context);
}

std::string CurrentSource::valueText() const { return formatQuantity(props[0].value, "A", 3); }

// The reading is shown even with values hidden: it is what a meter is for.
void Meter::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    const float c = span.centre;
    drawTwoPinLeads(gfx, *this, context, span, 1.8f);
    // Translucent fill first, then the outline and letter on top; the body length 1.8 equals the
    // circle's diameter.
    gfx.disc({c, 0}, 0.9f, withAlpha(palette().ink, bodyFillAlpha));
    drawSourceCircle(gfx, span, 0.9f);
    gfx.localText({c, 0}, isAmmeter() ? "A" : "V",
                  {.color = palette().textPrimary, .size = 0.85f, .align = AlignCenter, .bold = true});
    // The plus mark goes on the pin-0 side, outside the circle.
    drawPlusMark(gfx, context, {c - 1.35f, -0.65f},
                 {.color = palette().textSecondary, .size = 0.5f, .align = AlignCenter, .bold = true});
    drawDotsAlong(gfx, *this, context, span);
    drawTwoPinLabels(gfx, *this, context);
}

std::string Meter::valueText() const { return valueLabel(); }

void Probe::draw(Gfx& gfx, const DrawContext& context) const {
    const Span span = beginTwoPoint(gfx, *this);
    const Color lead = leadColor(*this, context, 0);
    gfx.line({0, 0}, {span.length, 0}, lead, stroke);
    // The tip is filled with the lead's voltage colour only when voltage colours are on outside
    // thumbnails, otherwise with ink; the outline is drawn over it.
    gfx.disc({span.length, 0}, 0.3f, context.voltageColours && !context.thumbnail ? lead : palette().ink);
    gfx.circle({span.length, 0}, 0.3f, palette().ink, stroke * 0.7f);
    if (const auto text = endText(*this, context)) drawEndText(gfx, *text);
}

// Reads pin 0's voltage, which is 0 while no voltages are stored.
std::string Probe::valueText() const { return formatQuantity(pinVoltage(*this, 0), "V", 3); }

} // namespace kestrovale
