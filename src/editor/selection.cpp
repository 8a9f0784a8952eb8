#include "editor/selection.h"

#include "editor/history.h"
#include "editor/placement.h"
#include "sim/sim.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace kestrovale {

namespace {

bool anySelected(const ElementList& elements) {
    return std::ranges::any_of(elements, [](const ElementPtr& e) { return e->selected; });
}

bool lessPoint(IntPoint a, IntPoint b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

void setEnd(Element& e, int end, IntPoint p) {
    (end == 0 ? e.x1 : e.x2) = p.x;
    (end == 0 ? e.y1 : e.y2) = p.y;
}

IntPoint getEnd(const Element& e, int end) {
    return end == 0 ? IntPoint{e.x1, e.y1} : IntPoint{e.x2, e.y2};
}

// Moves the selected elements and the wire ends attached to them.
void translateSelection(Workspace& ws, IntPoint d) {
    for (const ElementPtr& e : ws.sim.circuit.elements) {
        if (!e->selected) continue;
        e->x1 += d.x;
        e->y1 += d.y;
        e->x2 += d.x;
        e->y2 += d.y;
    }
    for (const AttachedEnd& a : ws.editor.attachedEnds) {
        const IntPoint p = getEnd(*a.wire, a.end);
        setEnd(*a.wire, a.end, {p.x + d.x, p.y + d.y});
    }
    ws.sim.needsRebuild = true;
}

void dragSelection(Workspace& ws, IntPoint m) {
    EditorState& editor = ws.editor;
    if (m == editor.moveLast) return;
    if (!editor.selectionMoved) {
        markChange(ws);
        editor.selectionMoved = true;
        // A drag is no click: a held push button lets go.
        if (editor.pressedElement) editor.pressedElement->onRelease(ws.sim);
        editor.pressedElement = nullptr;
    }
    translateSelection(ws, {m.x - editor.moveLast.x, m.y - editor.moveLast.y});
    editor.moveLast = m;
}

void dragHandle(Workspace& ws, IntPoint m) {
    EditorState& editor = ws.editor;
    Element& e = *editor.handleElement;
    if (getEnd(e, editor.handleIndex) == m) return;
    if (!editor.selectionMoved) {
        markChange(ws);
        editor.selectionMoved = true;
    }
    setEnd(e, editor.handleIndex, m);
    ws.sim.needsRebuild = true;
}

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
    if (std::abs(b.x - a.x) <= 0.2f && std::abs(b.y - a.y) <= 0.2f) return;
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
    return {int(std::lround(double(minX + maxX) / 2)), int(std::lround(double(minY + maxY) / 2))};
}

IntPoint turn(IntPoint p, IntPoint c, bool left) {
    const int u = p.x - c.x, v = p.y - c.y;
    return left ? IntPoint{c.x + v, c.y - u} : IntPoint{c.x - v, c.y + u};
}

bool placingTurnsThePreview(const EditorState& editor) {
    return editor.currentTool != SelectTool && editor.dragState == DragState::Idle;
}

} // namespace

void clearSelection(ElementList& elements) {
    for (const ElementPtr& e : elements)
        e->selected = false;
}

void selectAll(ElementList& elements) {
    for (const ElementPtr& e : elements)
        e->selected = true;
}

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
    if (const auto handle = handleAt(elements, press.px, press.py, ws.view, ws.uiScale)) {
        editor.dragState = DragState::DraggingHandle;
        editor.handleElement = handle->element;
        editor.handleIndex = handle->end;
        editor.selectionMoved = false;
        return nullptr;
    }
    const bool toggling = press.ctrl || press.shift;
    if (!press.doubleClick && !toggling) {
        if (const auto terminal = connectionPointAt(ws.sim, u, ws.view, ws.uiScale)) {
            startWireFromTerminal(ws, *terminal);
            return nullptr;
        }
    }
    Element* q = elementAt(elements, u, ws.view, ws.uiScale);
    if (!q) {
        if (!toggling) clearSelection(elements);
        editor.dragState = DragState::BoxSelecting;
        editor.boxStart = editor.boxEnd = u;
        return nullptr;
    }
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
    const ElementList& elements = ws.sim.circuit.elements;
    std::vector<IntPoint> pins;
    for (const ElementPtr& e : elements)
        if (e->selected)
            for (int i = 0; i < e->pinCount(); ++i)
                pins.push_back(e->pinPosition(i));
    std::ranges::sort(pins, lessPoint);
    const auto onPin = [&](IntPoint p) { return std::ranges::binary_search(pins, p, lessPoint); };
    for (const ElementPtr& e : elements) {
        if (e->kind != KindWire || e->selected) continue;
        if (onPin({e->x1, e->y1})) editor.attachedEnds.push_back({e.get(), 0});
        if (onPin({e->x2, e->y2})) editor.attachedEnds.push_back({e.get(), 1});
    }
}

