#include "editor/placement.h"

#include "editor/history.h"
#include "editor/selection.h"
#include "sim/sim.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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
        std::vector<Element*> legs;
        for (std::size_t i = 1; i < path.size(); ++i)
            legs.push_back(&addElement(ws, elementBetween(KindWire, path[i - 1], path[i]), false));
        normalizeWires(ws.sim, legs);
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
    Element* placed = &addElement(ws, elementBetween(kind, editor.drawStart, editor.drawEnd), true);
    normalizeWires(ws.sim, {&placed, 1});
    editor.currentTool = SelectTool;
    editor.previewElement.reset();
}

int sign(std::int64_t v) {
    return (v > 0) - (v < 0);
}

std::uint64_t magnitude(std::int64_t v) {
    return std::uint64_t(v < 0 ? -v : v);
}

// Whether e lies on the line through a and b (a ≠ b). Coordinate differences take 33 bits, so
// their products are compared as unsigned 64-bit magnitudes with the signs apart; nothing can
// overflow anywhere on the grid.
bool onLine(IntPoint a, IntPoint b, IntPoint e) {
    const std::int64_t dx = std::int64_t(b.x) - a.x, dy = std::int64_t(b.y) - a.y;
    const std::int64_t ex = std::int64_t(e.x) - a.x, ey = std::int64_t(e.y) - a.y;
    return sign(dy) * sign(ex) == sign(dx) * sign(ey) &&
           magnitude(dy) * magnitude(ex) == magnitude(dx) * magnitude(ey);
}

// How far e lies from a in the direction of b, counted along an axis on which the segment a-b
// is not a point: points of the line sort by it.
std::int64_t distanceAlong(IntPoint a, IntPoint b, IntPoint e) {
    return a.x != b.x ? (std::int64_t(e.x) - a.x) * sign(std::int64_t(b.x) - a.x)
                      : (std::int64_t(e.y) - a.y) * sign(std::int64_t(b.y) - a.y);
}

// Whether e lies strictly between a and b on the segment from a to b.
bool liesInside(IntPoint a, IntPoint b, IntPoint e) {
    if (a == b || !onLine(a, b, e)) return false;
    const std::int64_t t = distanceAlong(a, b, e);
    return t > 0 && t < distanceAlong(a, b, b);
}

// Whether the segments a-b and c-d lie on one line and share a stretch longer than a point.
bool overlapAlongALine(IntPoint a, IntPoint b, IntPoint c, IntPoint d) {
    if (a == b || c == d || !onLine(a, b, c) || !onLine(a, b, d)) return false;
    const std::int64_t tc = distanceAlong(a, b, c), td = distanceAlong(a, b, d);
    return std::max<std::int64_t>(0, std::min(tc, td)) < std::min(distanceAlong(a, b, b), std::max(tc, td));
}

IntPoint firstEnd(const Element& e) {
    return {e.x1, e.y1};
}

IntPoint secondEnd(const Element& e) {
    return {e.x2, e.y2};
}

bool isWire(const ElementPtr& e) {
    return e->kind == KindWire;
}

// The lines some wires lie on: the columns of the vertical ones, the rows of the horizontal ones,
// and whether any is slanted.
struct WireLines {
    std::unordered_set<int> columns;
    std::unordered_set<int> rows;
    bool slanted = false;

    void add(const Element& wire) {
        if (wire.x1 == wire.x2)
            columns.insert(wire.x1);
        else if (wire.y1 == wire.y2)
            rows.insert(wire.y1);
        else
            slanted = true;
    }
};

// Pin positions indexed by column and by row, so that a straight wire finds the ones inside it
// without a scan.
class PinIndex {
  public:
    // With `only`, the pins off those lines are left out: no wire asked about lies there.
    void add(const Element& e, const WireLines* only = nullptr) {
        for (int i = 0; i < e.pinCount(); ++i) {
            const IntPoint p = e.pinPosition(i);
            if (!only || only->slanted) pins.push_back({p.x, p.y});
            if (!only || only->columns.contains(p.x)) byColumn.push_back({p.x, p.y});
            if (!only || only->rows.contains(p.y)) byRow.push_back({p.y, p.x});
        }
    }

    void sort() {
        for (auto* entries : {&byColumn, &byRow, &pins}) {
            std::ranges::sort(*entries);
            entries->erase(std::unique(entries->begin(), entries->end()), entries->end());
        }
    }

