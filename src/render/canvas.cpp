/*
 * Paints a circuit through a Gfx and computes the box it covers. drawCircuit works out the visible
 * grid area, uses a PaintLayout's per-element extents only when their count matches the element
 * list, then draws wires, the other elements and finally the junction marks. The bounds functions
 * unite element bounds, end texts and shown label boxes; circuitBounds lays the labels out first.
 */
#include "render/canvas.h"

#include "render/draw_context.h"
#include "render/gfx.h"
#include "render/labels.h"
#include "render/theme.h"
#include "sim/sim.h"

#include <algorithm>

namespace kestrovale {

bool meets(const FloatRect& a, const FloatRect& b) {
    // Edges count as shared because every comparison uses <=: a rectangle whose right edge is 3
    // meets one whose left edge is 3.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

namespace {

// The grid rectangle the Gfx can show (its local frame reset), when it knows one.
std::optional<FloatRect> visibleGrid(const Gfx& gfx) {
    const std::optional<FloatRect> area = gfx.visibleArea();
    if (!area) return std::nullopt;
    // Pixel to grid units in double: pixel 250 with origin 50 at scale 20 gives grid 10.
    const auto grid = [&](float pixel, float origin) { return float((double(pixel) - origin) / gfx.scale); };
    return FloatRect{grid(area->left, gfx.originX), grid(area->top, gfx.originY),
                     grid(area->right, gfx.originX), grid(area->bottom, gfx.originY)};
}

// Where an element paints, as the layout found it; nothing when there is no layout for this list.
struct Extents {
    const std::vector<FloatRect>* rects = nullptr;
    std::optional<FloatRect> visible;
    // With no layout rectangles or no known visible area, every element counts as seen.
    bool seen(std::size_t i) const { return !rects || !visible || meets((*rects)[i], *visible); }
};

void drawElements(Gfx& gfx, const ElementList& elements, const DrawContext& context, bool wires,
                  const Extents& extents) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!extents.seen(i)) continue; // before the element itself is touched: most are out of sight
        const Element& e = *elements[i];
        // One loop serves both passes; the flag picks the wires or everything else.
        if ((e.kind == KindWire) != wires) continue;
        // Each element starts from a fresh local frame, so one element's transform does not carry
        // over to the next.
        gfx.resetLocal();
        e.draw(gfx, context);
    }
}

Color junctionColor(const Sim& sim, const Junction& junction, const DrawContext& context) {
    // Colouring by node wins over voltage colours; with neither, junctions take the ink colour.
    if (context.wireColourMode == WiresByNode) return nodeColor(junction.node);
    if (context.voltageColours) return voltageColor(sim.nodeVoltage(junction.node), context.range);
    return palette().ink;
}

// A dot where three or more pins meet; a ring on a pin nothing else touches.
void drawJunctionMarks(Gfx& gfx, const Sim& sim, const DrawContext& context,
                       const std::optional<FloatRect>& visible) {
    for (const Junction& junction : sim.junctions) {
        const FloatPoint at{float(junction.point.x), float(junction.point.y)};
        // Each mark is tested as a one-unit square around its point, so marks just at the edge of
        // the view still draw.
        if (visible && !meets({at.x - 0.5f, at.y - 0.5f, at.x + 0.5f, at.y + 0.5f}, *visible)) continue;
        if (junction.pinsHere > 2)
            gfx.disc(at, 0.2f, junctionColor(sim, junction, context));
        else if (junction.pinsHere == 1 && !junction.grounded)
            gfx.circle(at, 0.2f, palette().openPinMark, 0.07f);
    }
}

} // namespace

void drawCircuit(Gfx& gfx, const Sim& sim, const DrawContext& context, const PaintLayout* layout) {
    const ElementList& elements = sim.circuit.elements;
    gfx.resetLocal();
    Extents extents;
    extents.visible = visibleGrid(gfx);
    // Extents of a layout with another element count would not line up with this list, so they are
    // used only when the sizes match.
    if (layout && layout->paintExtents().size() == elements.size()) extents.rects = &layout->paintExtents();
    drawElements(gfx, elements, context, true, extents);
    drawElements(gfx, elements, context, false, extents);
    gfx.resetLocal();
    // Without a layout the marks are drawn whenever the simulator needs no rebuild.
    if (!sim.needsRebuild && !(layout && layout->followsADrag()))
        drawJunctionMarks(gfx, sim, context, extents.visible);
}

FloatRect circuitBounds(const ElementList& elements, bool showValues) {
    layoutLabels(elements, showValues);
    return laidOutCircuitBounds(elements, showValues);
}

FloatRect laidOutCircuitBounds(const ElementList& elements, bool showValues) {
    // The box starts inverted so the first unite takes the element's own box; if no element is
    // united, left stays above right and the fallback box is returned.
    FloatRect box{1e9f, 1e9f, -1e9f, -1e9f};
    // A default context with only showValues set, used to find each element's end text.
    DrawContext context;
    context.showValues = showValues;
    for (const ElementPtr& e : elements) {
        box = unite(box, e->bounds());
        if (const std::optional<EndText> text = endText(*e, context)) box = unite(box, endTextBox(*text));
        // End texts count even when an element's labels are hidden; only label boxes depend on
        // this test.
        if (!labelsShown(*e, showValues)) continue;
        if (const std::optional<FloatRect> label = labelBox(*e, e->labelSide)) box = unite(box, *label);
    }
    if (box.left > box.right) return {-10, -8, 10, 8};
    return box;
}

} // namespace kestrovale
