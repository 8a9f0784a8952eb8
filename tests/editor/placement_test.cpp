/*
 * Checks the editor's placement routines on a bare circuit from the workspace fixture. The
 * parameterised suite lays the untouched wires and pins first, then those an edit put in or moved,
 * and hands only the latter to normalizeWires. It then compares every wire in element order with
 * the expected list, so both the cuts and the order the pieces land in are fixed. The remaining
 * tests cover what a split piece inherits, new ids and designators, where the placement preview
 * stands for each tool and turn, and what a change of tool resets.
 */
#include "editor/placement.h"

#include "editor/workspace_fixture.h"

#include <gtest/gtest.h>

#include <climits>

namespace kestrovale {
namespace {

using Segment = std::pair<IntPoint, IntPoint>;

// What an edit put in or moved (wires and single-pin elements), after what stood there before.
struct NormaliseCase {
    // Serves both as the printed case and, through the name generator, as the test's name, so it
    // must stay a valid identifier.
    const char* name;
    std::vector<Segment> wires; // put in or moved by the edit
    // Each becomes a ground element with both ends on the point.
    std::vector<IntPoint> groundPins;
    // Every wire in the circuit afterwards, in element order. A cut wire keeps its first piece
    // where it stood and the rest are appended: in the tee case the piece (0,3)-(0,6) comes after
    // the wire laid across it.
    std::vector<Segment> expected;
    std::vector<Segment> standingWires = {}; // what the edit did not touch
    std::vector<IntPoint> standingPins = {};
};

// Lets gtest print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const NormaliseCase& c) {
    return out << c.name;
}

// The extreme coordinates, whose differences do not fit in an int.
constexpr int lo = INT_MIN, hi = INT_MAX;

// The wire from (0,0) to (4,2) runs along y = x/2, so (2,1) and (4,2) lie on it while (1,1) and
// (3,1) do not. Pieces run from a wire's first end to its second, whichever way it was drawn.
const NormaliseCase normaliseCases[] = {
    {"ZeroLengthWiresGo", {{{1, 1}, {1, 1}}, {{0, 0}, {2, 0}}}, {}, {{{0, 0}, {2, 0}}}},
    {"AWireEndingOnAnotherMakesATee",
     {{{0, 0}, {0, 6}}, {{5, 3}, {0, 3}}},
     {},
     {{{0, 0}, {0, 3}}, {{5, 3}, {0, 3}}, {{0, 3}, {0, 6}}}},
    {"APinInsideAWireSplitsIt", {{{0, 0}, {6, 0}}}, {{2, 0}}, {{{0, 0}, {2, 0}}, {{2, 0}, {6, 0}}}},
    {"PinsOnTheEndsOrBeyondLeaveItWhole",
     {{{0, 0}, {6, 0}}},
     {{0, 0}, {6, 0}, {7, 0}, {3, 1}},
     {{{0, 0}, {6, 0}}}},
    {"OverlappingWiresBecomeOneWireWhereTheyOverlap",
     {{{0, 0}, {6, 0}}, {{3, 0}, {9, 0}}},
     {},
     {{{0, 0}, {3, 0}}, {{3, 0}, {6, 0}}, {{6, 0}, {9, 0}}}},
    {"AWireLaidOverAnotherTwiceIsOneWire", {{{0, 0}, {0, 4}}, {{0, 4}, {0, 0}}}, {}, {{{0, 0}, {0, 4}}}},
    {"ASlantedWireSplitsOnlyWhereThePinIsOnIt",
     {{{0, 0}, {4, 2}}},
     {{1, 1}, {2, 1}},
     {{{0, 0}, {2, 1}}, {{2, 1}, {4, 2}}}},
    {"ASlantedWireDrawnBackwardsSplitsAtEveryPinOnIt",
     {{{6, 3}, {0, 0}}},
     {{4, 2}, {3, 1}, {2, 1}, {1, 1}},
     {{{6, 3}, {4, 2}}, {{4, 2}, {2, 1}}, {{2, 1}, {0, 0}}}},
    {"StraightWiresAcrossTheWholeGrid",
     {{{lo, 0}, {hi, 0}}, {{0, lo}, {0, hi}}},
     {{0, 0}},
     {{{lo, 0}, {0, 0}}, {{0, lo}, {0, 0}}, {{0, 0}, {hi, 0}}, {{0, 0}, {0, hi}}}},
    // Differences need 33 bits and their products more than 63: a near miss stays a miss.
    {"ASlantedWireAcrossTheWholeGrid",
     {{{lo, lo}, {hi, hi}}},
     {{hi - 1, hi - 2}, {hi - 1, hi - 1}},
     {{{lo, lo}, {hi - 1, hi - 1}}, {{hi - 1, hi - 1}, {hi, hi}}}},
    {"WhatTheEditDidNotTouchStaysAsItWas",
     {{{10, 0}, {12, 0}}},
     {},
     {{{0, 0}, {6, 0}}, {{10, 0}, {12, 0}}},
     {{{0, 0}, {6, 0}}},
     {{2, 0}}},
    {"AMovedPinSplitsOnlyWhereItLands",
     {},
     {{4, 0}},
     {{{0, 0}, {4, 0}}, {{4, 0}, {6, 0}}},
     {{{0, 0}, {6, 0}}},
     {{2, 0}}},
    {"AWireMovedAlongAnotherLeavesTheStandingOneWhereTheyOverlap",
     {{{3, 0}, {9, 0}}},
     {},
     {{{0, 0}, {3, 0}}, {{3, 0}, {6, 0}}, {{6, 0}, {9, 0}}},
     {{{0, 0}, {6, 0}}}},
    {"AWireMovedAlongAnotherJoinsThePinsOnIt",
     {{{2, 0}, {8, 0}}},
     {},
     {{{0, 0}, {2, 0}}, {{2, 0}, {5, 0}}, {{5, 0}, {8, 0}}, {{8, 0}, {10, 0}}},
     {{{0, 0}, {10, 0}}},
     {{5, 0}}},
};

class NormaliseWires : public test::WorkspaceTest, public testing::WithParamInterface<NormaliseCase> {};

// Standing elements go in first and are never passed on, so they split nothing themselves, as the
// moved-pin case shows.
TEST_P(NormaliseWires, JoinWhatTouchesAWire) {
    const NormaliseCase& c = GetParam();
    for (const Segment& w : c.standingWires)
        add(KindWire, w.first, w.second);
    for (const IntPoint p : c.standingPins)
        add(KindGround, p, p);
    std::vector<Element*> touched;
    for (const Segment& w : c.wires)
        touched.push_back(&add(KindWire, w.first, w.second));
    for (const IntPoint p : c.groundPins)
        touched.push_back(&add(KindGround, p, p));
    normalizeWires(sim, touched);
    EXPECT_EQ(wires(), c.expected);
    // Expected even when nothing changed, as in the case whose wire stays whole.
    EXPECT_TRUE(sim.needsRebuild);
}

INSTANTIATE_TEST_SUITE_P(Cases, NormaliseWires, testing::ValuesIn(normaliseCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Placement : public test::WorkspaceTest {};

// Ids run wire 1, ground 2, so the piece cut off takes 3 and the counter moves to 4; props[0] and
// the selection carry over from the wire.
TEST_F(Placement, ASplitPieceKeepsTheColourAndSelectionWithAFreshId) {
    Element& wire = add(KindWire, {0, 0}, {4, 0});
    wire.props[0].value = 3;
    wire.selected = true;
    Element* ground = &add(KindGround, {1, 0}, {1, 0});
    normalizeWires(sim, {&ground, 1});
    const Element& piece = *sim.circuit.elements.back();
    EXPECT_EQ(piece.kind, KindWire);
    EXPECT_EQ(piece.props[0].value, 3);
    EXPECT_TRUE(piece.selected);
    EXPECT_EQ(piece.id, 3);
    EXPECT_EQ(sim.circuit.nextElementId, 4);
}

// Pins at x = 1 to 99 cut the 100-unit wire into 100 unit pieces in one call, listed left to
// right.
TEST_F(Placement, OneCallSplitsAtEveryPinInside) {
    Element* wire = &add(KindWire, {0, 0}, {100, 0});
    for (int x = 1; x < 100; x += 1)
        add(KindGround, {x, 0}, {x, 0});
    normalizeWires(sim, {&wire, 1});
    ASSERT_EQ(wires().size(), 100u);
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(wires()[std::size_t(x)], (Segment{{x, 0}, {x + 1, 0}}));
}

// The designator counts on from the existing R4 to R5. Adding with selection on deselects the rest
// and marks the workspace modified, and a wire gets no label.
TEST_F(Placement, AddedElementsTakeTheNextIdAndDesignator) {
    add(KindResistor, {0, 0}, {4, 0}).label = "R4";
    Element& second = add(KindCapacitor, {0, 2}, {4, 2});
    second.selected = true;
    Element& added = addElement(ws, createElement(KindResistor), true);
    EXPECT_EQ(added.id, 3);
    EXPECT_EQ(added.label, "R5");
    EXPECT_TRUE(added.selected);
    EXPECT_FALSE(second.selected);
    EXPECT_TRUE(modified);
    EXPECT_EQ(addElement(ws, createElement(KindWire), false).label, "");
}

// From the snapped point (2,3) a two-point element reaches four units along its turn: rotation 1
// ends at (2,7), rotation 2 at (-2,3), and the DC source at rotation 0 at (2,-1).
TEST_F(Placement, ThePreviewStandsWhereThePressWouldPlace) {
    const struct {
        int tool, rotation;
        bool mirrored;
        IntPoint a, b;
    } cases[] = {
        {KindResistor, 1, false, {2, 3}, {2, 7}},
        {KindResistor, 2, false, {2, 3}, {-2, 3}},
        {KindDC, 0, false, {2, 3}, {2, -1}},
        {KindNPN, 3, true, {2, 3}, {0, 0}},
    };
    editor.lastSnappedPoint = {2, 3};
    for (const auto& c : cases) {
        editor.currentTool = c.tool;
        editor.placementRotation = c.rotation;
        editor.placementMirrored = c.mirrored;
        const Element* preview = positionPreview(editor);
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->kind, c.tool);
        EXPECT_EQ((IntPoint{preview->x1, preview->y1}), c.a);
        EXPECT_EQ((IntPoint{preview->x2, preview->y2}), c.b);
        // Two-point elements take the turn into their ends, so their own rotation and mirror stay
        // cleared.
        EXPECT_EQ(preview->isTwoPoint() ? 0 : c.rotation, preview->rotation);
        EXPECT_EQ(preview->isTwoPoint() ? false : c.mirrored, preview->mirrored);
    }
    // While a drag is drawn the preview follows it, and a drag back to the start shows the click.
    editor.currentTool = KindResistor;
    editor.placementRotation = 0;
    editor.dragState = DragState::Drawing;
    editor.drawStart = {0, 0};
    editor.drawEnd = {3, 2};
    EXPECT_EQ(positionPreview(editor)->x2, 3);
    editor.drawEnd = {0, 0};
    // With the end back on the start, the preview falls back to the click's four-unit length along
    // rotation 0.
    EXPECT_EQ(positionPreview(editor)->x2, 4);
    for (int tool : {int(KindWire), SelectTool}) {
        editor.currentTool = tool;
        EXPECT_FALSE(positionPreview(editor));
    }
}

TEST_F(Placement, ChangingTheToolAbandonsADrawingAndThePreview) {
    editor.currentTool = KindResistor;
    editor.placementRotation = 3;
    // Builds a preview first, so the test can see switchTool drop it.
    positionPreview(editor);
    editor.dragState = DragState::Drawing;
    switchTool(editor, KindWire);
    EXPECT_EQ(editor.dragState, DragState::Idle);
    EXPECT_FALSE(editor.previewElement);
    EXPECT_EQ(editor.placementRotation, 3); // W keeps the orientation
    selectTool(editor, KindCapacitor);
    EXPECT_EQ(editor.placementRotation, 0); // a palette choice starts afresh
}

} // namespace
} // namespace kestrovale
