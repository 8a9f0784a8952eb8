/*
 * Builds the toolbar's items on every paint, lays them out to the bar's width, paints them and
 * turns hovers and presses into menus or commands. layoutToolbar tries the regular spacing, then
 * the compact one. If neither fits, it keeps the leading items and moves the rest into
 * ToolbarState::hidden behind a "»" button, whose menu overflowMenu builds from those hidden
 * items. Hover state is an index into the laid-out items plus the time it began, read by the
 * delayed tooltip. The open menu's command id keeps its button drawn as pressed.
 */
#include "app/surfaces/toolbar.h"

#include "app/app_state.h"
#include "app/commands.h"
#include "app/surfaces/menus.h"
#include "model/translation.h"
#include "platform/platform.h"
#include "render/gfx.h"
#include "render/theme.h"
#include "render/tooltip.h"

#include <algorithm>

namespace kestrovale {

namespace {

constexpr float labelSize = toolbarLabelSize;
constexpr float iconSize = 16;

// How wide the buttons are and how far apart; a narrow window takes the compact set.
struct ToolbarSpacing {
    float menuPadding;
    float tabPadding;
    float separator;
    float icon;
};
// Per item kind: extra width for menu labels, for tab labels, a separator's width and an icon
// button's width, all in unscaled pixels.
constexpr ToolbarSpacing regularSpacing{22, 30, 13, 36};
constexpr ToolbarSpacing compactSpacing{8, 12, 7, 30};
constexpr float edgeGap = 10; // before the first item and after the last
constexpr float itemGap = 2;

ToolbarItem menuButton(int menu, const char* english, const char* slovak) {
    // Labels are chosen in the interface language each time the list is rebuilt.
    return {menu, ToolbarIcon::None, pick(english, slovak), "", ToolbarItemKind::Menu};
}

ToolbarItem tab(int command, const char* english, const char* slovak) {
    return {command, ToolbarIcon::None, pick(english, slovak), "", ToolbarItemKind::Tab};
}

ToolbarItem iconButton(int command, ToolbarIcon icon, const char* english, const char* slovak,
                       const char* key = "", const char* slovakKey = nullptr) {
    // Without a Slovak shortcut the English key is used for both languages, so "Ctrl+Z" shows
    // either way, while "Space" becomes "medzerník".
    return {command, icon, pick(english, slovak), pick(key, slovakKey ? slovakKey : key),
            ToolbarItemKind::Icon};
}

ToolbarItem separator() {
    return {};
}

ToolbarItem overflowButton() {
    // Uses the menu number overflowMenuNumber as its command id, so paintItem can draw it pressed
    // while its menu is open.
    return {overflowMenuNumber, ToolbarIcon::None, "»", "", ToolbarItemKind::Overflow};
}

// Rebuilt on every layout, so labels follow a language change without extra state.
std::vector<ToolbarItem> toolbarItems() {
    return {
        menuButton(MenuFile, "File", "Súbor"),
        menuButton(MenuEdit, "Edit", "Úpravy"),
        menuButton(MenuView, "View", "Zobraziť"),
        menuButton(MenuSimulation, "Simulation", "Simulácia"),
        menuButton(MenuHelp, "Help", "Pomocník"),
        separator(),
        tab(CommandSchematic, "Schematic", "Schéma"),
        tab(CommandWaveforms, "Waveforms", "Priebehy"),
        tab(CommandFrequencyResponse, "Bode plot", "Bodeho graf"),
        separator(),
        iconButton(CommandUndo, ToolbarIcon::Undo, "Undo", "Späť", "Ctrl+Z"),
        iconButton(CommandRedo, ToolbarIcon::Redo, "Redo", "Znova", "Ctrl+Y"),
        iconButton(CommandRotateRight, ToolbarIcon::Rotate, "Rotate", "Otočiť", "R"),
        iconButton(CommandDelete, ToolbarIcon::Delete, "Delete", "Zmazať", "Del"),
        separator(),
        iconButton(CommandRun, ToolbarIcon::Run, "Run / pause", "Spustiť / pozastaviť", "Space", "medzerník"),
        iconButton(CommandSingleStep, ToolbarIcon::SingleStep, "Single step", "Jeden krok", "."),
        iconButton(CommandReset, ToolbarIcon::Reset, "Reset simulation", "Reset simulácie", "Ctrl+R"),
        separator(),
        iconButton(CommandFitView, ToolbarIcon::FitView, "Fit view", "Prispôsobiť zobrazenie", "Home"),
        iconButton(CommandScopeStrip, ToolbarIcon::Oscilloscope, "Oscilloscope", "Osciloskop"),
        separator(),
        iconButton(CommandSettings, ToolbarIcon::Settings, "Settings", "Nastavenia", "Ctrl+,")};
}

float itemWidth(Gfx& gfx, const ToolbarItem& item, const ToolbarSpacing& spacing, float s) {
    switch (item.itemKind) {
    case ToolbarItemKind::Menu:
        // Menu labels are measured in regular weight and tab labels in bold, matching how
        // paintItem draws them.
        return gfx.measureText(item.label, labelSize * s, false).x + spacing.menuPadding * s;
    case ToolbarItemKind::Tab:
        return gfx.measureText(item.label, labelSize * s, true).x + spacing.tabPadding * s;
    case ToolbarItemKind::Separator:
        return spacing.separator * s;
    default:
        // Icon buttons and any other kind take the fixed icon width.
        return spacing.icon * s;
    }
}

// Places the items from the left edge; the right edge of the last one.
float placeItems(Gfx& gfx, std::vector<ToolbarItem>& items, const ToolbarSpacing& spacing,
                 const FloatRect& bar, float s) {
    // Every item is 34 × s tall, centred on the bar. The first starts 10 × s in, and items are 2 ×
    // s apart.
    const float middle = (bar.top + bar.bottom) / 2;
    float x = bar.left + edgeGap * s, right = x;
    for (ToolbarItem& item : items) {
        const float width = itemWidth(gfx, item, spacing, s);
        item.itemRect = {x, middle - 17 * s, x + width, middle + 17 * s};
        // The result is the last item's right edge, without the trailing gap.
        right = x + width;
        x = right + itemGap * s;
    }
    return right;
}

bool activeTab(const App& app, const ToolbarItem& item) {
    switch (item.commandId) {
    case CommandWaveforms:
        return app.waveformsOpen;
    case CommandFrequencyResponse:
        return app.responseOpen;
    default:
        // Any other command, in practice the Schematic tab, is active when neither results view is
        // open.
        return !app.waveformsOpen && !app.responseOpen;
    }
}

// Run/pause while running and the oscilloscope while its strip shows.
bool activeIcon(const App& app, const ToolbarItem& item) {
    return (item.commandId == CommandRun && app.simRunning) ||
           (item.commandId == CommandScopeStrip && app.scopeVisible);
}

FloatPoint centreOf(const FloatRect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void paintItem(const App& app, Gfx& gfx, const ToolbarItem& item, bool hovered) {
    const float s = app.uiScale;
    const Palette& p = palette();
    const FloatRect& r = item.itemRect;
    switch (item.itemKind) {
    case ToolbarItemKind::Tab:
        if (activeTab(app, item)) {
            gfx.drawRoundRect(r, 6 * s, withAlpha(p.accent, 0.18f), 0, true);
            // The active tab also gets a 3 × s accent bar along its bottom, inset 8 × s at each
            // end.
            gfx.drawRoundRect({r.left + 8 * s, r.bottom - 3 * s, r.right - 8 * s, r.bottom}, 1.5f * s,
                              p.accent, 0, true);
        } else if (hovered) {
            gfx.drawRoundRect(r, 6 * s, p.buttonHover, 0, true);
        }
        gfx.drawText(centreOf(r), item.label,
                     {activeTab(app, item) ? p.accent : p.textPrimary, labelSize * s, AlignCenter, true});
        break;
    case ToolbarItemKind::Separator: {
        const float x = (r.left + r.right) / 2;
        gfx.drawLine({x, r.top + 6 * s}, {x, r.bottom - 6 * s}, p.border, 1);
        break;
    }
    case ToolbarItemKind::Icon: {
        const bool active = activeIcon(app, item);
        if (active)
            gfx.drawRoundRect(r, 6 * s, withAlpha(p.accent, 0.22f), 0, true);
        else if (hovered)
            gfx.drawRoundRect(r, 6 * s, p.buttonHover, 0, true);
        // While the simulation runs, the Run button shows the pause icon.
        const bool pause = item.commandId == CommandRun && app.simRunning;
        drawToolbarIcon(gfx, pause ? ToolbarIcon::Pause : item.icon, centreOf(r), iconSize * s,
                        active ? p.accent : p.textPrimary);
        break;
    }
    case ToolbarItemKind::Menu:
    case ToolbarItemKind::Overflow:
        // A button whose menu is open keeps the look of the pressed button while the menu shows.
        if (app.toolbar.openMenu == item.commandId)
            gfx.drawRoundRect(r, 6 * s, withAlpha(p.accent, 0.18f), 0, true);
        else if (hovered)
            gfx.drawRoundRect(r, 6 * s, p.buttonHover, 0, true);
        gfx.drawText(centreOf(r), item.label,
                     {p.textPrimary, labelSize * s, AlignCenter, item.itemKind == ToolbarItemKind::Overflow});
        break;
    }
}

// The menu line of a hidden item; separators only between groups that are both there.
void addOverflowItem(App& app, Menu& menu, const ToolbarItem& item) {
    switch (item.itemKind) {
    case ToolbarItemKind::Separator:
        // Hidden separators only divide groups: none at the top and never two in a row.
        // overflowMenu removes a trailing one.
        if (!menu.empty() && !menu.back().isSeparator()) menu.push_back({});
        break;
    case ToolbarItemKind::Menu:
        // A hidden menu button becomes a submenu built the same way as its pull-down menu.
        menu.push_back({0, item.label, false, false, buildMenu(app, item.commandId)});
        break;
    case ToolbarItemKind::Tab:
        // The view shown is checked; choosing it again changes nothing.
        menu.push_back({item.commandId, item.label, activeTab(app, item), activeTab(app, item), {}});
        break;
    default: {
        // The shortcut follows a tab character, the conventional place for a menu's accelerator
        // text.
        const std::string text = item.shortcut.empty() ? item.label : item.label + "\t" + item.shortcut;
        menu.push_back({item.commandId, text, activeIcon(app, item), false, {}});
        break;
    }
    }
}

void openItemMenu(App& app, const ToolbarItem& item, const Menu& menu) {
    // Set before the menu shows, so a repaint during the menu draws this button as pressed.
    app.toolbar.openMenu = item.commandId;
    showMenuAt(app, menu, item.itemRect.left, item.itemRect.bottom + 2 * app.uiScale);
}

} // namespace

std::string toolbarTooltip(const ToolbarItem& item) {
    // Only icon buttons and the overflow button have tooltips; menus and tabs show their label
    // already.
    if (item.itemKind == ToolbarItemKind::Overflow) return pick("More commands", "Ďalšie príkazy");
    if (item.itemKind != ToolbarItemKind::Icon) return {};
    return item.shortcut.empty() ? item.label : item.label + " (" + item.shortcut + ")";
}

void layoutToolbar(App& app, Gfx& gfx) {
    const float s = app.uiScale;
    const FloatRect& bar = app.areas.toolbar;
    const float limit = bar.right - edgeGap * s;
    std::vector<ToolbarItem> items = toolbarItems();
    app.toolbar.hidden.clear();
    // If the regular spacing fits, the compact pass is skipped. If neither fits, the rectangles
    // are the compact ones, which the overflow split below relies on.
    if (placeItems(gfx, items, regularSpacing, bar, s) <= limit ||
        placeItems(gfx, items, compactSpacing, bar, s) <= limit) {
        app.toolbar.items = std::move(items);
        return;
    }
    // The items that end before the "»" button stay; a separator does not end the row.
    const float overflowLeft = limit - compactSpacing.icon * s;
    std::size_t kept = 0;
    while (kept < items.size() && items[kept].itemRect.right + itemGap * s <= overflowLeft)
        ++kept;
    // Trailing separators are hidden too, so the row never ends with one before "»".
    while (kept > 0 && items[kept - 1].itemKind == ToolbarItemKind::Separator)
        --kept;
    app.toolbar.hidden.assign(items.begin() + std::ptrdiff_t(kept), items.end());
    items.resize(kept);
    ToolbarItem& more = items.emplace_back(overflowButton());
    const float middle = (bar.top + bar.bottom) / 2;
    more.itemRect = {overflowLeft, middle - 17 * s, limit, middle + 17 * s};
    app.toolbar.items = std::move(items);
}

void paintToolbar(App& app, Gfx& gfx) {
    const FloatRect& r = app.areas.toolbar;
    gfx.drawRoundRect(r, 0, palette().panelBackground, 0, true);
    gfx.drawLine({r.left, r.bottom - 0.5f}, {r.right, r.bottom - 0.5f}, palette().border, 1);
    layoutToolbar(app, gfx);
    const std::vector<ToolbarItem>& items = app.toolbar.items;
    for (std::size_t i = 0; i < items.size(); ++i)
        paintItem(app, gfx, items[i], int(i) == app.toolbar.hoveredItem);
}

void paintToolbarTooltip(App& app, Gfx& gfx) {
    const ToolbarState& toolbar = app.toolbar;
    // The index is checked because the items are rebuilt on each layout and may now be fewer.
    if (toolbar.hoveredItem < 0 || toolbar.hoveredItem >= int(toolbar.items.size())) return;
    const ToolbarItem& item = toolbar.items[std::size_t(toolbar.hoveredItem)];
    const std::string tooltip = toolbarTooltip(item);
    // Shown only once the pointer has rested past toolbarTooltipDelay; the 550 ms timer started in
    // toolbarHover exists for that later repaint.
    if (tooltip.empty() || app.platform->now() - toolbar.hoverSince <= toolbarTooltipDelay) return;
    const FloatRect bounds{0, 0, app.areas.toolbar.right, app.areas.status.top};
    paintTooltip(gfx, {tooltip}, item.itemRect.left, item.itemRect.bottom + 6 * app.uiScale, bounds,
                 app.uiScale);
}

Menu overflowMenu(App& app) {
    Menu menu;
    for (const ToolbarItem& item : app.toolbar.hidden)
        addOverflowItem(app, menu, item);
    // Removes a separator left last when the group after it was empty.
    if (!menu.empty() && menu.back().isSeparator()) menu.pop_back();
    return menu;
}

int toolbarItemAt(const App& app, float x, float y) {
    // Separators are never hit. If rectangles touched, the last matching item would win. The
    // result is −1 for none.
    int found = -1;
    const std::vector<ToolbarItem>& items = app.toolbar.items;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].itemKind != ToolbarItemKind::Separator && contains(items[i].itemRect, x, y))
            found = int(i);
    return found;
}

