/*
 * Exercises the selection operations through the workspace fixture. It covers box selection ending
 * in selectionRelease, turning about the rounded centre, operations on an empty selection, and
 * rotate and mirror while a placement tool is active. It also checks the single-selection query
 * and deleting in the middle of a move.
 */
#include "editor/selection.h"

#include "editor/workspace_fixture.h"

#include <gtest/gtest.h>

namespace kestrovale {
namespace {

class Selection : public test::WorkspaceTest {
  protected:
    // Sets the state a box drag leaves and releases it, which must apply the box and return the
    // drag to Idle.
    void boxSelect(FloatPoint from, FloatPoint to) {
        editor.dragState = DragState::BoxSelecting;
        editor.boxStart = from;
        editor.boxEnd = to;
        selectionRelease(ws);
    }
};

// The ground's pin is at (0,0). A box selects it when it holds the pin and either side exceeds
// 0.2, so 0.25 by 0.15 selects while 0.15 by 0.15 does not.
TEST_F(Selection, ABoxMustSpanMoreThanAFifthOfAUnitToSelect) {
    const Element& ground = add(KindGround, {0, 0}, {0, 1});
    const struct {
        FloatPoint from, to;
        bool selects;
    } boxes[] = {
        {{-0.05f, -0.05f}, {0.1f, 0.1f}, false},
        {{0.1f, 0.1f}, {0.25f, 0.25f}, false},
        {{-0.05f, -0.05f}, {0.2f, 0.1f}, true},
        {{0.1f, 0.1f}, {-0.1f, -0.15f}, true}, // drawn up and to the left
        {{0.01f, 0.01f}, {0.5f, 0.5f}, false}, // the pin lies outside
    };
    for (const auto& box : boxes) {
        // Cleared each time, so every box is judged on its own.
        clearSelection(sim.circuit.elements);
        boxSelect(box.from, box.to);
        EXPECT_EQ(ground.selected, box.selects) << box.to.x << ", " << box.to.y;
        EXPECT_EQ(editor.dragState, DragState::Idle);
    }
}

TEST_F(Selection, ABoxNeverDeselects) {
    Element& outside = add(KindResistor, {20, 0}, {24, 0});
    outside.selected = true;
    add(KindResistor, {0, 0}, {4, 0});
    boxSelect({-1, -1}, {5, 1});
    EXPECT_TRUE(outside.selected);
    EXPECT_TRUE(sim.circuit.elements[1]->selected);
}

// Relative to the rounded centre, false maps (dx,dy) to (-dy,dx) and true maps it to (dy,-dx). So
// (-2,0) about (2,0) goes to (0,-2), and in the second case (-1,0) about (-2,0) goes to (0,1).
TEST_F(Selection, TurningAboutTheCentreRoundsHalvesAwayFromZero) {
    // Ends (0, 0) and (3, 0): the middle 1.5 rounds to 2.
    Element& r = add(KindResistor, {0, 0}, {3, 0});
    r.selected = true;
    rotateSelection(ws, false);
    EXPECT_EQ((IntPoint{r.x1, r.y1}), (IntPoint{2, -2}));
    EXPECT_EQ((IntPoint{r.x2, r.y2}), (IntPoint{2, 1}));
    // Ends (-3, 0) and (0, 0): the middle -1.5 rounds to -2.
    r.x1 = -3, r.y1 = 0, r.x2 = 0, r.y2 = 0;
    rotateSelection(ws, true);
    EXPECT_EQ((IntPoint{r.x1, r.y1}), (IntPoint{-2, 1}));
    EXPECT_EQ((IntPoint{r.x2, r.y2}), (IntPoint{-2, -2}));
}

TEST_F(Selection, OperationsOnNothingTakeNoSnapshot) {
    add(KindResistor, {0, 0}, {4, 0});
    rotateSelection(ws, false);
    mirrorSelection(ws);
    deleteSelection(ws);
    moveSelectionBy(ws, 1, 0);
    EXPECT_TRUE(editor.history.undoStack.empty());
    EXPECT_FALSE(modified);
    EXPECT_EQ(sim.circuit.elements.size(), 1u);
}

// The turns and the mirror go into the placement settings; the selected resistor and the undo
// stack stay untouched.
TEST_F(Selection, WhileAToolIsActiveRotateAndMirrorTurnThePlacement) {
    Element& r = add(KindResistor, {0, 0}, {4, 0});
    r.selected = true;
    editor.currentTool = KindCapacitor;
    rotateSelection(ws, false);
    rotateSelection(ws, true);
    rotateSelection(ws, true);
    mirrorSelection(ws);
    EXPECT_EQ(editor.placementRotation, 3);
    EXPECT_TRUE(editor.placementMirrored);
    EXPECT_EQ(r.x2, 4);
    EXPECT_TRUE(editor.history.undoStack.empty());
}

TEST_F(Selection, OnlyOneSelectedElementIsTheSingleSelection) {
    Element& a = add(KindResistor, {0, 0}, {4, 0});
    Element& b = add(KindResistor, {0, 2}, {4, 2});
    EXPECT_EQ(singleSelectedElement(sim.circuit.elements), nullptr);
    a.selected = true;
    EXPECT_EQ(singleSelectedElement(sim.circuit.elements), &a);
    b.selected = true;
    EXPECT_EQ(singleSelectedElement(sim.circuit.elements), nullptr);
}

TEST_F(Selection, DeletingDuringADragForgetsWhatTheDragHeld) {
    Element& r = add(KindResistor, {0, 0}, {4, 0});
    add(KindWire, {4, 0}, {8, 0});
    r.selected = true;
    editor.pressedElement = &r;
    editor.handleElement = &r;
    // The wire's end at (4,0) meets the resistor's, so the move holds that one attached end.
    beginMove(ws, {2, 0});
    ASSERT_EQ(editor.attachedEnds.size(), 1u);
    deleteSelection(ws);
    EXPECT_EQ(editor.dragState, DragState::Idle);
    EXPECT_EQ(editor.pressedElement, nullptr);
    EXPECT_EQ(editor.handleElement, nullptr);
    EXPECT_TRUE(editor.attachedEnds.empty());
    // After the delete, this drag and release must do nothing, leaving the wire where it was.
    selectionDrag(ws, {5, 5});
    selectionRelease(ws);
    EXPECT_EQ(wires(), (std::vector<std::pair<IntPoint, IntPoint>>{{{4, 0}, {8, 0}}}));
}

} // namespace
} // namespace kestrovale
