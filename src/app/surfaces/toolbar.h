#pragma once
// The toolbar band along the top of the window: the menu buttons, the Schematic and Waveforms
// tabs and the icon buttons, with their hover look and delayed tooltips.

#include "model/geometry.h"
#include "render/toolbar_icons.h"

#include <string>
#include <vector>

namespace kestrovale {

struct App;
class Gfx;

enum class ToolbarItemKind { Icon = 0, Menu = 1, Separator = 2, Tab = 4 };

struct ToolbarItem {
    int commandId = 0; // the command, the menu number 900…904, or 0 for a separator
    ToolbarIcon icon = ToolbarIcon::None;
    std::string label;   // menu buttons and tabs
    std::string tooltip; // icon buttons
    ToolbarItemKind itemKind = ToolbarItemKind::Separator;
    FloatRect itemRect{};
};

struct ToolbarState {
    std::vector<ToolbarItem> items; // as last laid out; presses and hovers use these
    int hoveredItem = -1;
    double hoverSince = 0; // seconds
};

// The tooltip of a hovered icon button shows after this long.
constexpr double toolbarTooltipDelay = 0.5;

// Rebuilds the item list in the interface language and places it; labels are measured with `gfx`.
void layoutToolbar(App& app, Gfx& gfx);
void paintToolbar(App& app, Gfx& gfx);
// The hovered icon button's tooltip once the delay has passed.
void paintToolbarTooltip(App& app, Gfx& gfx);

// The item under the point, separators left out, the last match winning; -1 for none.
int toolbarItemAt(const App& app, float x, float y);
// Follows the mouse: a new item under it restarts the tooltip delay.
void toolbarHover(App& app, float x, float y);
// A press on an item: a menu opens, a tab switches the view, an icon runs its command.
void toolbarPress(App& app, float x, float y);

} // namespace kestrovale
