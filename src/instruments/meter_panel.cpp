/*
 * Each paint, drawMeterPanel rebuilds the ordered meter list, sizes the box from the row count and
 * the widest shown row, paints frame, header, rows and an optional footer, and writes the
 * rectangles, row element ids and scroll bounds back into MeterPanel. Input handling then reads
 * that recorded state: meterPanelContains tests against the last paint, and scrollMeterPanel
 * clamps against the lastFirstRow that paint left, so before any paint with hidden meters
 * scrolling stays at row 0. All sizes are unscaled units multiplied by uiScale.
 */
#include "instruments/meter_panel.h"

#include "editor/view.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "render/gfx.h"
#include "render/theme.h"
#include "sim/sources.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace kestrovale {

namespace {

constexpr float rowHeight = 50;
constexpr float headerHeight = 34;
constexpr float bottomMargin = 8;
constexpr float panelWidth = 262;
constexpr float edgeGap = 12;
constexpr float footerHeight = 22;
constexpr float readingSize = 20;
constexpr float modeSize = 11;

const char* modeText(const Meter& meter) {
    // Mode 1 reads as AC RMS and mode 2 as average; any other value reads as DC.
    switch (meter.mode()) {
    case 1:
        return pick("AC – RMS", "AC – efektívna (RMS)");
    case 2:
        return pick("average", "stredná hodnota");
    default:
        return "DC";
    }
}

bool under(const FloatRect& r, const MeterPanelView& view) {
    return contains(r, view.mouseX, view.mouseY);
}

void paintFrame(Gfx& gfx, const FloatRect& r, float s) {
    const Palette& p = palette();
    // The shadow is the panel shifted 2 units right and 3 down, drawn first so the panel covers
    // all but that offset; it is darker in the dark theme.
    const FloatRect shadow{r.left + 2 * s, r.top + 3 * s, r.right + 2 * s, r.bottom + 3 * s};
    gfx.drawRoundRect(shadow, 10 * s, {0, 0, 0, darkTheme() ? 0.35f : 0.12f}, 0, true);
    gfx.drawRoundRect(r, 10 * s, withAlpha(p.panelBackground, 0.96f), 0, true);
    gfx.drawRoundRect(r, 10 * s, p.border, 1, false);
}

void paintHeader(Gfx& gfx, const MeterPanel& panel, int meterCount, const MeterPanelView& view) {
    const Palette& p = palette();
    const float s = view.uiScale;
    const FloatRect& h = panel.header;
    const float y = (h.top + h.bottom) / 2;
    const char* title = pick("Meters", "Meracie prístroje");
    gfx.drawText({h.left + 14 * s, y}, title, {p.textPrimary, 13.5f * s, AlignLeft | AlignVCenter, true});
    // The real/ideal tag starts 8 units after the measured bold title, so it follows the title's
    // length in either language.
    const float afterTitle = h.left + 14 * s + gfx.measureText(title, 13.5f * s, true).x + 8 * s;
    if (view.realMeasurement)
        gfx.drawText({afterTitle, y}, pick("real", "reálne"), {p.warning, 12 * s, AlignLeft | AlignVCenter});
    else
        gfx.drawText({afterTitle, y}, pick("ideal", "ideálne"),
                     {p.textSecondary, 12 * s, AlignLeft | AlignVCenter});
    // The arrow points down while collapsed and up while open, and takes the accent colour while
    // the pointer is over the header.
    gfx.drawText({h.right - 14 * s, y}, panel.collapsed ? "▾" : "▴",
                 {under(h, view) ? p.accent : p.textSecondary, 13 * s, AlignRight | AlignVCenter});
    // Only a collapsed panel shows the meter count, 34 units in from the right so it clears the
    // arrow.
    if (panel.collapsed)
        gfx.drawText({h.right - 34 * s, y}, std::to_string(meterCount) + "×",
                     {p.textSecondary, 12 * s, AlignRight | AlignVCenter});
}

void paintRow(Gfx& gfx, const Meter& meter, const FloatRect& r, const MeterPanelView& view) {
    const Palette& p = palette();
    const float s = view.uiScale, cy = (r.top + r.bottom) / 2;
    // The selected fill takes precedence over the hover tint.
    if (meter.selected)
        gfx.drawRoundRect(r, 7 * s, p.accentFill, 0, true);
    else if (under(r, view))
        gfx.drawRoundRect(r, 7 * s, withAlpha(p.accent, 0.08f), 0, true);
    const bool ammeter = meter.isAmmeter();
    const char* letter = ammeter ? "A" : "V";
    gfx.drawCircle({r.left + 22 * s, cy}, 14 * s, rgb(ammeter ? 0x4FA3FF : 0xF2B633), 0, true);
    gfx.drawText({r.left + 22 * s, cy}, letter, {rgb(0x10141C), 14 * s, AlignCenter, true});
    // A meter without a designator shows its kind letter instead.
    gfx.drawText({r.left + 44 * s, r.top + 17 * s}, meter.label.empty() ? letter : meter.label,
                 {p.textPrimary, 13 * s, AlignLeft | AlignVCenter, true});
    gfx.drawText({r.left + 44 * s, r.top + 34 * s}, modeText(meter),
                 {p.textSecondary, modeSize * s, AlignLeft | AlignVCenter});
    // The mode stands on its own line, so the reading goes without the label's mode suffix.
    gfx.drawText({r.right - 10 * s, cy}, formatQuantity(meter.meterReading(), meter.unit(), 3),
                 {p.textPrimary, readingSize * s, AlignRight | AlignVCenter, true});
}

// Wide enough that the longest reading a meter shown shows ("-8.88 mA") leaves its mode and
// designator clear; the panel keeps that width while the readings change.
float panelWidthFor(Gfx& gfx, std::span<const Meter* const> shown, float s) {
    float width = panelWidth * s;
    for (const Meter* m : shown) {
        const float texts = std::max(gfx.measureText(modeText(*m), modeSize * s, false).x,
                                     gfx.measureText(m->label, 13 * s, true).x);
        const float reading = gfx.measureText(std::string("-8.88 m") + m->unit(), readingSize * s, true).x;
        // The 78 fixed units are the 6-unit row insets on each side, the 44 before the texts, a 12
        // gap and the reading's 10 right margin; at scale 1, texts 60 wide and a reading 70 wide
        // need 208, so the base 262 is kept.
        width = std::max(width, (6 + 44 + 12 + 10 + 6) * s + texts + reading);
    }
    return width;
}

void paintFooter(Gfx& gfx, const FloatRect& panel, int above, int below, float s) {
    gfx.drawText({panel.left + 14 * s, panel.bottom - (bottomMargin + footerHeight / 2) * s},
                 hiddenMetersText(above, below),
                 {palette().textSecondary, modeSize * s, AlignLeft | AlignVCenter});
}

} // namespace