    // The distinct points lying strictly inside the segment a-b, in order from a to b.
    std::vector<IntPoint> inside(IntPoint a, IntPoint b) const {
        std::vector<IntPoint> found;
        if (a.x == b.x)
            for (const int y : between(byColumn, a.x, std::min(a.y, b.y), std::max(a.y, b.y)))
                found.push_back({a.x, y});
        else if (a.y == b.y)
            for (const int x : between(byRow, a.y, std::min(a.x, b.x), std::max(a.x, b.x)))
                found.push_back({x, a.y});
        else
            found = slantedInside(a, b);
        std::ranges::sort(found, {}, [&](IntPoint p) { return distanceAlong(a, b, p); });
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

  private:
    using Entry = std::pair<int, int>; // the line, the position along it
    std::vector<Entry> pins;           // every pin as (x, y)
    std::vector<Entry> byColumn;
    std::vector<Entry> byRow;

    // A slanted segment meets the grid only at a + k·(b − a)/g for 0 < k < g, g the greatest
    // common divisor of its lengths (a short diagonal at none): those few points are looked up
    // rather than every pin tested, unless there are more of them than pins.
    std::vector<IntPoint> slantedInside(IntPoint a, IntPoint b) const {
        std::vector<IntPoint> found;
        const std::int64_t dx = std::int64_t(b.x) - a.x, dy = std::int64_t(b.y) - a.y;
        const std::int64_t g = std::gcd(dx, dy);
        if (g - 1 > std::int64_t(pins.size())) {
            for (const auto& [x, y] : pins)
                if (liesInside(a, b, {x, y})) found.push_back({x, y});
            return found;
        }
        for (std::int64_t k = 1; k < g; ++k) {
            const Entry p{int(a.x + k * (dx / g)), int(a.y + k * (dy / g))};
            if (std::ranges::binary_search(pins, p)) found.push_back({p.first, p.second});
        }
        return found;
    }

    static std::vector<int> between(const std::vector<Entry>& sorted, int line, int from, int to) {
        std::vector<int> positions;
        for (auto it = std::ranges::upper_bound(sorted, Entry{line, from});
             it != sorted.end() && it->first == line && it->second < to; ++it)
            positions.push_back(it->second);
        return positions;
    }
};

// The normalisation of one edit. Splitting a wire at a pin adds no point that was not a pin
// already, so one pass over the wires splits everything there is to split.
class WireJoiner {
  public:
    WireJoiner(Circuit& circuit, std::span<Element* const> touched)
        : circuit(circuit), moved(touched.begin(), touched.end()), reached(moved) {}

    void run() {
        removeShortWires();
        reachAlongWires();
        splitWires();
        removeDuplicateWires();
    }

  private:
    Circuit& circuit;
    std::unordered_set<const Element*> moved;   // what the edit put in or moved
    std::unordered_set<const Element*> reached; // those, and the wires a moved wire lies along

    bool isMoved(const Element* e) const { return moved.contains(e); }
    bool isReached(const Element* e) const { return reached.contains(e); }

    void removeShortWires() {
        std::erase_if(circuit.elements, [&](const ElementPtr& e) {
            if (!isWire(e) || firstEnd(*e) != secondEnd(*e) || !isMoved(e.get())) return false;
            moved.erase(e.get());
            reached.erase(e.get());
            return true;
        });
    }

    // A wire dropped along another one shares a stretch with it: both are split alike there, so
    // that the stretch ends up as one wire. Only wires on the lines of the moved ones are looked
    // at closely.
    void reachAlongWires() {
        std::unordered_map<int, std::vector<const Element*>> byColumn, byRow;
        std::vector<const Element*> slanted;
        for (const Element* e : moved) {
            if (e->kind != KindWire) continue;
            if (e->x1 == e->x2)
                byColumn[e->x1].push_back(e);
            else if (e->y1 == e->y2)
                byRow[e->y1].push_back(e);
            else
                slanted.push_back(e);
        }
        if (byColumn.empty() && byRow.empty() && slanted.empty()) return;
        const std::vector<const Element*> none;
        const auto movedOnTheLineOf = [&](const Element& wire) -> const std::vector<const Element*>& {
            if (wire.x1 != wire.x2 && wire.y1 != wire.y2) return slanted;
            const auto& lines = wire.x1 == wire.x2 ? byColumn : byRow;
            const auto found = lines.find(wire.x1 == wire.x2 ? wire.x1 : wire.y1);
            return found == lines.end() ? none : found->second;
        };
        for (const ElementPtr& other : circuit.elements) {
            if (!isWire(other) || isMoved(other.get())) continue;
            for (const Element* wire : movedOnTheLineOf(*other))
                if (overlapAlongALine(firstEnd(*wire), secondEnd(*wire), firstEnd(*other), secondEnd(*other)))
                    reached.insert(other.get());
        }
    }

