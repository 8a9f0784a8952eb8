#pragma once
// The editor's state: the active tool, the placement orientation, the preview that follows the
// mouse, the gesture in progress with the elements it holds, the undo history and the clipboard.
// Operations on it live in placement, selection, history and clipboard; none of them knows the
// window or the platform.

#include "editor/view.h"
#include "model/catalogue.h"
#include "model/element.h"
#include "model/geometry.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace kestrovale {

class Sim;

// The tool that selects, moves and clicks instead of placing.
constexpr int SelectTool = NoKind;

enum class DragState { Idle, Panning, MovingSelection, DraggingHandle, BoxSelecting, Drawing };

// The end of an unselected wire that follows a moving pin.
struct AttachedEnd {
    Element* wire = nullptr;
    int end = 0; // 0 first end, 1 second end
};

constexpr std::size_t undoDepth = 300;
// So that a very large circuit cannot fill the memory with its history. The newest text is
// always kept, so even such a circuit can undo its last change.
constexpr std::size_t historyByteBudget = std::size_t(256) << 20;

// Circuit texts taken before changes, oldest first.
struct History {
    std::deque<std::string> undoStack;
    std::vector<std::string> redoStack;
    std::size_t bytes = 0; // held by both stacks together
    std::size_t byteBudget = historyByteBudget;
};

struct EditorState {
    int currentTool = SelectTool; // a kind to place, or SelectTool
    int placementRotation = 0;    // quarter turns clockwise for the next placed component
    bool placementMirrored = false;
    ElementPtr previewElement;
    DragState dragState = DragState::Idle;
    IntPoint lastSnappedPoint;

    // Drawing a wire or a two-point component.
    IntPoint drawStart;
    IntPoint drawEnd;
    bool wireFromTerminal = false; // the tool returns to selection afterwards

    // Moving the selection, dragging an end handle, selecting by a box. The element references
    // are forgotten whenever elements are removed or replaced.
    Element* pressedElement = nullptr; // clicked on release unless the selection moved
    IntPoint moveStart;
    IntPoint moveLast;
    bool selectionMoved = false; // the gesture has changed something and taken its snapshot
    // Arrow keys have carried the selection, with its snapshot taken, and it waits to be put down
    // where the key is let go: a held key moves like a drag.
    bool keyMoveInFlight = false;
    std::vector<AttachedEnd> attachedEnds;
    Element* handleElement = nullptr;
    int handleIndex = 0;
    FloatPoint boxStart;
    FloatPoint boxEnd;
    // The ids of a pasted group, sorted, until it is first put down: while it is the selection it
    // floats over the circuit, so moving it drags no wire along, and it joins the circuit where
    // it is dropped.
    std::vector<int> afloat;

    History history;
    std::string clipboardText; // the last copied selection as circuit text
};

// What an edit reaches: the simulator that owns the circuit (and rebuilds after a change), the
// editor, the view for hit tests, the document's modified flag and the count of its changes.
struct Workspace {
    Sim& sim;
    EditorState& editor;
    const View& view;
    float uiScale;
    bool& modified;
    std::uint64_t& edits; // grows with every change; what is laid out from the circuit follows it
};

// Every change of the circuit marks the document as modified and is counted.
inline void noteChange(Workspace& ws) {
    ws.modified = true;
    ++ws.edits;
}

} // namespace kestrovale
