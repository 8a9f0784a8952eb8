/*
 * Tests the editor's undo history on a workspace fixture. The fixture provides ws, sim, editor and
 * the modified flag, and each edit is preceded by markChange, which records a snapshot of the
 * circuit's text. The tests cover a limit of 300 states, a byte budget that trims the oldest
 * snapshots while always keeping the newest, and dropping redo after a new change. They also check
 * that ids stay above all ever used while designators come back, and that a restore clears
 * selection and any gesture in progress. The last suite checks that undo and redo restore the
 * exact text and rebuild only the elements an edit changed, keeping the others as the same objects
 * with their state reset.
 */
#include "editor/history.h"

#include "editor/clipboard.h"
#include "editor/placement.h"
#include "editor/selection.h"
#include "editor/workspace_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kestrovale {
namespace {

class UndoHistory : public test::WorkspaceTest {
  protected:
    // One edit: a resistor more, after its snapshot.
    Element& placeResistor(int y) {
        // The snapshot is taken before the change, so undo returns to the circuit without this
        // resistor.
        markChange(ws);
        ElementPtr r = createElement(KindResistor);
        // Each resistor sits on its own row y and spans x = 0 to 4, so no two share a line of
        // text.
        r->y1 = r->y2 = y;
        r->x2 = 4;
        return addElement(ws, std::move(r), false);
    }
    std::size_t count() const { return sim.circuit.elements.size(); }
};

TEST_F(UndoHistory, KeepsTheLastThreeHundredStates) {
    for (int i = 0; i < 301; ++i)
        placeResistor(i);
    // 301 changes leave 300 states: the oldest, the empty circuit, has been dropped.
    EXPECT_EQ(editor.history.undoStack.size(), 300u);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(undo(ws));
    EXPECT_EQ(count(), 1u); // as it was after the first change
    EXPECT_FALSE(undo(ws));
    EXPECT_EQ(count(), 1u);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(redo(ws));
    EXPECT_EQ(count(), 301u);
    EXPECT_FALSE(redo(ws));
}

TEST_F(UndoHistory, DropsTheOldestStatesBeyondItsMemoryButAlwaysKeepsTheNewest) {
    // The budget is counted in snapshot bytes; it is small enough that 40 snapshots cannot all
    // fit.
    editor.history.byteBudget = 8000;
    for (int i = 0; i < 40; ++i)
        placeResistor(i);
    const auto& stack = editor.history.undoStack;
    std::size_t held = 0;
    for (const std::string& text : stack)
        held += text.size();
    // `bytes` must equal the sum of the kept texts, or trimming would drift.
    EXPECT_EQ(held, editor.history.bytes);
    EXPECT_LE(held, 8000u);
    EXPECT_GT(stack.size(), 1u);
    EXPECT_LT(stack.size(), 40u);
    // Undo reaches back only as far as was kept, one resistor at a time.
    const std::size_t kept = stack.size();
    for (std::size_t i = 0; i < kept; ++i)
        ASSERT_TRUE(undo(ws));
    // Each undo removes one resistor, so after `kept` undos, 40 - kept remain.
    EXPECT_EQ(count(), 40 - kept);

    // The budget is below any single snapshot, yet the newest state is still kept, so one undo
    // remains possible.
    editor.history.byteBudget = 1;
    placeResistor(100);
    EXPECT_EQ(editor.history.undoStack.size(), 1u);
    EXPECT_TRUE(undo(ws));
}

TEST_F(UndoHistory, ANewChangeAfterAnUndoForgetsWhatCouldBeRedone) {
    placeResistor(0);
    placeResistor(1);
    ASSERT_TRUE(undo(ws));
    placeResistor(2);
    // The undone second resistor is gone for good; the circuit holds the resistors at rows 0 and
    // 2.
    EXPECT_FALSE(redo(ws));
    EXPECT_EQ(count(), 2u);
}

TEST_F(UndoHistory, UndoRestoresIdsAndDesignatorsAndNewIdsStayAboveAllEverUsed) {
    placeResistor(0);
    placeResistor(1);
    Element& third = placeResistor(2);
    EXPECT_EQ(third.id, 3);
    ASSERT_TRUE(undo(ws));
    ASSERT_TRUE(undo(ws));
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(sim.circuit.elements[0]->id, 1);
    EXPECT_EQ(sim.circuit.elements[0]->label, "R1");
    const Element& next = placeResistor(5);
    // The id continues after the three used (4), while the designator number is taken again (R2),
    // since R2 and R3 no longer exist.
    EXPECT_EQ(next.id, 4);
    EXPECT_EQ(next.label, "R2");
}

TEST_F(UndoHistory, ARestoredCircuitHasNothingSelectedAndNoGestureInProgress) {
    Element& r = placeResistor(0);
    r.selected = true;
    placeResistor(1);
    // The gesture state points at r, which the restore replaces; undo must clear it rather than
    // leave pointers to a replaced element.
    editor.dragState = DragState::MovingSelection;
    editor.pressedElement = &r;
    editor.handleElement = &r;
    editor.attachedEnds.push_back({&r, 0});
    modified = false;
    sim.needsRebuild = false;
    ASSERT_TRUE(undo(ws));
    EXPECT_FALSE(sim.circuit.elements[0]->selected);
    EXPECT_EQ(editor.dragState, DragState::Idle);
    EXPECT_EQ(editor.pressedElement, nullptr);
    EXPECT_EQ(editor.handleElement, nullptr);
    EXPECT_TRUE(editor.attachedEnds.empty());
    EXPECT_TRUE(modified);
    EXPECT_TRUE(sim.needsRebuild);
}

TEST_F(UndoHistory, ClearingEmptiesBothStacks) {
    placeResistor(0);
    placeResistor(1);
    ASSERT_TRUE(undo(ws));
    clearHistory(editor.history);
    EXPECT_FALSE(undo(ws));
    EXPECT_FALSE(redo(ws));
    EXPECT_EQ(editor.history.bytes, 0u);
}

// Returns the element at position i in the circuit's order, which the edits below use to pick
// their targets.
Element& nth(Workspace& ws, std::size_t i) {
    return *ws.sim.circuit.elements[i];
}

// Undo and redo make anew only what an edit changed: every other element stays the same object,
// its state afresh as after a load, and the texts before and after come back exactly.
class UndoKeepingElements : public test::WorkspaceTest {
  protected:
    // R1 and R2 in a row joined by a wire, a capacitor hanging from R2's far pin, a ground.
    void SetUp() override {
        // Order fixed: 0 R1, 1 wire, 2 R2, 3 capacitor, 4 ground. The edits below pick elements by
        // these indices.
        add(KindResistor, {0, 0}, {4, 0});
        add(KindWire, {4, 0}, {8, 0});
        add(KindResistor, {8, 0}, {12, 0});
        add(KindCapacitor, {12, 0}, {12, 4});
        add(KindGround, {12, 4});
        for (const ElementPtr& e : sim.circuit.elements)
            if (e->kind != KindWire && e->kind != KindGround) assignDesignator(*e, sim.circuit);
    }
    // Each element by its line in the snapshot: the ones whose line an edit left alone.
    std::map<std::string, const Element*> byLine() const {
        const std::string text = circuitSnapshot(sim);
        std::map<std::string, const Element*> lines;
        // The text is assumed to hold one line per element after the two header lines, in element
        // order; otherwise the pairs go wrong.
        std::size_t start = text.find('\n', text.find("\n") + 1) + 1; // past the header and the time step
        for (const ElementPtr& e : sim.circuit.elements) {
            const std::size_t end = text.find('\n', start);
            lines[text.substr(start, end - start)] = e.get();
            start = end + 1;
        }
        return lines;
    }
    // What `expected` and the circuit now share line for line is the same object.
    void expectKept(const std::map<std::string, const Element*>& expected, const char* edit,
                    const char* step) {
        int shared = 0;
        for (const auto& [line, element] : byLine()) {
            const auto it = expected.find(line);
            if (it == expected.end()) continue;
            ++shared;
            EXPECT_EQ(element, it->second) << edit << ", " << step << ": " << line;
            // Every element was set to 0.25 before the snapshot, so 0 shows that its state was
            // reset as after a load.
            EXPECT_EQ(element->currentValue, 0.0) << edit << ", " << step << ": " << line;
            EXPECT_FALSE(element->selected) << edit << ", " << step;
        }
        // At least one line must be shared, so the check is never vacuous.
        EXPECT_GT(shared, 0) << edit << ", " << step;
    }
};

TEST_F(UndoKeepingElements, UndoAndRedoRestoreTheTextsAndKeepWhatDidNotChange) {
    struct Edit {
        const char* name;
        // Captureless lambdas convert to this function pointer.
        void (*run)(Workspace& ws);
    };
    const Edit edits[] = {
        {"drag R2 down",
         [](Workspace& ws) {
             selectOnly(ws.sim.circuit.elements, nth(ws, 2));
             // A full drag gesture: press at (10, 0), move one unit down, release. This makes a
             // single history entry.
             beginMove(ws, {10, 0});
             selectionDrag(ws, {10, 1});
             selectionRelease(ws);
         }},
        {"arrow key",
         [](Workspace& ws) {
             selectOnly(ws.sim.circuit.elements, nth(ws, 0));
             moveSelectionBy(ws, 0, -1);
         }},
        {"delete the wire",
         [](Workspace& ws) {
             selectOnly(ws.sim.circuit.elements, nth(ws, 1));
             deleteSelection(ws);
         }},
        {"duplicate R1 and C1",
         [](Workspace& ws) {
             clearSelection(ws.sim.circuit.elements);
             nth(ws, 0).selected = nth(ws, 3).selected = true;
             duplicateSelection(ws);
         }},
        {"rotate R2",
         [](Workspace& ws) {
             selectOnly(ws.sim.circuit.elements, nth(ws, 2));
             rotateSelection(ws, false);
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // Marking every element means a kept object shows whether undo or redo reset its state.
        for (const ElementPtr& e : sim.circuit.elements)
            e->currentValue = 0.25;
        const std::string before = circuitSnapshot(sim);
        const auto linesBefore = byLine();
        edit.run(ws);
        const std::string after = circuitSnapshot(sim);
        ASSERT_NE(after, before);
        for (const ElementPtr& e : sim.circuit.elements)
            e->currentValue = 0.25;
        const auto linesAfter = byLine();
        // Redo must leave the next id where the edit did, neither rolled back nor advanced again.
        const long long nextId = sim.circuit.nextElementId;

        ASSERT_TRUE(undo(ws));
        EXPECT_EQ(circuitSnapshot(sim), before);
        // Elements whose line the edit did not change are compared with the objects they were
        // after the edit.
        expectKept(linesAfter, edit.name, "undo");
        ASSERT_TRUE(redo(ws));
        EXPECT_EQ(circuitSnapshot(sim), after);
        expectKept(linesBefore, edit.name, "redo");
        EXPECT_EQ(sim.circuit.nextElementId, nextId);
        // Undoing again makes every edit in the list start from the same original circuit.
        ASSERT_TRUE(undo(ws)); // the next edit starts from the first circuit
        EXPECT_EQ(circuitSnapshot(sim), before);
    }
}

} // namespace
} // namespace kestrovale
