#pragma once
// The component palette on the left: the Basic/Extended switch and the list of categories and
// components with folding and scrolling.

#include "model/element.h"
#include "model/geometry.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kestrovale {

struct App;
class Gfx;

struct PaletteEntry {
    bool isHeader = false;
    std::string category; // the Slovak category key
    int kind = NoKind; // NoKind for a header
    FloatRect itemRect;
};

struct PaletteState {
    std::vector<PaletteEntry> entries; // as last laid out; presses and hovers use these
    std::set<std::string> collapsedCategories;
    float scroll = 0;
    float contentHeight = 0;
    std::map<int, ElementPtr> icons; // one drawn element per kind, made on first use
    FloatRect basicButton;
    FloatRect extendedButton;
    int hoveredKind = -1; // -1 for none
    double hoverSince = 0; // seconds
};

// Lays out the mode switch and the entry list inside `paletteRect`.
void layoutPalette(PaletteState& palette, FloatRect paletteRect, bool basicMode, float uiScale);
float maxPaletteScroll(const PaletteState& palette, FloatRect paletteRect, float uiScale);
// A wheel turn over the palette; `delta` in wheel units of 120 per notch.
void scrollPalette(App& app, float delta);

void palettePress(App& app, float x, float y);
void paletteHover(App& app, float x, float y);
// The component entry under the point, if the point lies in the visible list.
const PaletteEntry* paletteComponentAt(const App& app, float x, float y);

void paintPalette(App& app, Gfx& gfx);
// The delayed name-and-description tooltip and the mode switch's explanation.
void paintPaletteTooltips(App& app, Gfx& gfx);

} // namespace kestrovale
