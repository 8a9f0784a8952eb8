#pragma once
// Undo and redo. Before every edit the whole circuit is written as circuit text onto the undo
// stack; undo and redo exchange the circuit with a stored text. The history is bounded by a
// count and by the bytes it holds, the oldest texts going first.

#include "editor/editor_state.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrovale {

// The circuit as a snapshot holds it: every element with its id and designator, no selection,
// view or circuit-level settings.
std::string circuitSnapshot(const Sim& sim);

// Called by every edit before it changes anything; marks the document as modified.
void markChange(Workspace& ws);
// False, with nothing changed, when there is nothing to undo or redo.
bool undo(Workspace& ws);
bool redo(Workspace& ws);
// Replaces the circuit with a snapshot's elements, nothing selected; ids never go backwards.
void restoreSnapshot(Workspace& ws, std::string_view text);
void clearHistory(History& history);

} // namespace kestrovale
