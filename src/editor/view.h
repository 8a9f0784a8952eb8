#pragma once
// The view onto the schematic grid (scale and origin), the transforms between client pixels and
// grid units, and the hit tests the editor, the cursor and the canvas use to find what lies
// under the mouse.

#include "model/element.h"
#include "model/geometry.h"

#include <optional>

namespace kestrovale {

class Sim;

// Pixels per grid unit at 100 % zoom, before the interface scale.
constexpr float referenceViewScale = 22;

struct View {
    float scale = referenceViewScale; // pixels per grid unit
    float originX = 0; // client-pixel position of grid point (0, 0)
    float originY = 0;
};

FloatPoint pixelToGrid(const View& view, float px, float py);
FloatPoint gridToPixel(const View& view, FloatPoint grid);
// Nearest grid point; halves round away from zero, and what lies beyond the grid's edge is held
// there.
IntPoint snapToGrid(FloatPoint grid);

// Zooms about a pixel point, which keeps showing the same grid point. Zoom and pan go no further
// than the edge of the grid.
void zoomAt(View& view, float px, float py, float factor, float uiScale);
// Centres `bounds` (grid units) in `canvas` with a margin of two units.
void fitView(View& view, FloatRect bounds, FloatRect canvas, float uiScale);
// 100 % zoom with grid (0, 0) at the centre of the canvas.
void resetView(View& view, FloatRect canvas, float uiScale);
void panView(View& view, float dx, float dy);

// Components before wires, later before earlier; none when nothing is within the tolerance.
Element* elementAt(const ElementList& elements, FloatPoint p, const View& view, float uiScale);
// The nearest terminal point within a few pixels; rebuilds the simulator first when needed.
std::optional<IntPoint> connectionPointAt(Sim& sim, FloatPoint p, const View& view, float uiScale);

struct HandleHit {
    Element* element = nullptr;
    int end = 0; // 0 first end, 1 second end
};
// The end handle of a selected two-point element under a pixel point.
std::optional<HandleHit> handleAt(const ElementList& elements, float px, float py, const View& view,
                                  float uiScale);

// Rectangles of the shell include their edges.
bool contains(FloatRect rect, float x, float y);

} // namespace kestrovale
