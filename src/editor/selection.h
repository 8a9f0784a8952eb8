#pragma once
// What the selection tool does with existing elements: selecting by click, Ctrl/Shift+click and
// box, clicking switches and buttons, moving the selection while connected wires stretch and
// stay straight, dragging end handles, rotating, mirroring and deleting the selection.

#include "editor/editor_state.h"

namespace kestrovale {

void clearSelection(ElementList& elements);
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

// Starts moving the selection from grid point `p`; unselected wire ends on its pins will follow.
void beginMove(Workspace& ws, IntPoint p);
// A move of the mouse to grid point `u` while moving, dragging a handle or drawing a box.
void selectionDrag(Workspace& ws, FloatPoint u);
// The release that ends moving, dragging a handle or drawing a box.
void selectionRelease(Workspace& ws);
// Esc during a drag: it stops where it is, without straightening or normalising the wires. A
// push button held by the press stays held until the button goes up.
void stopDrag(EditorState& editor);

// Wires that a move has turned slanted keep their direction and get a new perpendicular leg to
// the moved pin.
void orthogonalizeAttachedWires(Workspace& ws);

// The arrow keys.
void moveSelectionBy(Workspace& ws, int dx, int dy);
// R (right, clockwise on screen) and Shift+R: turns the placement while a component tool is
// active, else the selection about the centre of its pins.
void rotateSelection(Workspace& ws, bool left);
// F: mirrors the placement, else swaps the ends of two-pin elements and mirrors fixed shapes.
void mirrorSelection(Workspace& ws);
// Removes the selected elements; the wires that led to them stay.
void deleteSelection(Workspace& ws);

} // namespace kestrovale
