#include "editor/placement.h"

#include "editor/history.h"
#include "editor/selection.h"
#include "sim/sim.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <tuple>

namespace kestrovale {

namespace {

bool isKind(int tool) {
    return tool >= 0 && tool < kindCount;
}

void leaveDrawing(EditorState& editor) {
    if (editor.dragState == DragState::Drawing) editor.dragState = DragState::Idle;
    editor.wireFromTerminal = false;
}

void finishWire(Workspace& ws) {
    EditorState& editor = ws.editor;
    if (editor.drawStart == editor.drawEnd) {
        // A plain click on a terminal selects what it belongs to.
        if (editor.wireFromTerminal) {
            ElementList& elements = ws.sim.circuit.elements;
            clearSelection(elements);
            const FloatPoint at{float(editor.drawStart.x), float(editor.drawStart.y)};
            if (Element* e = elementAt(elements, at, ws.view, ws.uiScale)) e->selected = true;
        }
    } else {
        markChange(ws);
        const std::vector<IntPoint> path = wirePath(editor.drawStart, editor.drawEnd);
        for (std::size_t i = 1; i < path.size(); ++i)
            addElement(ws, elementBetween(KindWire, path[i - 1], path[i]), false);
        normalizeWires(ws.sim);
    }
    if (editor.wireFromTerminal) {
        editor.currentTool = SelectTool;
        editor.wireFromTerminal = false;
    }
}

void finishTwoPointComponent(Workspace& ws, int kind) {
    EditorState& editor = ws.editor;
    if (editor.drawEnd == editor.drawStart) {
        const IntPoint d = rotatedDefaultOffset(kind, editor.placementRotation);
        editor.drawEnd = {editor.drawStart.x + d.x, editor.drawStart.y + d.y};
    }
    markChange(ws);
    addElement(ws, elementBetween(kind, editor.drawStart, editor.drawEnd), true);
    normalizeWires(ws.sim);
    editor.currentTool = SelectTool;
    editor.previewElement.reset();
}

// Whether e lies strictly between a and b on the segment from a to b. Coordinate differences
// take 33 bits, so their products are compared as unsigned 64-bit magnitudes with the signs
// apart; nothing can overflow anywhere on the grid.
bool liesInside(IntPoint a, IntPoint b, IntPoint e) {
    const std::int64_t dx = std::int64_t(b.x) - a.x, dy = std::int64_t(b.y) - a.y;
    const std::int64_t ex = std::int64_t(e.x) - a.x, ey = std::int64_t(e.y) - a.y;
    const auto sign = [](std::int64_t v) { return (v > 0) - (v < 0); };
    const auto magnitude = [](std::int64_t v) { return std::uint64_t(v < 0 ? -v : v); };
    if (sign(dy) * sign(ex) != sign(dx) * sign(ey)) return false;
    if (magnitude(dy) * magnitude(ex) != magnitude(dx) * magnitude(ey)) return false;
    // On the line: strictly inside when strictly inside along a non-degenerate axis.
    const std::int64_t d = dx != 0 ? dx : dy, t = dx != 0 ? ex : ey;
    return sign(t) == sign(d) && magnitude(t) < magnitude(d);
}

// Every pin position of the circuit in collection order (element by element, pin by pin),
// indexed by column and by row so that a straight wire finds its inner points without a scan.
class PinIndex {
  public:
    explicit PinIndex(const ElementList& elements) {
        for (const ElementPtr& e : elements)
            for (int i = 0; i < e->pinCount(); ++i)
                pins.push_back(e->pinPosition(i));
        for (int order = 0; order < int(pins.size()); ++order) {
            byColumn.push_back({pins[order].x, pins[order].y, order});
            byRow.push_back({pins[order].y, pins[order].x, order});
        }
        std::ranges::sort(byColumn);
        std::ranges::sort(byRow);
    }

    // The first collected point lying strictly inside the wire, if any.
    std::optional<IntPoint> firstInside(IntPoint a, IntPoint b) const {
        int best = -1;
        if (a.x == b.x)
            best = firstBetween(byColumn, a.x, std::min(a.y, b.y), std::max(a.y, b.y));
        else if (a.y == b.y)
            best = firstBetween(byRow, a.y, std::min(a.x, b.x), std::max(a.x, b.x));
        else
            for (int order = 0; order < int(pins.size()) && best < 0; ++order)
                if (liesInside(a, b, pins[order])) best = order;
        return best < 0 ? std::nullopt : std::optional<IntPoint>(pins[best]);
    }

  private:
    using Entry = std::tuple<int, int, int>; // line, position along it, collection order
    std::vector<IntPoint> pins;
    std::vector<Entry> byColumn;
    std::vector<Entry> byRow;

