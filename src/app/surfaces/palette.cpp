/*
 * Draws the component palette on the left and turns presses, hovers and wheel turns on it into
 * mode switches, folded categories, tool choices and scrolling. Each paint calls layoutPalette,
 * which rebuilds PaletteState::entries from the listing for the current mode, the folded
 * categories and the scroll offset. The press, hover and tooltip code reads those stored
 * rectangles, so it always matches the last painted frame. Component icons are real elements
 * created once per kind and cached in the palette state. They are drawn scaled to fit a small box
 * beside each entry's name.
 */
#include "app/surfaces/palette.h"

#include "app/app_state.h"
#include "app/dialogs/preferences.h"
#include "editor/placement.h"
#include "model/translation.h"
#include "platform/platform.h"
#include "render/draw_context.h"
#include "render/gfx.h"
#include "render/theme.h"
#include "render/tooltip.h"

#include <algorithm>

namespace kestrovale {

namespace {

// The list starts below the title and the mode switch.
constexpr float listTop = 80;
// Heights are in unscaled pixels and are multiplied by the UI scale. At scale 1, a category with
// three components takes 30 + 3 × 32 + 4 = 130 px. A folded category takes only its 30 px header,
// with no gap.
constexpr float headerHeight = 30;
constexpr float entryHeight = 32;
constexpr float categoryGap = 4;

// The list's unscrolled top in client pixels; the layout, the clip and the scroll limit all
// measure from it.
float listTopEdge(FloatRect paletteRect, float s) { return paletteRect.top + listTop * s; }

// Entries are cut off a little above the list top so that a scrolled header fades under the switch.
FloatRect listClip(FloatRect paletteRect, float s) {
    // Ends one pixel short of the right edge so the palette's border line, drawn at right − 0.5,
    // is not covered.
    return {paletteRect.left, listTopEdge(paletteRect, s) - 4 * s, paletteRect.right - 1, paletteRect.bottom};
}

// Creates the kind's element on first use and keeps it in the cache, so later paints reuse it.
const Element& paletteIcon(PaletteState& palette, int kind) {
    ElementPtr& icon = palette.icons[kind];
    if (!icon) {
        icon = createElement(kind);
        // A two-point element gets its second point here: three units across for a wire, else the
        // component's default offset. Without it, the icon would have no length to draw.
        if (icon->isTwoPoint()) {
            const ComponentInfo& info = componentInfo(kind);
            icon->x2 = kind == KindWire ? 3 : info.defaultDx;
            icon->y2 = kind == KindWire ? 0 : info.defaultDy;
        }
    }
    return *icon;
}

void paintIcon(App& app, Gfx& gfx, int kind, const FloatRect& entry) {
    const float s = app.uiScale;
    // The icon box is 30 × s wide and sits inside the entry, 4 × s below its top and above its
    // bottom. At s = 1 and a 32 px entry it is 24 px tall.
    const FloatRect box{entry.left + 8 * s, entry.top + 4 * s, entry.left + 38 * s, entry.bottom - 4 * s};
    const Element& icon = paletteIcon(app.palette, kind);
    // Ground's own bounds are lopsided; a fixed box centres its symbol.
    const FloatRect b = kind == KindGround ? FloatRect{-0.9f, -0.2f, 0.9f, 1.8f} : icon.bounds();
    // The scale is the smallest of 9 × s and the ratios that fit the bounds' height and width into
    // the box. The 0.5 floor keeps a flat or zero-size symbol from dividing by zero. Ground's 2.0
    // × 1.8 box at s = 1 gives min(9, 24/2, 30/1.8) = 9.
    gfx.scale = std::min({9 * s, (box.bottom - box.top) / std::max(0.5f, b.bottom - b.top),
                          (box.right - box.left) / std::max(0.5f, b.right - b.left)});
    // Moves the origin so the centre of the scaled bounds falls on the centre of the box.
    gfx.originX = (box.left + box.right) / 2 - (b.left + b.right) / 2 * gfx.scale;
    gfx.originY = (box.top + box.bottom) / 2 - (b.top + b.bottom) / 2 * gfx.scale;
    gfx.resetLocal();
    DrawContext context;
    context.range = 5;
    context.thumbnail = true;
    context.ansiSymbols = !app.settings.iecSymbols;
    icon.draw(gfx, context);
    gfx.resetLocal();
}

void paintModeSwitch(App& app, Gfx& gfx) {
    const float s = app.uiScale;
    const Palette& p = palette();
    const FloatRect& r = app.areas.palette;
    // The same outer rectangle that layoutPalette uses for the two buttons; the two must be
    // changed together.
    const FloatRect outer{r.left + 12 * s, r.top + 42 * s, r.right - 12 * s, r.top + 70 * s};
    gfx.drawRoundRect(outer, 7 * s, p.buttonFace, 0, true);
    gfx.drawRoundRect(outer, 7 * s, p.border, 1, false);
    const auto half = [&](const FloatRect& button, const char* label, bool active) {
        const bool hovered = contains(button, float(app.mouse.hoverX), float(app.mouse.hoverY));
        // The hover tint appears only on the half that is not active, so the active half keeps its
        // accent fill.
        if (active) gfx.drawRoundRect(button, 5 * s, p.accent, 0, true);
        else if (hovered) gfx.drawRoundRect(button, 5 * s, p.buttonHover, 0, true);
        const FloatPoint centre{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
        gfx.drawText(centre, label, {active ? p.onAccent : p.textPrimary, 12.5f * s, AlignCenter, active});
    };
    half(app.palette.basicButton, "Basic", app.settings.mode == ModeBasic);
    // Extended counts as active for every mode other than Basic.
    half(app.palette.extendedButton, "Extended", app.settings.mode != ModeBasic);
}

void paintEntry(App& app, Gfx& gfx, const PaletteEntry& entry, bool hovered) {
    const float s = app.uiScale;
    const Palette& p = palette();
    const FloatRect& r = entry.itemRect;
    const float centreY = (r.top + r.bottom) / 2;
    if (entry.isHeader) {
        // The chevron shows the state stored in collapsedCategories, which palettePress toggles.
        const bool folded = app.palette.collapsedCategories.contains(entry.category);
        gfx.drawText({r.left + 8 * s, centreY + 2 * s}, folded ? "›" : "⌄",
                     {p.textSecondary, 14 * s, AlignCenter, true});
        gfx.drawText({r.left + 20 * s, centreY + 2 * s}, tr(entry.category),
                     {hovered ? p.textPrimary : p.textSecondary, 12.5f * s, AlignLeft | AlignVCenter, true});
        return;
    }
    // The entry of the tool currently in hand is tinted and its name drawn in accent bold.
    const bool active = entry.kind == app.editor.currentTool;
    if (active) gfx.drawRoundRect(r, 6 * s, withAlpha(p.accent, 0.2f), 0, true);
    else if (hovered) gfx.drawRoundRect(r, 6 * s, p.buttonHover, 0, true);
    paintIcon(app, gfx, entry.kind, r);
    gfx.drawText({r.left + 48 * s, centreY}, componentInfo(entry.kind).name,
                 {active ? p.accent : p.textPrimary, 13.5f * s, AlignLeft | AlignVCenter, active});
}

bool pointerOverList(const App& app, FloatRect rect) {
    const float x = float(app.mouse.hoverX), y = float(app.mouse.hoverY);
    // The point must also be inside the list clip, so an entry scrolled under the mode switch is
    // not highlighted. Nothing is highlighted while the pointer belongs to the canvas.
    return !app.mouse.inCanvas && contains(rect, x, y) && contains(listClip(app.areas.palette, app.uiScale), x, y);
}

} // namespace

// The button rectangles are split at the middle of the switch and inset by 3 × s. Every entry's
// rectangle is computed unscrolled first, so contentHeight is independent of the scroll. Only
// afterwards is the clamped scroll subtracted from every rectangle.
void layoutPalette(PaletteState& palette, FloatRect r, bool basicMode, float s) {
    const FloatRect outer{r.left + 12 * s, r.top + 42 * s, r.right - 12 * s, r.top + 70 * s};
    const float middle = (outer.left + outer.right) / 2;
    palette.basicButton = {outer.left + 3 * s, outer.top + 3 * s, middle, outer.bottom - 3 * s};
    palette.extendedButton = {middle, outer.top + 3 * s, outer.right - 3 * s, outer.bottom - 3 * s};

    palette.entries.clear();
    const float left = r.left + 8 * s, right = r.right - 8 * s;
    float y = listTopEdge(r, s);
    for (const PaletteCategory& category : paletteListing(basicMode)) {
        // A header always gets a row, even when its category is folded.
        palette.entries.push_back({true, category.key, NoKind, {left, y, right, y + headerHeight * s}});
        y += headerHeight * s;
        if (palette.collapsedCategories.contains(category.key)) continue;
        for (int kind : category.kinds) {
            palette.entries.push_back({false, category.key, kind, {left, y, right, y + entryHeight * s}});
            y += entryHeight * s;
        }
        y += categoryGap * s;
    }
    // Measured from the list top. For example, two open categories of 130 px each give 260.
    palette.contentHeight = y - listTopEdge(r, s);
    // A list that got shorter (folded, Basic mode, a taller window) must not stay scrolled past its end.
    palette.scroll = std::clamp(palette.scroll, 0.0f, maxPaletteScroll(palette, r, s));
    // Entries are shifted up by the scroll. Rows above the list top keep rectangles, but the clip
    // hides them and the hit tests exclude them.
    for (PaletteEntry& entry : palette.entries) {
        entry.itemRect.top -= palette.scroll;
        entry.itemRect.bottom -= palette.scroll;
    }
}

float maxPaletteScroll(const PaletteState& palette, FloatRect r, float s) {
    // The content height minus the visible height from the list top to the bottom of the palette,
    // never below zero. For example, content 500 in 400 visible gives 100.
    return std::max(0.0f, palette.contentHeight - (r.bottom - listTopEdge(r, s)));
}

void scrollPalette(App& app, float delta) {
    PaletteState& palette = app.palette;
    const float maximum = maxPaletteScroll(palette, app.areas.palette, app.uiScale);
    // Each notch of 120 moves 60 px × scale. A positive delta reduces the scroll, moving the list
    // back toward its top.
    palette.scroll = std::clamp(palette.scroll - delta / 120 * 60 * app.uiScale, 0.0f, maximum);
    requestRedraw(app);
}

void palettePress(App& app, float x, float y) {
    PaletteState& palette = app.palette;
    if (contains(palette.basicButton, x, y)) {
        // Pressing the half that is already active does nothing.
        if (app.settings.mode != ModeBasic) setMode(app, ModeBasic);
        return;
    }
    if (contains(palette.extendedButton, x, y)) {
        if (app.settings.mode == ModeBasic) setMode(app, ModeExtended);
        return;
    }
    // Presses above the list clip fall on the title or the switch's margin and are ignored, even
    // if a scrolled entry lies there.
    if (y < listClip(app.areas.palette, app.uiScale).top) return;
    const auto hit = std::ranges::find_if(palette.entries, [&](const PaletteEntry& e) { return contains(e.itemRect, x, y); });
    if (hit == palette.entries.end()) return;
    if (hit->isHeader) {
        // erase returns 0 when the category was not folded; it is then inserted. So each press
        // toggles the fold, which takes effect at the next layout.
        if (!palette.collapsedCategories.erase(hit->category)) palette.collapsedCategories.insert(hit->category);
    } else {
        // The active kind pressed again puts the tool down.
        selectTool(app.editor, hit->kind == app.editor.currentTool ? SelectTool : hit->kind);
    }
    requestRedraw(app);
}

// The first entry containing the point decides the result. A header there yields null rather than
// a component further down.
const PaletteEntry* paletteComponentAt(const App& app, float x, float y) {
    if (!contains(listClip(app.areas.palette, app.uiScale), x, y)) return nullptr;
    for (const PaletteEntry& e : app.palette.entries)
        if (contains(e.itemRect, x, y)) return e.isHeader ? nullptr : &e;
    return nullptr;
}

void paletteHover(App& app, float x, float y) {
    const PaletteEntry* entry = paletteComponentAt(app, x, y);
    // Only a change to another component restarts the hover clock and the tooltip timer, so moving
    // within one entry keeps the delay running.
    if (entry && entry->kind != app.palette.hoveredKind) {
        app.palette.hoveredKind = entry->kind;
        app.palette.hoverSince = app.platform->now();
        app.platform->startTimer(TooltipTimer, 650);
    }
    requestRedraw(app);
}

void paintPalette(App& app, Gfx& gfx) {
    const float s = app.uiScale;
    const Palette& p = palette();
    const FloatRect& r = app.areas.palette;
    gfx.drawRoundRect(r, 0, p.panelBackground, 0, true);
    gfx.drawLine({r.right - 0.5f, r.top}, {r.right - 0.5f, r.bottom}, p.border, 1);
    gfx.drawText({r.left + 16 * s, r.top + 23 * s}, pick("Components", "Súčiastky"),
                 {p.textPrimary, 15 * s, AlignLeft | AlignVCenter, true});
    if (app.editor.currentTool != SelectTool)
        gfx.drawText({r.right - 14 * s, r.top + 23 * s}, pick("Esc = done", "Esc = koniec"),
                     {p.textSecondary, 11 * s, AlignRight | AlignVCenter});
    // Layout happens inside paint, so the entries used by presses and hovers are those of this
    // frame.
    layoutPalette(app.palette, r, app.settings.mode == ModeBasic, s);
    paintModeSwitch(app, gfx);
    const FloatRect clip = listClip(r, s);
    gfx.pushClip(clip);
    for (const PaletteEntry& entry : app.palette.entries) {
        // Rows entirely outside the clip are skipped. Rows partly inside are drawn and clipped.
        if (entry.itemRect.bottom < clip.top || entry.itemRect.top > clip.bottom) continue;
        paintEntry(app, gfx, entry, pointerOverList(app, entry.itemRect));
    }
    gfx.popClip();
}

void paintPaletteTooltips(App& app, Gfx& gfx) {
    const float s = app.uiScale;
    const FloatRect& r = app.areas.palette;
    const FloatRect bounds{0, app.areas.toolbar.bottom, app.clientWidth, app.areas.status.top};
    const float x = float(app.mouse.hoverX), y = float(app.mouse.hoverY);
    // No tooltip while the pointer is off the palette, in the canvas, or during a drag.
    if (!contains(r, x, y) || app.mouse.inCanvas || app.editor.dragState != DragState::Idle) return;
    const PaletteEntry* entry = paletteComponentAt(app, x, y);
    // The entry's top must be more than 74 × s below the palette top, so an entry half hidden
    // under the switch gets none. The pointer must also have rested on the same kind for over 0.6
    // s, a delay shorter than the 650 ms timer started in paletteHover.
    if (entry && entry->itemRect.top > r.top + (listTop - 6) * s && entry->kind == app.palette.hoveredKind &&
        app.platform->now() - app.palette.hoverSince > 0.6) {
        const ComponentInfo& info = componentInfo(entry->kind);
        paintTooltip(gfx, {info.name, info.description}, r.right - 30 * s, entry->itemRect.top, bounds, s);
    }
    const auto modeTooltip = [&](const FloatRect& button, std::vector<std::string> lines) {
        if (contains(button, x, y)) paintTooltip(gfx, lines, button.left, button.bottom + 8 * s, bounds, s);
    };
    // The mode buttons' explanations show at once, below the hovered button, with no delay.
    modeTooltip(app.palette.basicButton,
                {"Basic", pick("Measuring electric circuits:", "Meranie elektrických obvodov:"),
                 pick("sources, resistors, capacitors, inductors, switches,",
                      "zdroje, rezistory, kondenzátory, cievky, spínače,"),
                 pick("diodes, LEDs, voltmeter and ammeter.", "diódy, LED, voltmeter a ampérmeter.")});
    modeTooltip(app.palette.extendedButton,
                {"Extended", pick("All components – additionally transistors,", "Všetky súčiastky – navyše tranzistory,"),
                 pick("op-amp, 555 timer and digital logic", "operačný zosilňovač, časovač 555 a číslicová logika"),
                 pick("(gates, flip-flops, clock).", "(hradlá, klopné obvody, hodiny).")});
}

} // namespace kestrovale
