#pragma once
// The toolbar's small icons, drawn as vector shapes through Gfx so that they look the same on
// every platform and stay sharp at every interface scale.

#include "model/geometry.h"
#include "render/color.h"

namespace kestrovale {

class Gfx;

enum class ToolbarIcon {
    None,
    Undo,
    Redo,
    Rotate,
    Delete,
    Run,
    Pause,
    SingleStep,
    Reset,
    FitView,
    Oscilloscope,
    Settings
};

// Draws the icon centred on `centre`, `size` pixels across (16 at a scale of 1), in pixels.
void drawToolbarIcon(Gfx& gfx, ToolbarIcon icon, FloatPoint centre, float size, Color color);

} // namespace kestrovale
