#pragma once
// The canvas editor's mouse handlers: each event goes to placement or to the selection tool by
// the active tool and the gesture in progress.

#include "editor/selection.h"

namespace kestrovale {

// The left button pressed on the canvas (the caller holds the mouse until the release). Returns
// the element a double click asks to edit, or null.
Element* editorPress(Workspace& ws, const CanvasPress& press);
// The mouse at a client pixel: follows the grid point under it and carries a gesture along.
// False when a moved selection stopped at the edge of the grid short of the mouse.
bool editorMove(Workspace& ws, float px, float py);
// The left button released.
void editorRelease(Workspace& ws);
// Esc, or an edit from the keyboard or a menu: a gesture in progress stops where it is, whichever
// it was; a wire started from a terminal puts its tool down; a move by the arrow keys is put
// down. False when none was in progress.
bool cancelGesture(Workspace& ws);
// When the circuit is replaced: any gesture ends and no element is remembered.
void forgetGesture(EditorState& editor);

} // namespace kestrovale
