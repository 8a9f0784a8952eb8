#pragma once
// The editor's interaction state: the active tool, the placement orientation, the preview that
// follows the mouse and the drag in progress.

#include "model/catalogue.h"
#include "model/element.h"
#include "model/geometry.h"

namespace kestrovale {

// The tool that selects, moves and clicks instead of placing.
constexpr int SelectTool = NoKind;

enum class DragState { Idle, Panning, MovingSelection, DraggingHandle, BoxSelecting, Drawing };

struct EditorState {
    int currentTool = SelectTool; // a kind to place, or SelectTool
    int placementRotation = 0;
    bool placementMirrored = false;
    ElementPtr previewElement;
    DragState dragState = DragState::Idle;
    IntPoint lastSnappedPoint;
};

// Makes `kind` the tool with a fresh orientation and no preview.
void selectTool(EditorState& editor, int kind);

} // namespace kestrovale