void toolbarHover(App& app, float x, float y) {
    const int item = toolbarItemAt(app, x, y);
    // Staying on the same item keeps its hover time, so the tooltip delay is not restarted.
    if (item == app.toolbar.hoveredItem) return;
    app.toolbar.hoveredItem = item;
    app.toolbar.hoverSince = app.platform->now();
    app.platform->startTimer(TooltipTimer, 550);
    requestRedraw(app);
}

void toolbarPress(App& app, float x, float y) {
    const auto hit = std::ranges::find_if(app.toolbar.items, [&](const ToolbarItem& item) {
        return item.itemKind != ToolbarItemKind::Separator && contains(item.itemRect, x, y);
    });
    if (hit == app.toolbar.items.end()) return;
    const ToolbarItem item = *hit; // the list is rebuilt while a menu is open
    switch (item.itemKind) {
    case ToolbarItemKind::Menu:
        openItemMenu(app, item, buildMenu(app, item.commandId));
        break;
    case ToolbarItemKind::Overflow:
        openItemMenu(app, item, overflowMenu(app));
        break;
    case ToolbarItemKind::Tab:
        // Pressing the tab of the view already shown does nothing.
        if (!activeTab(app, item)) runCommand(app, item.commandId);
        break;
    default:
        runCommand(app, item.commandId);
        break;
    }
    requestRedraw(app);
}

} // namespace kestrovale
