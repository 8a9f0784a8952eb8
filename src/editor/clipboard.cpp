/*
 * Copy, paste and duplicate pass through the circuit text format. copySelection stores
 * selectionText in the editor's clipboard when anything is selected. paste moves a list of
 * elements as one group within the grid's limits, renumbers designators against the circuit, and
 * adds the elements selected and recorded as afloat. duplicateSelection rereads that same text and
 * pastes it with no offset, leaving the clipboard untouched.
 */
#include "editor/clipboard.h"

#include "editor/history.h"
#include "editor/placement.h"
#include "editor/selection.h"
#include "io/circuit_text.h"
#include "sim/sim.h"

#include <algorithm>
#include <cstdint>

namespace kestrovale {

namespace {

std::string selectionText(const Sim& sim) {
    return circuitToText(sim.circuit.elements, sim.dt, true, {});
}

int selectedCount(const ElementList& elements) {
    return int(std::ranges::count_if(elements, [](const ElementPtr& e) { return e->selected; }));
}

} // namespace

ElementList readClipboardElements(std::string_view text) {
    ElementList elements;
    std::vector<std::string> directives;
    // Directives found in the text are parsed and discarded.
    textToCircuit(text, elements, directives);
    return elements;
}

int copySelection(Workspace& ws) {
    // The clipboard changes only when something is selected. The count is returned either way.
    const int n = selectedCount(ws.sim.circuit.elements);
    if (n > 0) ws.editor.clipboardText = selectionText(ws.sim);
    return n;
}

PasteResult paste(Workspace& ws, ElementList elements, const PastePlacement& placement) {
    // An empty paste returns before markChange, so it records nothing.
    if (elements.empty()) return {};
    GridExtent extent;
    for (const ElementPtr& e : elements)
        extent.include(*e);
    // The group's top-left corner counts both ends of two-point kinds and the origin of shapes.
    GridShift wanted{placement.offset.x, placement.offset.y};
    // topLeftAt replaces the offset with target minus corner. For example, corner (4,6) and target
    // (10,10) give (6,4). Values are widened to 64 bits before subtracting.
    if (placement.topLeftAt) {
        const IntPoint corner = extent.topLeft();
        wanted = {std::int64_t(placement.topLeftAt->x) - corner.x,
                  std::int64_t(placement.topLeftAt->y) - corner.y};
    }
    // fit may change the wanted shift; the returned flag reports whether it did.
    const GridShift d = extent.fit(wanted);
    // Marked before the circuit is touched.
    markChange(ws);
    Circuit& circuit = ws.sim.circuit;
    clearSelection(circuit.elements);
    // The counter is built from the circuit before any pasted element is added.
    DesignatorCounter designators(circuit);
    std::vector<int> pasted;
    for (ElementPtr& e : elements) {
        translate(*e, d);
        // Labelled elements whose kind has a designator prefix get a designator from the counter.
        // All others are only counted.
        if (!e->label.empty() && *componentInfo(e->kind).designatorPrefix)
            designators.assign(*e);
        else
            designators.count(*e);
        e->selected = true;
        pasted.push_back(circuit.add(std::move(e)).id);
    }
    // Sorted ids, in the form stored as afloat.
    std::ranges::sort(pasted);
    ws.editor.afloat = std::move(pasted);
    ws.sim.needsRebuild = true;
    // The flag is true when the group could not go exactly where asked.
    return {int(ws.editor.afloat.size()), !(d == wanted)};
}

PasteResult duplicateSelection(Workspace& ws) {
    if (selectedCount(ws.sim.circuit.elements) == 0) return {};
    return paste(ws, readClipboardElements(selectionText(ws.sim)), {});
}

} // namespace kestrovale
