#pragma once
// What the selection tool does with existing elements: selecting by click, Ctrl/Shift+click and
// box, clicking switches and buttons, moving the selection while connected wires stretch and
// stay straight, dragging end handles, rotating, mirroring and deleting the selection.

#include "editor/editor_state.h"

#include <cstdint>

namespace kestrovale {

// A displacement on the grid, in 64 bits: across the whole grid it does not fit an int.
struct GridShift {
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    friend bool operator==(const GridShift&, const GridShift&) = default;
};

// The box around the grid points a group of elements occupies.
class GridExtent {
  public:
    void include(IntPoint p);
    // Both ends of a two-point kind, the origin of a fixed shape: what a move changes.
    void include(const Element& e);
    // The shift nearest to `wanted` that keeps the box within the grid a file can hold.
    GridShift fit(GridShift wanted) const;
    // The top left corner; only for a box that holds a point.
    IntPoint topLeft() const { return {int(left), int(top)}; }

  private:
    std::int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
};

// Moves both ends of a two-point kind, the origin of a fixed shape; the shift must fit.
void translate(Element& e, GridShift d);

void clearSelection(ElementList& elements);
// The selected elements in list order.
std::vector<Element*> selectedElements(const ElementList& elements);
// Whether the selection is a pasted group not yet put down (EditorState::afloat).
bool selectionAfloat(const Workspace& ws);
void selectAll(ElementList& elements);
// The only selected element, or null when none or several are selected.
Element* singleSelectedElement(const ElementList& elements);
// Clears the selection, then selects `element`.
void selectOnly(ElementList& elements, Element& element);

// A press of the left button on the canvas with its modifier keys.
struct CanvasPress {
    float px = 0; // client pixels
    float py = 0;
    bool ctrl = false;
    bool shift = false;
    bool doubleClick = false;
};

// The selection tool's press: an end handle, a terminal that starts a wire, an element to select
// and move, or empty canvas that starts a selection box. Returns the element a double click
// asks to edit, or null.
Element* selectionPress(Workspace& ws, const CanvasPress& press);

// Starts moving the selection from grid point `p`; unselected wire ends on its pins will follow,
// unless the selection is afloat.
void beginMove(Workspace& ws, IntPoint p);
// A move of the mouse to grid point `u` while moving, dragging a handle or drawing a box. False
// when the selection stopped at the edge of the grid short of the mouse.
bool selectionDrag(Workspace& ws, FloatPoint u);
// A drag of the selection or of an end handle, or arrow keys, have moved something and not yet
// put it down: until then the simulator and the label layout know the circuit as it was before.
bool moveInFlight(const EditorState& editor);
// The release that ends moving, dragging a handle or drawing a box.
void selectionRelease(Workspace& ws);
// Esc during a drag: it stops where it is, without straightening or normalising the wires. A
// push button held by the press stays held until the button goes up.
void stopDrag(EditorState& editor);

// The end of a move: wires that it turned slanted keep their direction and get a new
// perpendicular leg to the moved pin, and what moved joins the circuit where it now lies.
void dropSelection(Workspace& ws);

// An arrow key: the selection moves as in a drag, the first step taking the snapshot, until
// endKeyMove puts it down. False when the edge of the grid held the selection back.
bool moveSelectionBy(Workspace& ws, int dx, int dy);
// The arrow key let go, or any other input: what the keys moved joins the circuit as after a
// drag. False when no key move was in flight.
bool endKeyMove(Workspace& ws);
// R (right, clockwise on screen) and Shift+R: turns the placement while a component tool is
// active, else the selection about the centre of its pins. False, with nothing changed, when
// the turned selection would leave the grid.
bool rotateSelection(Workspace& ws, bool left);
// F: mirrors the placement, else swaps the ends of two-pin elements and mirrors fixed shapes.
void mirrorSelection(Workspace& ws);
// Removes the selected elements; the wires that led to them stay.
void deleteSelection(Workspace& ws);

} // namespace kestrovale
