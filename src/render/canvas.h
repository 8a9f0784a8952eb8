#pragma once
// The circuit as the canvas and the image export paint it, and the box it occupies.

#include "model/element.h"

namespace kestrovale {

class Gfx;
class PaintLayout;
class Sim;
struct DrawContext;

// Whether the two rectangles share a point (edges included).
bool meets(const FloatRect& a, const FloatRect& b);

// Wires first so that they lie under every symbol, then the other elements, then junction dots
// and open-pin marks (left out while the simulator's junctions are stale: it needs a rebuild, or
// the layout follows a drag). With the layout of this circuit, elements that paint nowhere the
// Gfx can show are skipped; junctions off it always are.
void drawCircuit(Gfx& gfx, const Sim& sim, const DrawContext& context, const PaintLayout* layout = nullptr);

// The union of every element's bounds, of the texts that stand beyond the far end of one-pin and
// logic parts, and of the label boxes shown (after a fresh layout when values are shown);
// (−10, −8, 10, 8) for an empty circuit.
FloatRect circuitBounds(const ElementList& elements, bool showValues);
// The same with the labels on the sides they have, for a circuit laid out already.
FloatRect laidOutCircuitBounds(const ElementList& elements, bool showValues);

} // namespace kestrovale
