#include "editor/clipboard.h"

#include "editor/history.h"
#include "editor/placement.h"
#include "editor/selection.h"
#include "io/circuit_text.h"
#include "sim/sim.h"

#include <algorithm>
#include <climits>

namespace kestrovale {

namespace {

std::string selectionText(const Sim& sim) {
    return circuitToText(sim.circuit.elements, sim.dt, true, {});
}

int selectedCount(const ElementList& elements) {
    return int(std::ranges::count_if(elements, [](const ElementPtr& e) { return e->selected; }));
}

// The top-left corner of a group: both ends of two-point kinds, the origin of fixed shapes.
IntPoint topLeft(const ElementList& elements) {
    IntPoint corner{INT_MAX, INT_MAX};
    for (const ElementPtr& e : elements) {
        corner = {std::min(corner.x, e->x1), std::min(corner.y, e->y1)};
        if (e->isTwoPoint()) corner = {std::min(corner.x, e->x2), std::min(corner.y, e->y2)};
    }
    return corner;
}

} // namespace

ElementList readClipboardElements(std::string_view text) {
    ElementList elements;
    std::vector<std::string> directives;
    textToCircuit(text, elements, directives);
    return elements;
}

int copySelection(Workspace& ws) {
    const int n = selectedCount(ws.sim.circuit.elements);
    if (n > 0) ws.editor.clipboardText = selectionText(ws.sim);
    return n;
}

bool paste(Workspace& ws, ElementList elements, const PastePlacement& placement) {
    if (elements.empty()) return false;
    markChange(ws);
    IntPoint d = placement.offset;
    if (placement.topLeftAt) {
        const IntPoint corner = topLeft(elements);
        d = {placement.topLeftAt->x - corner.x, placement.topLeftAt->y - corner.y};
    }
    Circuit& circuit = ws.sim.circuit;
    clearSelection(circuit.elements);
    DesignatorCounter designators(circuit);
    for (ElementPtr& e : elements) {
        e->x1 += d.x;
        e->y1 += d.y;
        e->x2 += d.x;
        e->y2 += d.y;
        if (!e->label.empty() && *componentInfo(e->kind).designatorPrefix)
            designators.assign(*e);
        else
            designators.count(*e);
        e->selected = true;
        circuit.add(std::move(e));
    }
    normalizeWires(ws.sim);
    return true;
}

int duplicateSelection(Workspace& ws) {
    const int n = selectedCount(ws.sim.circuit.elements);
    if (n > 0) paste(ws, readClipboardElements(selectionText(ws.sim)), {});
    return n;
}

} // namespace kestrovale
