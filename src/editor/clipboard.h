#pragma once
// Copy, cut, paste and duplicate through circuit text. The editor keeps the last copied text in
// memory; mirroring it to the system's clipboard is the caller's business.

#include "editor/editor_state.h"

#include <optional>
#include <string_view>

namespace kestrovale {

// The elements a clipboard text holds; none when the text is not a circuit.
ElementList readClipboardElements(std::string_view text);

// Puts the selection's circuit text into the clipboard; returns how many elements it holds
// (0, with the clipboard unchanged, when nothing is selected).
int copySelection(Workspace& ws);

struct PastePlacement {
    IntPoint offset{2, 2};             // from where the elements were copied
    std::optional<IntPoint> topLeftAt; // instead: where the group's top-left corner lands
};

struct PasteResult {
    int count = 0;               // the elements pasted; none when there was nothing to paste
    bool heldAtGridEdge = false; // the group stopped short of its place at the edge of the grid
};

// Adds the elements as new ones, selected, with fresh ids and designators, without an undo entry
// when there is nothing to paste. The group floats over the circuit, joined to nothing and
// changing nothing there, until it is first put down (EditorState::afloat).
PasteResult paste(Workspace& ws, ElementList elements, const PastePlacement& placement);

// Copies of the selection two units right and down, leaving the clipboard as it was.
PasteResult duplicateSelection(Workspace& ws);

} // namespace kestrovale
