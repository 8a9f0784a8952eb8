/*
 * Choosing a tool starts its placement unturned and unmirrored, with no preview left over.
 */
#include "editor/editor_state.h"

namespace kestrovale {

void selectTool(EditorState& editor, int kind) {
    editor.currentTool = kind;
    editor.placementRotation = 0;
    editor.placementMirrored = false;
    editor.previewElement.reset();
}

} // namespace kestrovale