void selectionDrag(Workspace& ws, FloatPoint u) {
    switch (ws.editor.dragState) {
    case DragState::MovingSelection:
        dragSelection(ws, snapToGrid(u));
        break;
    case DragState::DraggingHandle:
        dragHandle(ws, snapToGrid(u));
        break;
    case DragState::BoxSelecting:
        ws.editor.boxEnd = u;
        break;
    default:
        break;
    }
}

void selectionRelease(Workspace& ws) {
    EditorState& editor = ws.editor;
    switch (editor.dragState) {
    case DragState::MovingSelection:
        if (!editor.selectionMoved) {
            clickPressedElement(ws);
        } else {
            orthogonalizeAttachedWires(ws);
            normalizeWires(ws.sim);
        }
        break;
    case DragState::DraggingHandle:
        if (editor.selectionMoved) normalizeWires(ws.sim);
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
    editor.pressedElement = nullptr;
    editor.handleElement = nullptr;
    editor.attachedEnds.clear();
    // The right or middle button may be panning meanwhile.
    if (editor.dragState != DragState::Panning) editor.dragState = DragState::Idle;
}

void stopDrag(EditorState& editor) {
    editor.dragState = DragState::Idle;
    editor.handleElement = nullptr;
    editor.attachedEnds.clear();
}

void orthogonalizeAttachedWires(Workspace& ws) {
    EditorState& editor = ws.editor;
    const IntPoint d{editor.moveLast.x - editor.moveStart.x, editor.moveLast.y - editor.moveStart.y};
    // Which ends of each wire moved, in the order the wires were found.
    std::vector<std::pair<Element*, int>> moved;
    for (const AttachedEnd& a : editor.attachedEnds) {
        const auto it = std::ranges::find(moved, a.wire, &std::pair<Element*, int>::first);
        if (it == moved.end())
            moved.emplace_back(a.wire, 1 << a.end);
        else
            it->second |= 1 << a.end;
    }
    for (const auto& [wire, mask] : moved) {
        if (mask == 3) continue; // both ends moved: the wire was only translated
        const int movedEnd = mask == 1 ? 0 : 1;
        const IntPoint f = getEnd(*wire, 1 - movedEnd), m = getEnd(*wire, movedEnd);
        if (f.x == m.x || f.y == m.y) continue;
        const bool wasHorizontal = m.y - d.y == f.y;
        const IntPoint corner = wasHorizontal ? IntPoint{m.x, f.y} : IntPoint{f.x, m.y};
        setEnd(*wire, movedEnd, corner);
        ElementPtr leg = elementBetween(KindWire, corner, m);
        leg->props = wire->props; // the stretched wire's colour
        leg->applyProperties();
        ws.sim.circuit.add(std::move(leg));
    }
    ws.sim.needsRebuild = true;
}

void moveSelectionBy(Workspace& ws, int dx, int dy) {
    EditorState& editor = ws.editor;
    if (!anySelected(ws.sim.circuit.elements)) return;
    markChange(ws);
    beginMove(ws, {0, 0});
    editor.dragState = DragState::Idle;
    translateSelection(ws, {dx, dy});
    editor.moveLast = {dx, dy};
    orthogonalizeAttachedWires(ws);
    editor.attachedEnds.clear();
    normalizeWires(ws.sim);
}

void rotateSelection(Workspace& ws, bool left) {
    EditorState& editor = ws.editor;
    const int quarterTurns = left ? 3 : 1;
    if (placingTurnsThePreview(editor)) {
        editor.placementRotation = (editor.placementRotation + quarterTurns) % 4;
        return;
    }
    ElementList& elements = ws.sim.circuit.elements;
    if (!anySelected(elements)) return;
    markChange(ws);
    const IntPoint c = rotationCentre(elements);
    for (const ElementPtr& e : elements) {
        if (!e->selected) continue;
        setEnd(*e, 0, turn(getEnd(*e, 0), c, left));
        if (e->isTwoPoint())
            setEnd(*e, 1, turn(getEnd(*e, 1), c, left));
        else if (e->kind != KindText)
            e->rotation = (e->rotation + quarterTurns) % 4;
    }
    normalizeWires(ws.sim);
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
    ws.sim.needsRebuild = true;
}

void deleteSelection(Workspace& ws) {
    EditorState& editor = ws.editor;
    ElementList& elements = ws.sim.circuit.elements;
    if (!anySelected(elements)) return;
    markChange(ws);
    stopDrag(editor);
    // A held push button that stays keeps its reference, so the button-up still lets it go.
    if (editor.pressedElement && editor.pressedElement->selected) editor.pressedElement = nullptr;
    std::erase_if(elements, [](const ElementPtr& e) { return e->selected; });
    ws.sim.needsRebuild = true;
}

} // namespace kestrovale
