#pragma once
// The view onto the schematic grid (scale and origin), the transforms between client pixels and
// grid units, and the hit tests the editor, the cursor and the canvas use to find what lies
// under the mouse.

#include "model/element.h"
#include "model/geometry.h"
#include "render/grid_index.h"

#include <optional>
#include <vector>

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

// The elements found again by where they lie, so that a hit test on a large circuit looks at the
// few elements near the point instead of at all of them. It holds their places in the list as
// they lay when it was made.
class ElementIndex {
  public:
    explicit ElementIndex(const ElementList& elements);
    // The places in the list of the elements a hit test within `reach` of p may find, and perhaps
    // a few more; `found` is filled, not cleared.
    void near(FloatPoint p, float reach, std::vector<int>& found) const;

  private:
    GridIndex grid;
};

// Components before wires, later before earlier; none when nothing is within the tolerance. With
// an index of these elements as they lie, only those near the point are tested.
Element* elementAt(const ElementList& elements, FloatPoint p, const View& view, float uiScale,
                   const ElementIndex* index = nullptr);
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
