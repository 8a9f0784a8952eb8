/*
 * Drawing helpers for plot views: traceRowAt lays out a legend row and paintTraceRow draws into
 * the rectangles it returns, with a colour swatch and the trace's name. axisNumber formats
 * unitless tick labels. paintProgressBox overlays a centred progress box with a bar and a cancel
 * hint on a plot area.
 */
#include "instruments/plot_parts.h"

#include "model/si_number.h"
#include "model/translation.h"
#include "render/gfx.h"
#include "render/theme.h"

#include <algorithm>

namespace kestrovale {

TraceRow traceRowAt(float left, float top, float right, float uiScale) {
    const float s = uiScale;
    const FloatRect rect{left, top, right, top + 22 * s};
    // The row is 22 units tall; its swatch spans 6 to 34 units from the left, inset 4 units top
    // and bottom, so at scale 1 a row at 100 has its swatch from 104 to 118.
    return {rect, {rect.left + 6 * s, rect.top + 4 * s, rect.left + 34 * s, rect.bottom - 4 * s}};
}

void paintTraceRow(Gfx& gfx, const TraceRow& row, const std::string& name, Color color, bool visible,
                   bool selected, bool hovered, float uiScale) {
    const Palette& p = palette();
    const float s = uiScale;
    if (selected)
        gfx.drawRoundRect(row.rect, 4 * s, withAlpha(p.accent, 0.2f), 0, true);
    else if (hovered)
        gfx.drawRoundRect(row.rect, 4 * s, withAlpha(p.accent, 0.08f), 0, true);
    // A hidden trace keeps only the swatch outline, and its name is drawn in the secondary text
    // colour.
    if (visible) gfx.drawRoundRect(row.swatch, 3 * s, color, 0, true);
    gfx.drawRoundRect(row.swatch, 3 * s, color, 1.5f * s, false);
    gfx.drawText({row.rect.left + 44 * s, (row.rect.top + row.rect.bottom) / 2}, name,
                 {visible ? p.textPrimary : p.textSecondary, 12.5f * s, AlignLeft | AlignVCenter, true});
}

std::string axisNumber(double value) {
    std::string text = formatQuantity(value, "", 3);
    // Trailing spaces from formatQuantity are dropped, so the label ends at its last digit or
    // prefix.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

void paintProgressBox(Gfx& gfx, const FloatRect& plot, const std::string& text, double progress,
                      float uiScale) {
    const Palette& p = palette();
    const float s = uiScale;
    const FloatPoint centre{(plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2};
    // The box is 320 by 68 units, centred on the plot.
    const FloatRect box{centre.x - 160 * s, centre.y - 34 * s, centre.x + 160 * s, centre.y + 34 * s};
    gfx.drawRoundRect(box, 8 * s, withAlpha(p.panelBackground, 0.94f), 0, true);
    gfx.drawRoundRect(box, 8 * s, p.border, 1, false);
    gfx.drawText({centre.x, centre.y - 12 * s}, text, {p.textPrimary, 14 * s, AlignCenter, true});
    const FloatRect bar{box.left + 20 * s, centre.y + 8 * s, box.right - 20 * s, centre.y + 14 * s};
    gfx.drawRoundRect(bar, 3 * s, p.plotGrid, 0, true);
    // Progress is clamped to 0–1, so 0.5 fills half of the 280-unit bar; at 0 the fill is skipped.
    const float done = bar.left + float(std::clamp(progress, 0.0, 1.0)) * (bar.right - bar.left);
    if (done > bar.left) gfx.drawRoundRect({bar.left, bar.top, done, bar.bottom}, 3 * s, p.accent, 0, true);
    gfx.drawText({centre.x, centre.y + 26 * s}, pick("Esc = cancel", "Esc = zrušiť"),
                 {p.textSecondary, 11.5f * s, AlignCenter});
}

} // namespace kestrovale
