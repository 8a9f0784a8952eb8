#include "editor/history.h"

#include "editor/placement.h"
#include "editor/workspace_fixture.h"

#include <gtest/gtest.h>

namespace kestrovale {
namespace {

class UndoHistory : public test::WorkspaceTest {
  protected:
    // One edit: a resistor more, after its snapshot.
    Element& placeResistor(int y) {
        markChange(ws);
        ElementPtr r = createElement(KindResistor);
        r->y1 = r->y2 = y;
        r->x2 = 4;
        return addElement(ws, std::move(r), false);
    }
    std::size_t count() const { return sim.circuit.elements.size(); }
};

TEST_F(UndoHistory, KeepsTheLastThreeHundredStates) {
    for (int i = 0; i < 301; ++i)
        placeResistor(i);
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
    editor.history.byteBudget = 8000;
    for (int i = 0; i < 40; ++i)
        placeResistor(i);
    const auto& stack = editor.history.undoStack;
    std::size_t held = 0;
    for (const std::string& text : stack)
        held += text.size();
    EXPECT_EQ(held, editor.history.bytes);
    EXPECT_LE(held, 8000u);
    EXPECT_GT(stack.size(), 1u);
    EXPECT_LT(stack.size(), 40u);
    // Undo reaches back only as far as was kept, one resistor at a time.
    const std::size_t kept = stack.size();
    for (std::size_t i = 0; i < kept; ++i)
        ASSERT_TRUE(undo(ws));
    EXPECT_EQ(count(), 40 - kept);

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
    EXPECT_EQ(next.id, 4);
    EXPECT_EQ(next.label, "R2");
}

TEST_F(UndoHistory, ARestoredCircuitHasNothingSelectedAndNoGestureInProgress) {
    Element& r = placeResistor(0);
    r.selected = true;
    placeResistor(1);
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

} // namespace
} // namespace kestrovale
