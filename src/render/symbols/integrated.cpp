// Symbols of the operational amplifier and the 555 timer.

#include "render/labels.h"
#include "render/symbols/symbol_parts.h"
#include "sim/integrated.h"

#include <vector>

namespace kestrovale {

using namespace symbols;

void OpAmp::draw(Gfx& gfx, const DrawContext& context) const {
    beginFixed(gfx, *this);
    const std::vector<FloatPoint> ends = leadEnds(*this);
    const Color ink = palette().ink;
    drawPinLeads(gfx, *this, context, ends);
    // The body is a triangle with its back edge on x = 1 from -2.1 to 2.1 and its apex at x = 4.4.
    // The fill goes first so the outline stays visible.
    gfx.polygon({{1, -2.1f}, {1, 2.1f}, {4.4f, 0}}, withAlpha(ink, bodyFillAlpha));
    gfx.polyline({{1, -2.1f}, {1, 2.1f}, {4.4f, 0}}, ink, stroke, true);
    // Input 0 is the inverting one.
    gfx.line({1.3f, -1}, {1.85f, -1}, ink, stroke);
    // The stroke at y = 1 and the upright at x = 1.575 form a plus for the non-inverting input.
    // The single stroke at y = -1 is the minus.
    gfx.line({1.3f, 1}, {1.85f, 1}, ink, stroke);
    gfx.line({1.575f, 0.72f}, {1.575f, 1.28f}, ink, stroke);
    drawPinDots(gfx, *this, context, ends);
    drawFixedLabels(gfx, *this, context);
}

namespace {

// Each entry holds a position in the symbol's local frame, a pin name and its alignment flags.
struct PinName {
    FloatPoint at;
    const char* text;
    int align;
};

// All names sit inside the box, which spans -3..3 vertically. Left-side names align left at x =
// 1.2 and right-side ones align right at x = 5.8. VCC and RST hang down from y = -2.85, and GND
// stands up from y = 2.85.
constexpr PinName timerPinNames[] = {
    {{1.2f, -2}, "DIS", AlignLeft | AlignVCenter},    {{1.2f, 0}, "THR", AlignLeft | AlignVCenter},
    {{1.2f, 2}, "TRIG", AlignLeft | AlignVCenter},    {{5, -2.85f}, "VCC", AlignHCenter | AlignTop},
    {{2, -2.85f}, "RST", AlignHCenter | AlignTop},    {{3, 2.85f}, "GND", AlignHCenter | AlignBottom},
    {{5.8f, -1}, "OUT", AlignRight | AlignVCenter},   {{5.8f, 1}, "CTRL", AlignRight | AlignVCenter},
};

} // namespace

// The designator sits inside the box under the part number, so the timer has no outside labels.
void Timer555::draw(Gfx& gfx, const DrawContext& context) const {
    beginFixed(gfx, *this);
    const std::vector<FloatPoint> ends = leadEnds(*this);
    const Color ink = palette().ink;
    drawPinLeads(gfx, *this, context, ends);
    gfx.fillRect({1, -3}, {6, 3}, withAlpha(ink, bodyFillAlpha));
    gfx.rect({1, -3}, {6, 3}, ink, stroke);
    // Thumbnails carry no text at all.
    if (!context.thumbnail) {
        for (const PinName& name : timerPinNames) gfx.localText(name.at, name.text, pinLetterStyle(0.42f, name.align));
        // When the designator shows, "555" moves up 0.3 to leave room for it below at 0.55.
        const bool withLabel = context.showValues && !label.empty();
        gfx.localText({3.5f, withLabel ? -0.3f : 0}, "555",
                      {.color = palette().textPrimary, .size = 0.75f, .align = AlignCenter, .bold = true});
        if (withLabel)
            gfx.gridText(gfx.local.apply({3.5f, 0.55f}), label,
                         {.color = palette().textSecondary, .size = 0.5f, .align = AlignCenter, .bold = true});
    }
    // There is no drawFixedLabels call here: the designator is already inside the box.
    drawPinDots(gfx, *this, context, ends);
}

} // namespace kestrovale
