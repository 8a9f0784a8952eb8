#pragma once
// The schematic canvas of the window: grid, highlights, the circuit, the editor's marks and the
// hint of an empty circuit.

#include "model/geometry.h"
#include "render/draw_context.h"

namespace kestrovale {

struct App;
class Gfx;

// Below this many pixels per unit the grid shows every fifth point only.
constexpr float sparseGridBelow = 9;

// How the circuit is drawn in the window, from the preferences and the display range.
DrawContext canvasContext(const App& app);

void paintCanvas(App& app, Gfx& gfx);

// The grid rectangle the canvas shows.
FloatRect canvasInGrid(const App& app);

} // namespace kestrovale