    void splitWires() {
        // Only reached wires are split at every pin: the index of all pins holds the ones on their lines.
        WireLines reachedLines;
        for (const Element* e : reached)
            if (e->kind == KindWire) reachedLines.add(*e);
        PinIndex allPins, movedPins;
        if (!reachedLines.columns.empty() || !reachedLines.rows.empty() || reachedLines.slanted)
            for (const ElementPtr& e : circuit.elements)
                allPins.add(*e, &reachedLines);
        for (const Element* e : moved)
            movedPins.add(*e);
        allPins.sort();
        movedPins.sort();
        const std::size_t count = circuit.elements.size();
        for (std::size_t i = 0; i < count; ++i) {
            Element& wire = *circuit.elements[i];
            if (wire.kind != KindWire) continue;
            const PinIndex& splitters = isReached(&wire) ? allPins : movedPins;
            const std::vector<IntPoint> cuts = splitters.inside(firstEnd(wire), secondEnd(wire));
            if (!cuts.empty()) split(wire, cuts);
        }
    }

    // The wire keeps its first end and runs to the first cut; the pieces beyond follow it in
    // the list, each with its colour, selection and part in the edit.
    void split(Element& wire, const std::vector<IntPoint>& cuts) {
        const IntPoint end = secondEnd(wire);
        for (std::size_t k = 0; k < cuts.size(); ++k) {
            ElementPtr piece = elementBetween(KindWire, cuts[k], k + 1 < cuts.size() ? cuts[k + 1] : end);
            piece->props = wire.props;
            piece->applyProperties();
            piece->selected = wire.selected;
            if (isMoved(&wire)) moved.insert(piece.get());
            if (isReached(&wire)) reached.insert(piece.get());
            circuit.add(std::move(piece));
        }
        wire.x2 = cuts.front().x;
        wire.y2 = cuts.front().y;
    }

    // Once split alike, wires that shared a stretch have the same two ends: one of them stays,
    // one the edit did not move where there is one. Only ends that a reached wire has can be
    // doubled.
    void removeDuplicateWires() {
        using Ends = std::array<int, 4>;
        const auto endsOf = [](const Element& e) {
            IntPoint a = firstEnd(e), b = secondEnd(e);
            if (std::pair(b.x, b.y) < std::pair(a.x, a.y)) std::swap(a, b);
            return Ends{a.x, a.y, b.x, b.y};
        };
        std::vector<Ends> reachedEnds;
        for (const Element* e : reached)
            if (e->kind == KindWire) reachedEnds.push_back(endsOf(*e));
        std::ranges::sort(reachedEnds);
        std::vector<std::pair<Ends, const Element*>> wires;
        for (const ElementPtr& e : circuit.elements)
            if (isWire(e))
                if (const Ends ends = endsOf(*e); std::ranges::binary_search(reachedEnds, ends))
                    wires.push_back({ends, e.get()});
        // Stable, so that wires with the same ends keep their order in the list.
        std::ranges::stable_sort(wires, {}, &std::pair<Ends, const Element*>::first);
        std::unordered_set<const Element*> doubles;
        std::vector<const Element*> same;
        for (std::size_t i = 0; i < wires.size(); ++i) {
            same.push_back(wires[i].second);
            if (i + 1 < wires.size() && wires[i + 1].first == wires[i].first) continue;
            markDoubles(same, doubles);
            same.clear();
        }
        if (!doubles.empty())
            std::erase_if(circuit.elements, [&](const ElementPtr& e) { return doubles.contains(e.get()); });
    }

    void markDoubles(const std::vector<const Element*>& same,
                     std::unordered_set<const Element*>& doubles) const {
        if (same.size() < 2 || std::ranges::none_of(same, [&](const Element* e) { return isReached(e); }))
            return;
        const auto unmoved = std::ranges::find_if(same, [&](const Element* e) { return !isMoved(e); });
        const Element* kept = unmoved != same.end() ? *unmoved : same.front();
        for (const Element* e : same)
            if (e != kept) doubles.insert(e);
    }
};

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
    Element* placed = &addElement(ws, std::move(e), true);
    normalizeWires(ws.sim, {&placed, 1});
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
    noteChange(ws);
    return added;
}

void normalizeWires(Sim& sim, std::span<Element* const> touched) {
    WireJoiner(sim.circuit, touched).run();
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