std::vector<const Meter*> sortedMeters(const ElementList& elements) {
    std::vector<const Meter*> meters;
    // Only the two meter kinds are collected, and this kind check is what the static_cast to Meter
    // relies on.
    for (const ElementPtr& e : elements)
        if (e->kind == KindVoltmeter || e->kind == KindAmmeter)
            meters.push_back(static_cast<const Meter*>(e.get()));
    std::ranges::stable_sort(meters, [](const Meter* a, const Meter* b) {
        // Across kinds, a voltmeter sorts before an ammeter.
        if (a->isAmmeter() != b->isAmmeter()) return !a->isAmmeter();
        // Lengths in characters, not bytes: a designator with a diacritic is no longer for it.
        const std::size_t la = codePointCount(a->label), lb = codePointCount(b->label);
        if (la != lb) return la < lb;
        return a->label < b->label;
    });
    return meters;
}

int meterPanelRowCount(int meters, float canvasHeight, float uiScale, bool collapsed) {
    if (collapsed) return 0;
    const float s = uiScale;
    // Room is the canvas height less 24 units, the header and the bottom margin.
    const float room = canvasHeight - 24 * s - headerHeight * s - bottomMargin * s;
    const int fit = int(std::floor(room / (rowHeight * s)));
    if (meters <= fit) return meters;
    // Once meters are hidden the footer takes its share: with a 366-unit canvas at scale 1, room
    // is 300 and fits 6 rows, but for 7 meters (300 − 22) / 50 leaves 5; at least one row is kept
    // however low the canvas.
    return std::max(1, int(std::floor((room - footerHeight * s) / (rowHeight * s))));
}

