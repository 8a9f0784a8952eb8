// Symbols of bipolar and MOS transistors.

#include "model/si_number.h"
#include "render/labels.h"
#include "render/symbols/symbol_parts.h"
#include "sim/transistors.h"

#include <cmath>
#include <vector>

namespace kestrovale {

using namespace symbols;

namespace {

// Position in the symbol's local units, the letter, and alignment flags passed on to
// pinLetterStyle.
struct PinLetter {
    FloatPoint at;
    const char* text;
    int align;
};

// Pin letters help reading a circuit but clutter it when values are hidden.
void drawPinLetters(Gfx& gfx, const DrawContext& context, std::initializer_list<PinLetter> letters) {
    // Thumbnails never show letters, whatever the value setting.
    if (!context.showValues || context.thumbnail) return;
    for (const PinLetter& letter : letters) gfx.localText(letter.at, letter.text, pinLetterStyle(0.42f, letter.align));
}

// A filled arrow head of length 0.5 whose tip points along `direction`.
void drawArrowHead(Gfx& gfx, FloatPoint tip, FloatPoint direction) {
    // The direction is normalised, so only its angle matters: (1.5, 0.85) has length ≈ 1.724,
    // giving u ≈ (0.870, 0.493); the base lies 0.5 back along u and the back corners 0.25 either
    // side of it, making the head 0.5 wide.
    const float length = std::hypot(direction.x, direction.y);
    const FloatPoint u{direction.x / length, direction.y / length}, n{-u.y, u.x};
    const FloatPoint base{tip.x - 0.5f * u.x, tip.y - 0.5f * u.y};
    gfx.polygon({tip, {base.x + 0.25f * n.x, base.y + 0.25f * n.y}, {base.x - 0.25f * n.x, base.y - 0.25f * n.y}},
                palette().ink);
}

} // namespace

// Pins 0, 1 and 2 are base, collector and emitter, as the letters show. Leads are drawn first, the
// body over them, and pin dots and labels last so they stay on top.
void BJT::draw(Gfx& gfx, const DrawContext& context) const {
    beginFixed(gfx, *this);
    const std::vector<FloatPoint> ends = leadEnds(*this);
    const Color ink = palette().ink;
    drawPinLeads(gfx, *this, context, ends);
    gfx.circle({2.25f, 0}, 1.55f, withAlpha(ink, 0.55f), stroke * 0.8f);
    gfx.line({0, 0}, {1.5f, 0}, leadColor(*this, context, 0), stroke);
    gfx.line({1.5f, -0.95f}, {1.5f, 0.95f}, ink, stroke * 2.2f);
    gfx.polyline({{1.5f, -0.45f}, {3, -1.3f}, {3, -2}}, leadColor(*this, context, 1), stroke);
    // The emitter leg runs from (1.5, 0.45) along (1.5, 0.85) to (3, 1.3); the NPN arrow tip sits
    // 85 % along it and the PNP tip 25 % along it, so both lie on the line.
    gfx.polyline({{1.5f, 0.45f}, {3, 1.3f}, {3, 2}}, leadColor(*this, context, 2), stroke);
    // The emitter arrow points away from the base in an NPN and towards it in a PNP.
    if (isPnp())
        drawArrowHead(gfx, {1.875f, 0.6625f}, {-1.5f, -0.85f});
    else
        drawArrowHead(gfx, {2.775f, 1.1725f}, {1.5f, 0.85f});
    drawPinLetters(gfx, context,
                   {{{3.4f, -1.9f}, "C", AlignLeft | AlignVCenter},
                    {{3.4f, 1.9f}, "E", AlignLeft | AlignVCenter},
                    {{0.3f, -0.45f}, "B", AlignCenter}});
    drawPinDots(gfx, *this, context, ends);
    drawFixedLabels(gfx, *this, context);
}

// The first property is shown with no decimals.
std::string BJT::valueText() const { return "β = " + formatFixed(props[0].value, 0); }

void MOSFET::draw(Gfx& gfx, const DrawContext& context) const {
    beginFixed(gfx, *this);
    const std::vector<FloatPoint> ends = leadEnds(*this);
    const Color ink = palette().ink;
    drawPinLeads(gfx, *this, context, ends);
    gfx.line({0, 0}, {1.3f, 0}, leadColor(*this, context, 0), stroke);
    gfx.line({1.3f, -1}, {1.3f, 1}, ink, stroke * 1.3f);
    // Three segments with 0.15 gaps between them; the drain leg, the source leg and the line at y
    // = 0 each meet the middle of one segment.
    for (auto [top, bottom] : {std::pair{-1.05f, -0.45f}, {-0.3f, 0.3f}, {0.45f, 1.05f}})
        gfx.line({1.8f, top}, {1.8f, bottom}, ink, stroke * 1.5f);
    gfx.polyline({{1.8f, -0.75f}, {3, -0.75f}, {3, -2}}, leadColor(*this, context, 1), stroke);
    gfx.polyline({{1.8f, 0.75f}, {3, 0.75f}, {3, 2}}, leadColor(*this, context, 2), stroke);
    gfx.line({1.8f, 0}, {3, 0}, ink, stroke);
    gfx.line({3, 0}, {3, 0.75f}, ink, stroke);
    if (isPChannel())
        gfx.polygon({{2.6f, 0}, {2.1f, -0.25f}, {2.1f, 0.25f}}, ink);
    else
        gfx.polygon({{1.85f, 0}, {2.35f, -0.25f}, {2.35f, 0.25f}}, ink);
    drawPinLetters(gfx, context,
                   {{{3.4f, -1.9f}, "D", AlignLeft | AlignVCenter},
                    {{3.4f, 1.9f}, "S", AlignLeft | AlignVCenter},
                    {{0.3f, -0.45f}, "G", AlignCenter}});
    drawPinDots(gfx, *this, context, ends);
    drawFixedLabels(gfx, *this, context);
}

// The first property is shown in volts through formatQuantity with precision argument 3.
std::string MOSFET::valueText() const { return "Uth = " + formatQuantity(props[0].value, "V", 3); }

} // namespace kestrovale