    static int firstBetween(const std::vector<Entry>& sorted, int line, int from, int to) {
        auto it = std::ranges::upper_bound(sorted, Entry{line, from, INT32_MAX});
        int best = -1;
        for (; it != sorted.end() && std::get<0>(*it) == line && std::get<1>(*it) < to; ++it)
            if (best < 0 || std::get<2>(*it) < best) best = std::get<2>(*it);
        return best;
    }
};

// Splits the first wire, in list order, that has a point inside it; false when none has.
bool splitFirstWire(Circuit& circuit) {
    const PinIndex pins(circuit.elements);
    for (const ElementPtr& wire : circuit.elements) {
        if (wire->kind != KindWire) continue;
        const IntPoint a{wire->x1, wire->y1}, b{wire->x2, wire->y2};
        const std::optional<IntPoint> e = pins.firstInside(a, b);
        if (!e) continue;
        ElementPtr rest = elementBetween(KindWire, *e, b);
        rest->props = wire->props; // its colour
        rest->applyProperties();
        rest->selected = wire->selected;
        wire->x2 = e->x;
        wire->y2 = e->y;
        circuit.add(std::move(rest));
        return true;
    }
    return false;
}

} // namespace

ElementPtr elementBetween(int kind, IntPoint a, IntPoint b) {
    ElementPtr e = createElement(kind);
    e->x1 = a.x;
    e->y1 = a.y;
    e->x2 = b.x;
    e->y2 = b.y;
    return e;
}

void selectTool(EditorState& editor, int kind) {
    switchTool(editor, kind);
    editor.placementRotation = 0;
    editor.placementMirrored = false;
}

void switchTool(EditorState& editor, int kind) {
    leaveDrawing(editor);
    editor.currentTool = kind;
    editor.previewElement.reset();
}

IntPoint rotatedDefaultOffset(int kind, int rotation) {
    const ComponentInfo& info = componentInfo(kind);
    IntPoint d{info.defaultDx, info.defaultDy};
    for (int i = 0; i < (rotation & 3); ++i)
        d = {-d.y, d.x};
    return d;
}

std::vector<IntPoint> wirePath(IntPoint start, IntPoint end) {
    if (start.x == end.x || start.y == end.y) return {start, end};
    return {start, {end.x, start.y}, end};
}

void placementPress(Workspace& ws, IntPoint p) {
    EditorState& editor = ws.editor;
    const int kind = editor.currentTool;
    if (!isKind(kind)) return;
    if (componentInfo(kind).twoPoint) {
        editor.dragState = DragState::Drawing;
        editor.drawStart = editor.drawEnd = p;
        return;
    }
    markChange(ws);
    ElementPtr e = elementBetween(kind, p);
    e->rotation = editor.placementRotation;
    e->mirrored = editor.placementMirrored;
    addElement(ws, std::move(e), true);
    normalizeWires(ws.sim);
    editor.currentTool = SelectTool;
    editor.previewElement.reset();
}

void startWireFromTerminal(Workspace& ws, IntPoint c) {
    EditorState& editor = ws.editor;
    editor.currentTool = KindWire;
    editor.previewElement.reset();
    editor.wireFromTerminal = true;
    editor.dragState = DragState::Drawing;
    editor.drawStart = editor.drawEnd = c;
}

void finishDrawing(Workspace& ws) {
    EditorState& editor = ws.editor;
    const int kind = editor.currentTool;
    if (kind == KindWire)
        finishWire(ws);
    else if (isKind(kind) && componentInfo(kind).twoPoint)
        finishTwoPointComponent(ws, kind);
    editor.dragState = DragState::Idle;
}

void abandonDrawing(EditorState& editor) {
    if (editor.wireFromTerminal) editor.currentTool = SelectTool;
    leaveDrawing(editor);
}

Element& addElement(Workspace& ws, ElementPtr element, bool select) {
    Circuit& circuit = ws.sim.circuit;
    assignDesignator(*element, circuit);
    if (select) clearSelection(circuit.elements);
    element->selected = select;
    Element& added = circuit.add(std::move(element));
    ws.sim.needsRebuild = true;
    ws.modified = true;
    return added;
}

void normalizeWires(Sim& sim) {
    Circuit& circuit = sim.circuit;
    std::erase_if(circuit.elements, [](const ElementPtr& e) {
        return e->kind == KindWire && e->x1 == e->x2 && e->y1 == e->y2;
    });
    for (int round = 0; round < 50 && splitFirstWire(circuit); ++round) {
    }
    sim.needsRebuild = true;
}

const Element* positionPreview(EditorState& editor) {
    const int kind = editor.currentTool;
    if (!isKind(kind) || kind == KindWire) return nullptr;
    ElementPtr& preview = editor.previewElement;
    if (!preview || preview->kind != kind) preview = createElement(kind);
    const IntPoint p = editor.lastSnappedPoint;
    if (preview->isTwoPoint()) {
        const IntPoint d = rotatedDefaultOffset(kind, editor.placementRotation);
        const bool drawing = editor.dragState == DragState::Drawing;
        const IntPoint start = drawing ? editor.drawStart : p;
        const IntPoint end = drawing && !(editor.drawEnd == editor.drawStart)
                                 ? editor.drawEnd
                                 : IntPoint{start.x + d.x, start.y + d.y};
        preview->x1 = start.x;
        preview->y1 = start.y;
        preview->x2 = end.x;
        preview->y2 = end.y;
    } else {
        preview->x1 = p.x;
        preview->y1 = p.y;
        preview->rotation = editor.placementRotation;
        preview->mirrored = editor.placementMirrored;
    }
    return preview.get();
}

} // namespace kestrovale
