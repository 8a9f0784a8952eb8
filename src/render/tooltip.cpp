/*
 * paintTooltip measures every line, with the first in bold, sizes the box from the widest, lets
 * placeTooltip position it and then paints shadow, background, border and text in that order so
 * each lies over the one before. An empty list draws nothing.
 */
#include "render/tooltip.h"

#include "render/gfx.h"
#include "render/theme.h"

#include <algorithm>

namespace kestrovale {

namespace {

constexpr float lineHeight = 19;
constexpr float textSize = 13;

} // namespace

FloatRect placeTooltip(float anchorX, float anchorY, float width, float height, FloatRect bounds, float uiScale) {
    FloatRect box{anchorX, anchorY, anchorX + width, anchorY + height};
    // When the box is flipped above the anchor it moves by its height plus 30·uiScale, so it
    // clears the anchor point. The left bound is checked last, so it wins when the box is wider
    // than the bounds.
    if (box.right > bounds.right) box = {bounds.right - width, box.top, bounds.right, box.bottom};
    if (box.bottom > bounds.bottom) {
        const float up = height + 30 * uiScale;
        box.top -= up;
        box.bottom -= up;
    }
    if (box.left < bounds.left) box = {bounds.left, box.top, bounds.left + width, box.bottom};
    return box;
}

void paintTooltip(Gfx& gfx, const std::vector<std::string>& lines, float anchorX, float anchorY, FloatRect bounds,
                  float uiScale) {
    if (lines.empty()) return;
    const float s = uiScale;
    float widest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        widest = std::max(widest, gfx.measureText(lines[i], textSize * s, i == 0).x);
    // 19 px per line plus 7 px of padding above and below: two lines at scale 1 give 52.
    const float height = float(lines.size()) * lineHeight * s + 14 * s;
    const FloatRect box = placeTooltip(anchorX, anchorY, widest + 24 * s, height, bounds, s);
    const Palette& p = palette();
    const FloatRect shadow{box.left + 2 * s, box.top + 3 * s, box.right + 2 * s, box.bottom + 3 * s};
    gfx.drawRoundRect(shadow, 8 * s, {0, 0, 0, 0.25f}, 0, true);
    gfx.drawRoundRect(box, 8 * s, p.tooltipBackground, 0, true);
    gfx.drawRoundRect(box, 8 * s, p.border, 1, false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Each line is centred vertically half a line height into its slot.
        const FloatPoint at{box.left + 12 * s, box.top + 7 * s + (float(i) + 0.5f) * lineHeight * s};
        gfx.drawText(at, lines[i], {p.textPrimary, textSize * s, AlignLeft | AlignVCenter, i == 0});
    }
}

} // namespace kestrovale
