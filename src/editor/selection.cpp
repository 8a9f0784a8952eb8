/*
 * Carries out the selection tool's gestures on the circuit's elements, with all gesture state kept
 * in EditorState: dragState, moveStart and moveLast, selectionMoved, attachedEnds, pressedElement,
 * handleElement and afloat. selectionPress decides between an end handle, a terminal, an element
 * and a selection box. beginMove records the unselected wire ends lying on selected pins. Each
 * drag step then moves the selection and those ends by a shift clamped to the grid. On release,
 * dropSelection straightens the stretched wires and normalises what moved. Arrow keys take the
 * same path through moveSelectionBy and endKeyMove. Rotation and mirroring act on the placement
 * preview while a non-selection tool is idle, and on the selection otherwise.
 */
#include "editor/selection.h"

#include "editor/history.h"
#include "editor/placement.h"
#include "sim/sim.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

namespace kestrovale {

namespace {

bool anySelected(const ElementList& elements) {
    return std::ranges::any_of(elements, [](const ElementPtr& e) { return e->selected; });
}

// Orders by x, then y. beginMove sorts and binary-searches the pins with this same comparator,
// which the search needs.
bool lessPoint(IntPoint a, IntPoint b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

// End 0 is (x1, y1); any other value writes (x2, y2).
void setEnd(Element& e, int end, IntPoint p) {
    (end == 0 ? e.x1 : e.x2) = p.x;
    (end == 0 ? e.y1 : e.y2) = p.y;
}

IntPoint getEnd(const Element& e, int end) {
    return end == 0 ? IntPoint{e.x1, e.y1} : IntPoint{e.x2, e.y2};
}

// The sum is narrowed to int, so `d` must keep `p` on the grid; callers pass shifts that
// GridExtent::fit bounded.
IntPoint shifted(IntPoint p, GridShift d) {
    return {int(p.x + d.dx), int(p.y + d.dy)};
}

// Where a move may take the selection: its elements and the wire ends attached to them.
GridExtent selectionExtent(const std::vector<Element*>& selected, const EditorState& editor) {
    GridExtent extent;
    for (const Element* e : selected)
        extent.include(*e);
    // Attached wire ends move with the selection, so they limit the shift as much as the elements
    // do.
    for (const AttachedEnd& a : editor.attachedEnds)
        extent.include(getEnd(*a.wire, a.end));
    return extent;
}

// Moves the selected elements and the wire ends attached to them as far towards `wanted` as the
// grid allows; returns how far that was.
GridShift translateSelection(Workspace& ws, GridShift wanted) {
    const std::vector<Element*> selected = selectedElements(ws.sim.circuit.elements);
    // If the right edge of the selection is at INT_MAX - 2 and 5 units are wanted to the right,
    // d.dx is 2.
    const GridShift d = selectionExtent(selected, ws.editor).fit(wanted);
    // Nothing can move, so nothing is written.
    if (d == GridShift{}) return d;
    for (Element* e : selected)
        translate(*e, d);
    for (const AttachedEnd& a : ws.editor.attachedEnds)
        setEnd(*a.wire, a.end, shifted(getEnd(*a.wire, a.end), d));
    // The simulator is rebuilt once, where the move ends (dropSelection, cancelGesture): at
    // every step of a drag it would cost a large circuit its frame.
    return d;
}

bool dragSelection(Workspace& ws, IntPoint m) {
    EditorState& editor = ws.editor;
    // No movement was asked for, so the edge did not hold anything back.
    if (m == editor.moveLast) return true;
    // Computed in 64 bits: the difference of two ints can exceed the int range.
    const GridShift wanted{std::int64_t(m.x) - editor.moveLast.x, std::int64_t(m.y) - editor.moveLast.y};
    // The first real step takes the snapshot once, before anything changes.
    if (!editor.selectionMoved) {
        markChange(ws);
        editor.selectionMoved = true;
        // A drag is no click: a held push button lets go.
        if (editor.pressedElement) editor.pressedElement->onRelease(ws.sim);
        editor.pressedElement = nullptr;
    }
    const GridShift d = translateSelection(ws, wanted);
    // moveLast advances only by the shift actually applied. When the edge held the selection back,
    // the shortfall stays part of later wanted shifts.
    editor.moveLast = shifted(editor.moveLast, d);
    return d == wanted;
}

void dragHandle(Workspace& ws, IntPoint m) {
    EditorState& editor = ws.editor;
    Element& e = *editor.handleElement;
    // An unchanged end leaves selectionMoved false, so a release without motion normalises
    // nothing.
    if (getEnd(e, editor.handleIndex) == m) return;
    if (!editor.selectionMoved) {
        markChange(ws);
        editor.selectionMoved = true;
    }
    // As with a moved selection, the simulator takes the new end in where the handle is dropped.
    setEnd(e, editor.handleIndex, m);
}

// A push button got onClick at the press, so only its release is due here. Other clickable
// elements are clicked only by a release that did not move.
void clickPressedElement(Workspace& ws) {
    Element* pressed = ws.editor.pressedElement;
    if (!pressed) return;
    if (pressed->kind == KindPushButton)
        pressed->onRelease(ws.sim);
    else
        pressed->onClick(ws.sim);
}

bool inBox(FloatPoint p, FloatRect box) {
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
}

// Adds to the selection what the box holds: an element whose centre lies in it, or failing that
// one of its pins. A box smaller than 0.2 units both ways selects nothing.
void selectInBox(ElementList& elements, FloatPoint a, FloatPoint b) {
    // Only a box small in both directions is ignored: a 0.1 by 0.5 box still selects.
    if (std::abs(b.x - a.x) <= 0.2f && std::abs(b.y - a.y) <= 0.2f) return;
    // Corners are ordered, so a box drawn in any direction works.
    const FloatRect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    for (const ElementPtr& e : elements) {
        const FloatRect r = e->bounds();
        bool hit = inBox({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, box);
        for (int i = 0; i < e->pinCount() && !hit; ++i) {
            const IntPoint pin = e->pinPosition(i);
            hit = inBox({float(pin.x), float(pin.y)}, box);
        }
        if (hit) e->selected = true;
    }
}

// The centre that the selection turns about: the middle of its ends and pins, halves rounded
// away from zero.
IntPoint rotationCentre(const ElementList& elements) {
    // The sums of these int-valued bounds fit a long long, so the midpoint below cannot overflow.
    long long minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN, maxY = LLONG_MIN;
    const auto extend = [&](IntPoint p) {
        minX = std::min<long long>(minX, p.x);
        minY = std::min<long long>(minY, p.y);
        maxX = std::max<long long>(maxX, p.x);
        maxY = std::max<long long>(maxY, p.y);
    };
    for (const ElementPtr& e : elements) {
        if (!e->selected) continue;
        extend({e->x1, e->y1});
        if (e->isTwoPoint()) extend({e->x2, e->y2});
        for (int i = 0; i < e->pinCount(); ++i)
            extend(e->pinPosition(i));
    }
    // For x from 0 to 3 the middle 1.5 becomes 2; for -3 to 0, -1.5 becomes -2.
    return {int(std::lround(double(minX + maxX) / 2)), int(std::lround(double(minY + maxY) / 2))};
}

// The point turned a quarter about c, or nothing when it would leave the grid.
std::optional<IntPoint> turn(IntPoint p, IntPoint c, bool left) {
    // With p = (3,1), c = (1,1) and left false: u = 2, v = 0, giving (1,3). With y growing
    // downward, that turn is clockwise on screen.
    const std::int64_t u = std::int64_t(p.x) - c.x, v = std::int64_t(p.y) - c.y;
    const std::int64_t x = left ? c.x + v : c.x - v, y = left ? c.y - u : c.y + u;
    // The 64-bit results are checked before narrowing, so a turn near the edge fails instead of
    // wrapping.
    if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX) return std::nullopt;
    return IntPoint{int(x), int(y)};
}

// The new ends of every selected element turned about c, in the order of `selected`; nothing
// when one of them would leave the grid.
std::optional<std::vector<std::pair<IntPoint, IntPoint>>> turnedEnds(const std::vector<Element*>& selected,
                                                                     IntPoint c, bool left) {
    std::vector<std::pair<IntPoint, IntPoint>> ends;
    for (const Element* e : selected) {
        const std::optional<IntPoint> first = turn(getEnd(*e, 0), c, left);
        // A fixed shape turns about its origin only; its second end pair is carried over
        // unchanged.
        const std::optional<IntPoint> second = e->isTwoPoint() ? turn(getEnd(*e, 1), c, left) : getEnd(*e, 1);
        // One point off the grid aborts the whole turn before any element is changed.
        if (!first || !second) return std::nullopt;
        ends.emplace_back(*first, *second);
    }
    return ends;
}

// True for any tool other than selection while no drag or drawing is under way.
bool placingTurnsThePreview(const EditorState& editor) {
    return editor.currentTool != SelectTool && editor.dragState == DragState::Idle;
}

} // namespace

void GridExtent::include(IntPoint p) {
    left = std::min<std::int64_t>(left, p.x);
    top = std::min<std::int64_t>(top, p.y);
    right = std::max<std::int64_t>(right, p.x);
    bottom = std::max<std::int64_t>(bottom, p.y);
}

void GridExtent::include(const Element& e) {
    include(getEnd(e, 0));
    if (e.isTwoPoint()) include(getEnd(e, 1));
}

GridShift GridExtent::fit(GridShift wanted) const {
    // Only a box that has included nothing has left > right, because of the initial extremes.
    if (left > right) return wanted; // nothing to keep on the grid
    // The bounds keep left + dx >= INT_MIN and right + dx <= INT_MAX. With left = -5, right = 10
    // and wanted dx = INT_MAX, dx becomes INT_MAX - 10.
    return {std::clamp<std::int64_t>(wanted.dx, INT_MIN - left, INT_MAX - right),
            std::clamp<std::int64_t>(wanted.dy, INT_MIN - top, INT_MAX - bottom)};
}

void translate(Element& e, GridShift d) {
    setEnd(e, 0, shifted(getEnd(e, 0), d));
    if (e.isTwoPoint()) setEnd(e, 1, shifted(getEnd(e, 1), d));
}

void clearSelection(ElementList& elements) {
    for (const ElementPtr& e : elements)
        e->selected = false;
}

std::vector<Element*> selectedElements(const ElementList& elements) {
    std::vector<Element*> selected;
    for (const ElementPtr& e : elements)
        if (e->selected) selected.push_back(e.get());
    return selected;
}

// True only when the selected ids are exactly the afloat ids: each one is found in afloat, which
// must be sorted for binary_search, and the counts agree.
bool selectionAfloat(const Workspace& ws) {
    const std::vector<int>& afloat = ws.editor.afloat;
    if (afloat.empty()) return false;
    std::size_t count = 0;
    for (const ElementPtr& e : ws.sim.circuit.elements) {
        if (!e->selected) continue;
        if (!std::ranges::binary_search(afloat, e->id)) return false;
        ++count;
    }
    return count == afloat.size();
}

void selectAll(ElementList& elements) {
    for (const ElementPtr& e : elements)
        e->selected = true;
}

// A second selected element makes the answer null at once.
Element* singleSelectedElement(const ElementList& elements) {
    Element* found = nullptr;
    for (const ElementPtr& e : elements) {
        if (!e->selected) continue;
        if (found) return nullptr;
        found = e.get();
    }
    return found;
}

void selectOnly(ElementList& elements, Element& element) {
    clearSelection(elements);
    element.selected = true;
}

Element* selectionPress(Workspace& ws, const CanvasPress& press) {
    EditorState& editor = ws.editor;
    ElementList& elements = ws.sim.circuit.elements;
    const FloatPoint u = pixelToGrid(ws.view, press.px, press.py);
    // Handles are tested first, in pixels, so a selected two-point element's end can be dragged
    // even where a terminal or another element also lies.
    if (const auto handle = handleAt(elements, press.px, press.py, ws.view, ws.uiScale)) {
        editor.dragState = DragState::DraggingHandle;
        editor.handleElement = handle->element;
        editor.handleIndex = handle->end;
        editor.selectionMoved = false;
        return nullptr;
    }
    const bool toggling = press.ctrl || press.shift;
    // A modified press or a double click never starts a wire, so it can still reach the element
    // under a terminal.
    if (!press.doubleClick && !toggling) {
        if (const auto terminal = connectionPointAt(ws.sim, u, ws.view, ws.uiScale)) {
            startWireFromTerminal(ws, *terminal);
            return nullptr;
        }
    }
    Element* q = elementAt(elements, u, ws.view, ws.uiScale);
    if (!q) {
        // With Ctrl or Shift the existing selection stays, and the box only adds to it.
        if (!toggling) clearSelection(elements);
        editor.dragState = DragState::BoxSelecting;
        editor.boxStart = editor.boxEnd = u;
        return nullptr;
    }
    // A double click starts no move; the caller edits the returned element.
    if (press.doubleClick) {
        editor.dragState = DragState::Idle;
        return q;
    }
    if (toggling)
        q->selected = !q->selected;
    else if (!q->selected)
        selectOnly(elements, *q);
    if (q->isClickable()) {
        editor.pressedElement = q;
        // Held down for as long as the mouse button is.
        if (q->kind == KindPushButton) q->onClick(ws.sim);
    }
    // An element just toggled off starts no move.
    if (q->selected)
        beginMove(ws, snapToGrid(u));
    else
        editor.dragState = DragState::Idle;
    return nullptr;
}

void beginMove(Workspace& ws, IntPoint p) {
    EditorState& editor = ws.editor;
    editor.dragState = DragState::MovingSelection;
    editor.moveStart = editor.moveLast = p;
    editor.selectionMoved = false;
    editor.attachedEnds.clear();
    // A pasted group not yet put down has no wires attached; its pins drag nothing along.
    if (selectionAfloat(ws)) return;
    const ElementList& elements = ws.sim.circuit.elements;
    std::vector<IntPoint> pins;
    for (const ElementPtr& e : elements)
        if (e->selected)
            for (int i = 0; i < e->pinCount(); ++i)
                pins.push_back(e->pinPosition(i));
    std::ranges::sort(pins, lessPoint);
    const auto onPin = [&](IntPoint p) { return std::ranges::binary_search(pins, p, lessPoint); };
    for (const ElementPtr& e : elements) {
        // Selected wires move whole, so only unselected wires stretch. A wire with both ends on
        // selected pins gets two entries.
        if (e->kind != KindWire || e->selected) continue;
        if (onPin({e->x1, e->y1})) editor.attachedEnds.push_back({e.get(), 0});
        if (onPin({e->x2, e->y2})) editor.attachedEnds.push_back({e.get(), 1});
    }
}

bool selectionDrag(Workspace& ws, FloatPoint u) {
    switch (ws.editor.dragState) {
    case DragState::MovingSelection:
        return dragSelection(ws, snapToGrid(u));
    case DragState::DraggingHandle:
        dragHandle(ws, snapToGrid(u));
        return true;
    case DragState::BoxSelecting:
        ws.editor.boxEnd = u;
        return true;
    default:
        return true;
    }
}

void selectionRelease(Workspace& ws) {
    EditorState& editor = ws.editor;
    switch (editor.dragState) {
    case DragState::MovingSelection:
        if (!editor.selectionMoved)
            clickPressedElement(ws);
        else
            dropSelection(ws);
        break;
    case DragState::DraggingHandle:
        // The single handle element, passed as a span of one.
        if (editor.selectionMoved) normalizeWires(ws.sim, {&editor.handleElement, 1});
        break;
    case DragState::BoxSelecting:
        selectInBox(ws.sim.circuit.elements, editor.boxStart, editor.boxEnd);
        break;
    default:
        // The drag was stopped or never began, but a push button held by the press lets go.
        if (editor.pressedElement && editor.pressedElement->kind == KindPushButton)
            editor.pressedElement->onRelease(ws.sim);
        break;
    }
    // Cleared in every case, since these pointers are valid only during the gesture.
    editor.pressedElement = nullptr;
    editor.handleElement = nullptr;
    editor.attachedEnds.clear();
    // The right or middle button may be panning meanwhile.
    if (editor.dragState != DragState::Panning) editor.dragState = DragState::Idle;
}

bool moveInFlight(const EditorState& editor) {
    const bool dragging =
        editor.dragState == DragState::MovingSelection || editor.dragState == DragState::DraggingHandle;
    // A key move counts whatever the drag state, since moveSelectionBy leaves dragState Idle.
    return (dragging && editor.selectionMoved) || editor.keyMoveInFlight;
}

void stopDrag(EditorState& editor) {
    editor.dragState = DragState::Idle;
    editor.handleElement = nullptr;
    editor.attachedEnds.clear();
}

void dropSelection(Workspace& ws) {
    EditorState& editor = ws.editor;
    // The vertical part of the whole move, used below to tell how a stretched wire lay before it.
    const std::int64_t dy = std::int64_t(editor.moveLast.y) - editor.moveStart.y;
    std::vector<Element*> moved = selectedElements(ws.sim.circuit.elements);
    // Which ends of each wire moved, in the order the wires were found.
    std::vector<std::pair<Element*, int>> stretched;
    for (const AttachedEnd& a : editor.attachedEnds) {
        const auto it = std::ranges::find(stretched, a.wire, &std::pair<Element*, int>::first);
        if (it == stretched.end())
            stretched.emplace_back(a.wire, 1 << a.end);
        else
            it->second |= 1 << a.end;
    }
    for (const auto& [wire, mask] : stretched) {
        moved.push_back(wire);
        if (mask == 3) continue; // both ends moved: the wire was only translated
        const int movedEnd = mask == 1 ? 0 : 1;
        const IntPoint f = getEnd(*wire, 1 - movedEnd), m = getEnd(*wire, movedEnd);
        // A wire still horizontal or vertical needs no corner.
        if (f.x == m.x || f.y == m.y) continue;
        // The moved end used to be at y = m.y - dy. For example, f = (0,0) with m moved from (4,0)
        // by (1,2) to (5,2): 2 - 2 = 0 = f.y, so it was horizontal. The corner is (5,0), the wire
        // becomes (0,0)-(5,0) and a leg (5,0)-(5,2) is added.
        const bool wasHorizontal = m.y - dy == f.y;
        const IntPoint corner = wasHorizontal ? IntPoint{m.x, f.y} : IntPoint{f.x, m.y};
        setEnd(*wire, movedEnd, corner);
        ElementPtr leg = elementBetween(KindWire, corner, m);
        leg->props = wire->props; // the stretched wire's colour
        leg->applyProperties();
        // The new leg counts as moved, so normalizeWires joins it too.
        moved.push_back(&ws.sim.circuit.add(std::move(leg)));
    }
    editor.attachedEnds.clear();
    // Once put down, the group is part of the circuit, and later moves stretch wires attached to
    // it.
    editor.afloat.clear();
    normalizeWires(ws.sim, moved);
}

bool moveSelectionBy(Workspace& ws, int dx, int dy) {
    EditorState& editor = ws.editor;
    const std::vector<Element*> selected = selectedElements(ws.sim.circuit.elements);
    // With nothing selected, the edge held nothing back.
    if (selected.empty()) return true;
    const bool starting = !editor.keyMoveInFlight;
    if (starting) {
        // beginMove gathers the attached ends. dragState goes back to Idle because keys are no
        // drag. Starting at (0,0) makes moveLast the total key shift, which dropSelection reads as
        // dy.
        beginMove(ws, {0, 0});
        editor.dragState = DragState::Idle;
    }
    const GridShift wanted{dx, dy};
    // The fit is tried before any snapshot, so a first key press blocked by the edge leaves no
    // snapshot and no move in flight.
    if (selectionExtent(selected, editor).fit(wanted) == GridShift{}) {
        // Drops the ends beginMove gathered for a move that never started.
        if (starting) editor.attachedEnds.clear();
        return false;
    }
    if (starting) {
        markChange(ws);
        editor.keyMoveInFlight = true;
    }
    const GridShift d = translateSelection(ws, wanted);
    editor.moveLast = shifted(editor.moveLast, d);
    return d == wanted;
}

bool endKeyMove(Workspace& ws) {
    if (!ws.editor.keyMoveInFlight) return false;
    ws.editor.keyMoveInFlight = false;
    dropSelection(ws);
    return true;
}

bool rotateSelection(Workspace& ws, bool left) {
    EditorState& editor = ws.editor;
    // A left turn is three clockwise quarter turns.
    const int quarterTurns = left ? 3 : 1;
    if (placingTurnsThePreview(editor)) {
        editor.placementRotation = (editor.placementRotation + quarterTurns) % 4;
        return true;
    }
    ElementList& elements = ws.sim.circuit.elements;
    const std::vector<Element*> selected = selectedElements(elements);
    if (selected.empty()) return true;
    const auto ends = turnedEnds(selected, rotationCentre(elements), left);
    if (!ends) return false;
    markChange(ws);
    for (std::size_t i = 0; i < selected.size(); ++i) {
        Element& e = *selected[i];
        setEnd(e, 0, (*ends)[i].first);
        setEnd(e, 1, (*ends)[i].second);
        // Two-point kinds carry their direction in their ends, and text keeps its rotation.
        if (!e.isTwoPoint() && e.kind != KindText) e.rotation = (e.rotation + quarterTurns) % 4;
    }
    // A pasted group turned in the air joins the circuit only where it is put down.
    if (selectionAfloat(ws))
        ws.sim.needsRebuild = true;
    else
        normalizeWires(ws.sim, selected);
    return true;
}

void mirrorSelection(Workspace& ws) {
    EditorState& editor = ws.editor;
    if (placingTurnsThePreview(editor)) {
        editor.placementMirrored = !editor.placementMirrored;
        return;
    }
    ElementList& elements = ws.sim.circuit.elements;
    if (!anySelected(elements)) return;
    markChange(ws);
    for (const ElementPtr& e : elements) {
        if (!e->selected) continue;
        if (e->isTwoPoint()) {
            // Swapping the ends reverses a source's, a diode's or a meter's polarity.
            if (e->pinCount() == 2) {
                std::swap(e->x1, e->x2);
                std::swap(e->y1, e->y2);
            }
        } else if (e->kind != KindText) {
            e->mirrored = !e->mirrored;
        }
    }
    // The simulator is only rebuilt here; unlike a rotation, no wires are normalised.
    ws.sim.needsRebuild = true;
}

void deleteSelection(Workspace& ws) {
    EditorState& editor = ws.editor;
    ElementList& elements = ws.sim.circuit.elements;
    if (!anySelected(elements)) return;
    markChange(ws);
    // stopDrag drops handleElement and attachedEnds, raw pointers that may point at elements
    // erased below.
    stopDrag(editor);
    // A held push button that stays keeps its reference, so the button-up still lets it go.
    if (editor.pressedElement && editor.pressedElement->selected) editor.pressedElement = nullptr;
    // Only the selected elements go; wires ending on their pins stay where they were.
    std::erase_if(elements, [](const ElementPtr& e) { return e->selected; });
    ws.sim.needsRebuild = true;
}

} // namespace kestrovale
