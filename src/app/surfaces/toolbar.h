#pragma once
// The toolbar band along the top of the window: the menu buttons, the Schematic and Waveforms
// tabs and the icon buttons, with their hover look and delayed tooltips. Where the window is too
// narrow for all of them, the buttons move closer together, and what still does not fit goes
// into a "»" menu at the right end, so every command stays within reach.

#include "model/geometry.h"
#include "platform/platform.h"
#include "render/toolbar_icons.h"

#include <string>
#include <vector>

namespace kestrovale {

struct App;
class Gfx;

enum class ToolbarItemKind { Icon = 0, Menu = 1, Separator = 2, Tab = 4, Overflow = 5 };

// The number of the "»" button's menu, after those of the menu buttons.
constexpr int overflowMenuNumber = 905;

struct ToolbarItem {
    int commandId = 0; // the command, the menu number 900…904 or overflowMenuNumber, 0 for a separator
    ToolbarIcon icon = ToolbarIcon::None;
    std::string label;    // menu buttons and tabs; an icon button's name
    std::string shortcut; // an icon button's key, when it has one
    ToolbarItemKind itemKind = ToolbarItemKind::Separator;
    FloatRect itemRect{};
};

struct ToolbarState {
    std::vector<ToolbarItem> items;  // as last laid out; presses and hovers use these
    std::vector<ToolbarItem> hidden; // what did not fit, in order: the "»" menu offers it
    int hoveredItem = -1;
    double hoverSince = 0; // seconds
    int openMenu = 0;      // the number of the menu that is open; its button looks pressed
};

// The size of the menu buttons' and tabs' labels (pixels at 96 dpi); the menus take it too.
constexpr float toolbarLabelSize = 14;

// The tooltip of a hovered icon button shows after this long.
constexpr double toolbarTooltipDelay = 0.5;

// "Undo (Ctrl+Z)": an icon button's name and key; "»" names what it holds. Empty for the rest.
std::string toolbarTooltip(const ToolbarItem& item);

// Rebuilds the item list in the interface language and places it; labels are measured with `gfx`.
void layoutToolbar(App& app, Gfx& gfx);
void paintToolbar(App& app, Gfx& gfx);
// The hovered icon button's tooltip once the delay has passed.
void paintToolbarTooltip(App& app, Gfx& gfx);

// The commands the "»" button holds: the hidden menus as submenus, the hidden tabs and icon
// buttons as items, checked where the button would look active.
Menu overflowMenu(App& app);

// The item under the point, separators left out, the last match winning; -1 for none.
int toolbarItemAt(const App& app, float x, float y);
// Follows the mouse: a new item under it restarts the tooltip delay.
void toolbarHover(App& app, float x, float y);
// A press on an item: a menu opens, a tab switches the view, an icon runs its command.
void toolbarPress(App& app, float x, float y);

} // namespace kestrovale
