/*
 * Routes canvas mouse events to placement or to the selection tool by the active tool and the drag
 * state, snapping each pointer position to the grid first; a release finishes either a drawing or
 * the selection gesture.
 */
#include "editor/gestures.h"

#include "editor/placement.h"
#include "sim/sim.h"

namespace kestrovale {

Element* editorPress(Workspace& ws, const CanvasPress& press) {
    EditorState& editor = ws.editor;
    editor.lastSnappedPoint = snapToGrid(pixelToGrid(ws.view, press.px, press.py));
    // An arrow-key move in flight is put down before the press starts a new gesture.
    endKeyMove(ws);
    if (editor.currentTool == SelectTool) return selectionPress(ws, press);
    placementPress(ws, editor.lastSnappedPoint);
    return nullptr;
}

bool editorMove(Workspace& ws, float px, float py) {
    EditorState& editor = ws.editor;
    const FloatPoint u = pixelToGrid(ws.view, px, py);
    editor.lastSnappedPoint = snapToGrid(u);
    // Only a drawing takes the snapped point as its end; every other state, idle included, goes to
    // the selection drag with the unsnapped point.
    if (editor.dragState != DragState::Drawing) return selectionDrag(ws, u);
    editor.drawEnd = editor.lastSnappedPoint;
    return true;
}

void editorRelease(Workspace& ws) {
    if (ws.editor.dragState == DragState::Drawing)
        finishDrawing(ws);
    else
        selectionRelease(ws);
}

bool cancelGesture(Workspace& ws) {
    EditorState& editor = ws.editor;
    if (endKeyMove(ws)) return true;
    switch (editor.dragState) {
    case DragState::Idle:
        return false;
    case DragState::Drawing:
        abandonDrawing(editor);
        return true;
    default:
        // What a move carried stays where it stopped, and the simulator takes it in there.
        if (moveInFlight(editor)) ws.sim.needsRebuild = true;
        stopDrag(editor);
        return true;
    }
}

void forgetGesture(EditorState& editor) {
    if (editor.dragState == DragState::Drawing) abandonDrawing(editor);
    stopDrag(editor);
    editor.pressedElement = nullptr;
    editor.keyMoveInFlight = false;
    // The afloat ids name elements of the replaced circuit, so the pasted group is forgotten too.
    editor.afloat.clear();
}

} // namespace kestrovale
