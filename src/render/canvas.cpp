#include "render/canvas.h"

#include "render/draw_context.h"
#include "render/gfx.h"
#include "render/labels.h"
#include "render/theme.h"
#include "sim/sim.h"

#include <algorithm>

namespace kestrovale {

namespace {

void drawElements(Gfx& gfx, const ElementList& elements, const DrawContext& context, bool wires) {
    for (const ElementPtr& e : elements) {
        if ((e->kind == KindWire) != wires) continue;
        gfx.resetLocal();
        e->draw(gfx, context);
    }
}

Color junctionColor(const Sim& sim, const Junction& junction, const DrawContext& context) {
    if (context.wireColourMode == WiresByNode) return nodeColor(junction.node);
    if (context.voltageColours) return voltageColor(sim.nodeVoltage(junction.node), context.range);
    return palette().ink;
}

// A dot where three or more pins meet; a ring on a pin nothing else touches.
void drawJunctionMarks(Gfx& gfx, const Sim& sim, const DrawContext& context) {
    for (const Junction& junction : sim.junctions) {
        const FloatPoint at{float(junction.point.x), float(junction.point.y)};
        if (junction.pinsHere > 2)
            gfx.disc(at, 0.2f, junctionColor(sim, junction, context));
        else if (junction.pinsHere == 1 && !junction.grounded)
            gfx.circle(at, 0.2f, palette().openPinMark, 0.07f);
    }
}

void extend(FloatRect& box, const FloatRect& by) {
    box.left = std::min(box.left, by.left);
    box.top = std::min(box.top, by.top);
    box.right = std::max(box.right, by.right);
    box.bottom = std::max(box.bottom, by.bottom);
}

} // namespace

void drawCircuit(Gfx& gfx, const Sim& sim, const DrawContext& context) {
    drawElements(gfx, sim.circuit.elements, context, true);
    drawElements(gfx, sim.circuit.elements, context, false);
    gfx.resetLocal();
    if (!sim.needsRebuild) drawJunctionMarks(gfx, sim, context);
}

FloatRect circuitBounds(const ElementList& elements, bool showValues) {
    layoutLabels(elements, showValues);
    FloatRect box{1e9f, 1e9f, -1e9f, -1e9f};
    DrawContext context;
    context.showValues = showValues;
    for (const ElementPtr& e : elements) {
        extend(box, e->bounds());
        if (const std::optional<EndText> text = endText(*e, context)) extend(box, endTextBox(*text));
        if (!labelsShown(*e, showValues)) continue;
        if (const std::optional<FloatRect> label = labelBox(*e, e->labelSide)) extend(box, *label);
    }
    if (box.left > box.right) return {-10, -8, 10, 8};
    return box;
}

} // namespace kestrovale
