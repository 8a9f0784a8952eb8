#pragma once
// The tooltip box of the toolbar, the palette and the mode switch: a title line in bold, then
// plain lines, kept inside given bounds.

#include "model/geometry.h"

#include <string>
#include <vector>

namespace kestrovale {

class Gfx;

// Where the box of a `width` × `height` tooltip anchored at (anchorX, anchorY) lands: moved left
// to end at the right bound, above the anchor when it would pass the bottom, and back right
// when that pushed it past the left bound.
FloatRect placeTooltip(float anchorX, float anchorY, float width, float height, FloatRect bounds, float uiScale);

void paintTooltip(Gfx& gfx, const std::vector<std::string>& lines, float anchorX, float anchorY, FloatRect bounds,
                  float uiScale);

} // namespace kestrovale
