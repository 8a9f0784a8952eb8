#pragma once
// Putting new elements into the circuit: choosing a tool, placing a component by a click or a
// drag, drawing wires with their corner, starting a wire from a terminal, the preview that
// follows the mouse, and the normalisation that joins a terminal dropped on a wire.

#include "editor/editor_state.h"

#include <span>
#include <vector>

namespace kestrovale {

// Makes `kind` the tool with a fresh orientation (a palette choice). A component or a wire being
// drawn is abandoned, and the preview discarded.
void selectTool(EditorState& editor, int kind);
// Makes `kind` the tool keeping the orientation (the W and G keys).
void switchTool(EditorState& editor, int kind);

// The catalogue's single-click offset of a two-point kind, turned `rotation` quarter turns
// clockwise on screen.
IntPoint rotatedDefaultOffset(int kind, int rotation);

// The corner points of a wire drawn from `start` to `end`: straight when they share a row or a
// column, else the horizontal leg first.
std::vector<IntPoint> wirePath(IntPoint start, IntPoint end);

// The press of a component or wire tool at grid point `p`: a fixed-shape component is placed at
// once, a two-point kind or a wire starts drawing.
void placementPress(Workspace& ws, IntPoint p);
// A press with the selection tool on terminal `c` starts a wire there.
void startWireFromTerminal(Workspace& ws, IntPoint c);
// The release that ends drawing: the wire legs or the component are added.
void finishDrawing(Workspace& ws);
// Esc while drawing: nothing is created.
void abandonDrawing(EditorState& editor);

// A new element of `kind` with its parameters at their defaults, from `a` to `b` (a fixed shape
// stands at `a`).
ElementPtr elementBetween(int kind, IntPoint a, IntPoint b = {});

// Gives the element the next id and a designator, optionally makes it the only selected element,
// and appends it to the circuit.
Element& addElement(Workspace& ws, ElementPtr element, bool select);

// Joins what an edit put in or moved (`touched`) to the circuit around it, so that what touches a
// wire is connected to it: touched wires of zero length go; every wire is split at each touched
// pin lying strictly inside it, and a touched wire, or one that a touched wire lies along, at
// every pin strictly inside it; then of wires with the same two ends one stays, an untouched one
// where there is one. So no two wires overlap where the edit reached, and what it did not reach
// stays exactly as it was.
void normalizeWires(Sim& sim, std::span<Element* const> touched);

// The preview of a component tool where the next press would place it, or null for the
// selection and the wire tools. Made afresh when the tool's kind changes.
const Element* positionPreview(EditorState& editor);

} // namespace kestrovale
