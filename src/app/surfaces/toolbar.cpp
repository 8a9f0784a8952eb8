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

constexpr float labelSize = 14;
constexpr float iconSize = 16;

ToolbarItem menuButton(int menu, const char* english, const char* slovak) {
    return {menu, ToolbarIcon::None, pick(english, slovak), "", ToolbarItemKind::Menu};
}

ToolbarItem tab(int command, const char* english, const char* slovak) {
    return {command, ToolbarIcon::None, pick(english, slovak), "", ToolbarItemKind::Tab};
}

ToolbarItem iconButton(int command, ToolbarIcon icon, const char* english, const char* slovak) {
    return {command, icon, "", pick(english, slovak), ToolbarItemKind::Icon};
}

ToolbarItem separator() {
    return {};
}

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
        tab(CommandFrequencyResponse, "Frequency response", "Frekvenčná charakteristika"),
        separator(),
        iconButton(CommandUndo, ToolbarIcon::Undo, "Undo (Ctrl+Z)", "Späť (Ctrl+Z)"),
        iconButton(CommandRedo, ToolbarIcon::Redo, "Redo (Ctrl+Y)", "Znova (Ctrl+Y)"),
        iconButton(CommandRotateRight, ToolbarIcon::Rotate, "Rotate (R)", "Otočiť (R)"),
        iconButton(CommandDelete, ToolbarIcon::Delete, "Delete (Del)", "Zmazať (Del)"),
        separator(),
        iconButton(CommandRun, ToolbarIcon::Run, "Run / pause (Space)", "Spustiť / pozastaviť (medzerník)"),
        iconButton(CommandSingleStep, ToolbarIcon::SingleStep, "Single step (.)", "Jeden krok (.)"),
        iconButton(CommandReset, ToolbarIcon::Reset, "Reset simulation (Ctrl+R)", "Reset simulácie (Ctrl+R)"),
        separator(),
        iconButton(CommandFitView, ToolbarIcon::FitView, "Fit view (Home)", "Prispôsobiť zobrazenie (Home)"),
        iconButton(CommandScopeStrip, ToolbarIcon::Oscilloscope, "Oscilloscope", "Osciloskop"),
        separator(),
        iconButton(CommandSettings, ToolbarIcon::Settings, "Settings (Ctrl+,)", "Nastavenia (Ctrl+,)")};
}

float itemWidth(Gfx& gfx, const ToolbarItem& item, float s) {
    switch (item.itemKind) {
    case ToolbarItemKind::Menu:
        return gfx.measureText(item.label, labelSize * s, false).x + 22 * s;
    case ToolbarItemKind::Tab:
        return gfx.measureText(item.label, labelSize * s, true).x + 30 * s;
    case ToolbarItemKind::Separator:
        return 13 * s;
    default:
        return 36 * s;
    }
}

bool activeTab(const App& app, const ToolbarItem& item) {
    switch (item.commandId) {
    case CommandWaveforms:
        return app.waveformsOpen;
    case CommandFrequencyResponse:
        return app.responseOpen;
    default:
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
        const bool pause = item.commandId == CommandRun && app.simRunning;
        drawToolbarIcon(gfx, pause ? ToolbarIcon::Pause : item.icon, centreOf(r), iconSize * s,
                        active ? p.accent : p.textPrimary);
        break;
    }
    case ToolbarItemKind::Menu:
        if (hovered) gfx.drawRoundRect(r, 6 * s, p.buttonHover, 0, true);
        gfx.drawText(centreOf(r), item.label, {p.textPrimary, labelSize * s, AlignCenter, false});
        break;
    }
}

} // namespace

void layoutToolbar(App& app, Gfx& gfx) {
    const float s = app.uiScale;
    const FloatRect& bar = app.areas.toolbar;
    const float middle = (bar.top + bar.bottom) / 2;
    std::vector<ToolbarItem> items = toolbarItems();
    float x = 10 * s;
    for (ToolbarItem& item : items) {
        const float width = itemWidth(gfx, item, s);
        item.itemRect = {x, middle - 17 * s, x + width, middle + 17 * s};
        x += width + 2 * s;
    }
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
    if (toolbar.hoveredItem < 0 || toolbar.hoveredItem >= int(toolbar.items.size())) return;
    const ToolbarItem& item = toolbar.items[std::size_t(toolbar.hoveredItem)];
    if (item.tooltip.empty() || app.platform->now() - toolbar.hoverSince <= toolbarTooltipDelay) return;
    const FloatRect bounds{0, 0, app.areas.toolbar.right, app.areas.status.top};
    paintTooltip(gfx, {item.tooltip}, item.itemRect.left, item.itemRect.bottom + 6 * app.uiScale, bounds,
                 app.uiScale);
}

int toolbarItemAt(const App& app, float x, float y) {
    int found = -1;
    const std::vector<ToolbarItem>& items = app.toolbar.items;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].itemKind != ToolbarItemKind::Separator && contains(items[i].itemRect, x, y))
            found = int(i);
    return found;
}

void toolbarHover(App& app, float x, float y) {
    const int item = toolbarItemAt(app, x, y);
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
        showMenuAt(app, buildMenu(app, item.commandId), item.itemRect.left,
                   item.itemRect.bottom + 2 * app.uiScale);
        break;
    case ToolbarItemKind::Tab:
        if (!activeTab(app, item)) runCommand(app, item.commandId);
        break;
    default:
        runCommand(app, item.commandId);
        break;
    }
    requestRedraw(app);
}

} // namespace kestrovale