void scrollMeterPanel(MeterPanel& panel, bool up) {
    if (panel.collapsed) return;
    // lastFirstRow comes from the last paint, so the first row never moves past the last full
    // page.
    panel.firstRow = std::clamp(panel.firstRow + (up ? -1 : 1), 0, panel.lastFirstRow);
}

std::string hiddenMetersText(int above, int below) {
    const char* how = pick(" – scroll with the wheel", " – posuňte kolieskom");
    // Before any scrolling only the hidden count is given, as "+3 more – …"; once scrolled, 2
    // above and 3 below give "↑ 2  ↓ 3 – …".
    if (above == 0) return "+" + std::to_string(below) + pick(" more", " ďalšie") + how;
    return "↑ " + std::to_string(above) + "  ↓ " + std::to_string(below) + how;
}

void drawMeterPanel(Gfx& gfx, MeterPanel& panel, const ElementList& elements, const MeterPanelView& view) {
    const std::vector<const Meter*> meters = sortedMeters(elements);
    // Rows are cleared before the empty check, so a circuit without meters leaves no stale row
    // rectangles.
    panel.rows.clear();
    panel.shown = !meters.empty();
    // panel and header keep their old rectangles here; shown being false is what makes
    // meterPanelContains ignore them.
    if (!panel.shown) return;
    const float s = view.uiScale;
    const FloatRect& c = view.canvas;
    const int count = int(meters.size());
    const int rows = meterPanelRowCount(count, c.bottom - c.top, s, panel.collapsed);
    const bool someHidden = !panel.collapsed && rows < count;
    // While collapsed rows is 0, so lastFirstRow becomes count and firstRow stays within 0..count
    // for when the panel opens again.
    panel.lastFirstRow = count - rows;
    // Re-clamping covers a canvas that has grown or meters that were removed since the last
    // scroll.
    panel.firstRow = std::clamp(panel.firstRow, 0, panel.lastFirstRow);
    const float right = c.right - edgeGap * s, top = c.top + edgeGap * s;
    const std::span<const Meter* const> shown(meters.data() + panel.firstRow, std::size_t(rows));
    // The panel is capped at the canvas width less both edge gaps, unless that cap is below the
    // base width, which then wins.
    const float width =
        std::min(panelWidthFor(gfx, shown, s), std::max(panelWidth * s, c.right - c.left - 2 * edgeGap * s));
    const float height = panel.collapsed
                             ? headerHeight * s
                             : (headerHeight + bottomMargin + (someHidden ? footerHeight : 0)) * s +
                                   float(rows) * rowHeight * s;
    panel.panel = {right - width, top, right, top + height};
    panel.header = {panel.panel.left, top, right, top + headerHeight * s};
    paintFrame(gfx, panel.panel, s);
    paintHeader(gfx, panel, count, view);
    for (int i = 0; i < rows; ++i) {
        const Meter& m = *shown[std::size_t(i)];
        const float rowTop = top + (headerHeight + rowHeight * float(i)) * s;
        // Rows are inset 6 units on each side and stacked under the header, each recorded with its
        // meter's element id.
        const FloatRect r{panel.panel.left + 6 * s, rowTop, right - 6 * s, rowTop + rowHeight * s};
        paintRow(gfx, m, r, view);
        panel.rows.push_back({r, m.id});
    }
    // With 10 meters, 6 rows and firstRow 2, the footer reports 2 above and 2 below.
    if (someHidden) paintFooter(gfx, panel.panel, panel.firstRow, count - rows - panel.firstRow, s);
}

bool meterPanelContains(const MeterPanel& panel, float x, float y) {
    // Checking shown keeps a rectangle left by an earlier paint from counting once the meters are
    // gone.
    return panel.shown && contains(panel.panel, x, y);
}

} // namespace kestrovale
