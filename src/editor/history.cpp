#include "editor/history.h"

#include "editor/gestures.h"
#include "editor/selection.h"
#include "io/circuit_text.h"
#include "sim/sim.h"

#include <algorithm>

namespace kestrovale {

namespace {

void push(History& history, auto& stack, std::string text) {
    history.bytes += text.size();
    stack.push_back(std::move(text));
}

std::string pop(History& history, auto& stack) {
    std::string text = std::move(stack.back());
    stack.pop_back();
    history.bytes -= text.size();
    return text;
}

void dropRedo(History& history) {
    for (const std::string& text : history.redoStack)
        history.bytes -= text.size();
    history.redoStack.clear();
}

// The oldest texts go first while the history holds too many or too many bytes.
void trim(History& history) {
    auto& undo = history.undoStack;
    while (undo.size() > undoDepth || (history.bytes > history.byteBudget && undo.size() > 1)) {
        history.bytes -= undo.front().size();
        undo.pop_front();
    }
}

// The circuit as `text` holds it. What the text holds unchanged from `currentText`, the snapshot
// of the circuit as it is, is kept rather than read again, so that only what changed is made
// anew; its state starts afresh all the same, as after a load (a blown fuse is whole again).
void restore(Workspace& ws, std::string_view text, std::string_view currentText) {
    Circuit& circuit = ws.sim.circuit;
    ElementList restored = readCircuitKeeping(text, circuit.elements, currentText);
    clearSelection(restored);
    for (const ElementPtr& e : restored)
        e->resetState();
    long long largestId = 0;
    for (const ElementPtr& e : restored)
        largestId = std::max<long long>(largestId, e->id);
    // Ids never go backwards, so an element made after an undo gets an id never used before.
    circuit.nextElementId = std::max(circuit.nextElementId, largestId + 1);
    circuit.elements = std::move(restored);
    ws.sim.needsRebuild = true;
    forgetGesture(ws.editor);
    noteChange(ws);
}

// The circuit goes onto `to` and the last state of `from` takes its place.
bool travel(Workspace& ws, auto& from, auto& to) {
    History& history = ws.editor.history;
    if (from.empty()) return false;
    std::string current = circuitSnapshot(ws.sim);
    restore(ws, pop(history, from), current);
    push(history, to, std::move(current));
    return true;
}

} // namespace

std::string circuitSnapshot(const Sim& sim) {
    return circuitToText(sim.circuit.elements, sim.dt, false, {});
}

void markChange(Workspace& ws) {
    History& history = ws.editor.history;
    push(history, history.undoStack, circuitSnapshot(ws.sim));
    dropRedo(history);
    trim(history);
    if (!selectionAfloat(ws)) ws.editor.afloat.clear();
    noteChange(ws);
}

bool undo(Workspace& ws) {
    return travel(ws, ws.editor.history.undoStack, ws.editor.history.redoStack);
}

// No limit applies here: the states only move between the stacks.
bool redo(Workspace& ws) {
    return travel(ws, ws.editor.history.redoStack, ws.editor.history.undoStack);
}

void restoreSnapshot(Workspace& ws, std::string_view text) {
    if (!beginsAsCircuit(text)) return;
    restore(ws, text, circuitSnapshot(ws.sim));
}

void clearHistory(History& history) {
    history.undoStack.clear();
    history.redoStack.clear();
    history.bytes = 0;
}

} // namespace kestrovale
