/*
 * Tests where element labels go and whether they are drawn. labelBox gives the rectangle reserved
 * for a label on a given side of an element. Drawing must place the designator and value inside
 * that box and leave them out when zoomed too far out. layoutLabels picks each element's side so
 * labels stay clear of neighbours and wires, and moves a label only when another side is clearly
 * better. PaintLayout reruns that layout only when something it depends on has changed and keeps
 * per-element paint extents.
 */
#include "model/circuit.h"
#include "model/translation.h"
#include "recording_gfx.h"
#include "render/draw_context.h"
#include "render/labels.h"
#include "render/theme.h"
#include "render_testing.h"
#include "sim/sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace kestrovale {
namespace {

// Strict comparison: boxes that only share an edge do not overlap.
bool overlap(const FloatRect& a, const FloatRect& b) {
    return std::min(a.right, b.right) > std::max(a.left, b.left) &&
           std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

class LabelTest : public ::testing::Test {
protected:
    // A fixed language and palette keep texts and their measures the same in every test.
    void SetUp() override {
        currentLanguage = English;
        setPalette(false);
    }
};

TEST_F(LabelTest, BoxWidthCountsCharactersNotBytes) {
    ElementPtr r = elementAt(KindResistor, {0, 0}, {4, 0}, "R1");
    const auto box = labelBox(*r, 0); // "1 kΩ" is four characters, five bytes
    ASSERT_TRUE(box);
    // The value text has four characters, so the width is 4 × 0.56 × 0.62 ≈ 1.39 whatever its byte
    // length; the height is two lines of 0.72.
    EXPECT_NEAR(box->right - box->left, 4 * 0.56f * 0.62f, 1e-4f);
    EXPECT_NEAR(box->bottom - box->top, 2 * 0.72f, 1e-4f);
    EXPECT_NEAR(box->bottom, -0.85f, 1e-4f); // the resistor's gap above its axis
    // A two-pin resistor has boxes only for sides 0 and 1.
    EXPECT_FALSE(labelBox(*r, 2));
    EXPECT_FALSE(labelBox(*r, 3));
}

TEST_F(LabelTest, PartsWithoutLabelsHaveNoBox) {
    for (int kind : {KindWire, KindTimer555, KindText, KindGround, KindRail, KindProbe, KindLogicIn, KindLogicOut})
        EXPECT_FALSE(labelBox(*elementAt(kind, {0, 0}, {4, 0}, "X1"), 0)) << kind;
    // Without a designator and with no value, a diode has nothing to label.
    EXPECT_FALSE(labelBox(*elementAt(KindDiode, {0, 0}, {4, 0}), 0)); // neither a designator nor a value
    EXPECT_TRUE(labelBox(*elementAt(KindDiode, {0, 0}, {4, 0}, "D1"), 0));
}

struct AnchorCase {
    int kind;
    IntPoint a;
    IntPoint b;
    int side;
};

class LabelAnchorTest : public LabelTest, public ::testing::WithParamInterface<AnchorCase> {};

// What the layout reserves is where the texts are drawn.
TEST_P(LabelAnchorTest, DrawnTextsStartInsideTheirBox) {
    const AnchorCase c = GetParam();
    ElementPtr e = elementAt(c.kind, c.a, c.b, "X12");
    e->labelSide = c.side;
    const auto box = labelBox(*e, c.side);
    ASSERT_TRUE(box);
    RecordingGfx gfx;
    // At 100 pixels per unit with a zero origin, dividing each drawn position by 100 gives grid
    // units again.
    gfx.scale = 100;
    e->draw(gfx, {.showValues = true});
    int labels = 0;
    for (const Call& text : gfx.callsOf(Op::Text)) {
        // Only the designator and the value text count; other texts of the symbol are ignored.
        if (text.text != "X12" && text.text != e->valueText()) continue;
        ++labels;
        const FloatPoint at{text.points[0].x / 100, text.points[0].y / 100};
        EXPECT_GE(at.x, box->left - 1e-3f) << text.text;
        EXPECT_LE(at.x, box->right + 1e-3f) << text.text;
        EXPECT_GE(at.y, box->top - 1e-3f) << text.text;
        EXPECT_LE(at.y, box->bottom + 1e-3f) << text.text;
    }
    // Both the designator and the value must have been drawn and checked.
    EXPECT_EQ(labels, 2);
}

struct ZoomCase {
    float scale; // pixels per grid unit
    int texts;   // labels still drawn: the value is the larger, so it goes last
};

class LabelZoomTest : public LabelTest, public ::testing::WithParamInterface<ZoomCase> {};

// Zoomed far out, labels too small to read are left out; at ordinary zoom both stay.
TEST_P(LabelZoomTest, LabelsStayWhileTheyCanBeRead) {
    const ZoomCase c = GetParam();
    for (int kind : {KindResistor, KindPot}) {
        ElementPtr e = elementAt(kind, {0, 0}, {4, 0}, "X12");
        RecordingGfx gfx;
        gfx.scale = c.scale;
        e->draw(gfx, {.showValues = true});
        std::vector<std::string> texts = gfx.texts();
        std::erase_if(texts, [&](const std::string& t) { return t != "X12" && t != e->valueText(); });
        EXPECT_EQ(int(texts.size()), c.texts) << kind << " at " << c.scale;
    }
}

// Both labels stay at 22 and 9, one remains at 8.2 and none at 8, so the readability cutoff falls
// between 8 and 8.2.
INSTANTIATE_TEST_SUITE_P(Scales, LabelZoomTest,
                         ::testing::Values(ZoomCase{22, 2}, ZoomCase{9, 2}, ZoomCase{8.2f, 1}, ZoomCase{8, 0},
                                           ZoomCase{2, 0}));

std::vector<AnchorCase> anchorCases() {
    std::vector<AnchorCase> cases;
    for (int side : {0, 1}) {
        // Two-pin kinds are tried lying, standing with reversed ends and slanted, on sides 0 and
        // 1.
        cases.push_back({KindResistor, {0, 0}, {4, 0}, side});
        cases.push_back({KindResistor, {0, 4}, {0, 0}, side});
        cases.push_back({KindCapacitor, {3, 3}, {3, 7}, side});
        cases.push_back({KindVoltmeter, {0, 0}, {4, 0}, side});
        cases.push_back({KindZener, {2, 2}, {6, 3}, side});
    }
    for (int side : {0, 1, 2, 3}) {
        // Kinds placed from one point are tried on all four sides.
        cases.push_back({KindPot, {1, 1}, {}, side});
        cases.push_back({KindNPN, {1, 1}, {}, side});
        cases.push_back({KindNMOS, {1, 1}, {}, side});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sides, LabelAnchorTest, ::testing::ValuesIn(anchorCases()));

struct PairCase {
    IntPoint a1, b1, a2, b2;
};

class NeighbourLabelTest : public LabelTest, public ::testing::WithParamInterface<PairCase> {};

// Each label must clear the other label and the other resistor's body, not only its own
// neighbour's text.
TEST_P(NeighbourLabelTest, NeighboursOneUnitApartKeepTheirLabelsApart) {
    const PairCase c = GetParam();
    ElementList elements;
    elements.push_back(elementAt(KindResistor, c.a1, c.b1, "R1"));
    elements.push_back(elementAt(KindResistor, c.a2, c.b2, "R2"));
    layoutLabels(elements, true);
    const FloatRect first = *labelBox(*elements[0], elements[0]->labelSide);
    const FloatRect second = *labelBox(*elements[1], elements[1]->labelSide);
    EXPECT_FALSE(overlap(first, second));
    EXPECT_FALSE(overlap(first, elements[1]->bounds()));
    EXPECT_FALSE(overlap(second, elements[0]->bounds()));
}

// Parallel resistors one unit apart, first lying, then standing.
INSTANTIATE_TEST_SUITE_P(Layouts, NeighbourLabelTest,
                         ::testing::Values(PairCase{{0, 0}, {4, 0}, {0, 1}, {4, 1}},
                                           PairCase{{0, 0}, {0, 4}, {1, 0}, {1, 4}}));

TEST_F(LabelTest, WireThroughTheLabelPushesItToTheOtherSide) {
    ElementList elements;
    elements.push_back(elementAt(KindResistor, {0, 0}, {4, 0}, "R1"));
    // Side 0's box reaches from −0.85 up to −0.85 − 1.44 = −2.29, so a wire at y = −2 runs through
    // it and side 1 must win.
    elements.push_back(elementAt(KindWire, {-2, -2}, {6, -2}));
    layoutLabels(elements, true);
    EXPECT_EQ(elements[0]->labelSide, 1);
}

TEST_F(LabelTest, SideStaysUntilAnotherIsClearlyBetter) {
    ElementList elements;
    elements.push_back(elementAt(KindResistor, {0, 0}, {4, 0}, "R1"));
    // With nothing in the way, the small preference for side 0 alone must not move the label.
    elements[0]->labelSide = 1; // only the 0.01 side preference favours side 0
    layoutLabels(elements, true);
    EXPECT_EQ(elements[0]->labelSide, 1);
    // A wire at y = 2 now crosses side 1, so side 0 becomes clearly better and the label moves.
    elements.push_back(elementAt(KindWire, {-2, 2}, {6, 2}));
    layoutLabels(elements, true);
    EXPECT_EQ(elements[0]->labelSide, 0);
}

TEST_F(LabelTest, HiddenValuesLeaveTheSidesAlone) {
    ElementList elements;
    elements.push_back(elementAt(KindResistor, {0, 0}, {4, 0}, "R1"));
    elements.push_back(elementAt(KindWire, {-2, -2}, {6, -2}));
    // With values hidden, the wire through side 0 does not move the label.
    layoutLabels(elements, false);
    EXPECT_EQ(elements[0]->labelSide, 0);
}

// Two billion units of wire through the label: its length inside the box is counted, not walked.
TEST_F(LabelTest, AWireAcrossTheWholeGridPushesTheLabelAway) {
    ElementList elements;
    elements.push_back(elementAt(KindResistor, {0, 0}, {4, 0}, "R1"));
    elements.push_back(elementAt(KindWire, {-1000000000, -2}, {1000000000, -2}));
    // This wire ends at y = −1, inside side 0's box (−2.29 to −0.85).
    elements.push_back(elementAt(KindWire, {2, -2000000000}, {2, -1})); // ends in the label from far above
    layoutLabels(elements, true);
    EXPECT_EQ(elements[0]->labelSide, 1);
}

// A crowded sheet: every resistor of a 60 × 60 block chooses as if it compared itself with all others.
TEST_F(LabelTest, ManyNeighboursEachKeepTheirLabelsClear) {
    ElementList elements;
    for (int row = 0; row < 60; ++row)
        for (int column = 0; column < 60; ++column)
            elements.push_back(elementAt(KindResistor, {column * 8, row * 5}, {column * 8 + 4, row * 5},
                                         "R" + std::to_string(row * 60 + column)));
    layoutLabels(elements, true);
    // Each label is checked against the next element in the list: its neighbour in the row, or the
    // first element of the next row.
    for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
        const FloatRect mine = *labelBox(*elements[i], elements[i]->labelSide);
        EXPECT_FALSE(overlap(mine, elements[i + 1]->bounds())) << i;
    }
}

class PaintLayoutTest : public LabelTest {
protected:
    ElementList elements;
    PaintLayout layout;

    void SetUp() override {
        LabelTest::SetUp();
        elements.push_back(elementAt(KindResistor, {0, 0}, {4, 0}, "R1"));
        elements.push_back(elementAt(KindVoltmeter, {0, 4}, {4, 4}, "V1"));
        elements.push_back(elementAt(KindWire, {-2, -2}, {6, -2}));
        // The first update always lays out, and later tests expect side 1 because of the wire at y
        // = −2.
        ASSERT_TRUE(layout.update(elements, {.showValues = true}));
    }
};

TEST_F(PaintLayoutTest, LaysOutOnlyWhenSomethingItDependsOnChanged) {
    PaintLayout::Inputs inputs{.showValues = true};
    // Calling again with nothing changed must not lay out again.
    EXPECT_FALSE(layout.update(elements, inputs)); // an idle repaint, or a zoom
    EXPECT_EQ(elements[0]->labelSide, 1);
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        // Places, parameters, designators and the elements themselves change through edits,
        // which are counted.
        {"move", [&] { elements[2]->y1 = elements[2]->y2 = 8, ++inputs.circuitEdits; }},
        {"parameter", [&] { elements[0]->props[0].value = 4700, ++inputs.circuitEdits; }},
        {"designator", [&] { elements[0]->label = "R22", ++inputs.circuitEdits; }},
        // A reading changes as the circuit runs, without an edit.
        {"reading", [&] { static_cast<Meter&>(*elements[1]).instant = 12.5; }},
        {"language", [] { currentLanguage = Slovak; }},
        {"added",
         [&] {
             elements.push_back(elementAt(KindAmmeter, {0, 8}, {4, 8}, "A1"));
             ++inputs.circuitEdits;
         }},
        {"reading of the added meter", [&] { static_cast<Meter&>(*elements.back()).instant = 0.25; }},
    };
    // Each change must trigger exactly one new layout: true on the first update after it, false on
    // the next.
    for (const auto& c : changes) {
        c.change();
        EXPECT_TRUE(layout.update(elements, inputs)) << c.what;
        EXPECT_FALSE(layout.update(elements, inputs)) << c.what;
    }
    // Switching values off is a change to the inputs themselves and must also trigger a layout.
    inputs.showValues = false;
    EXPECT_TRUE(layout.update(elements, inputs));
}

TEST_F(PaintLayoutTest, ExtentsHoldEverythingAnElementPaints) {
    const std::vector<FloatRect>& extents = layout.paintExtents();
    // There is one extent for each element, in list order.
    ASSERT_EQ(extents.size(), elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        RecordingGfx gfx;
        gfx.scale = 1;
        DrawContext context;
        context.showValues = true;
        elements[i]->draw(gfx, context);
        // Each point of each backend call made while drawing the element at scale 1 must lie
        // inside that element's extent.
        for (const Call& call : gfx.calls)
            for (const FloatPoint& p : call.points) {
                EXPECT_GE(p.x, extents[i].left) << i;
                EXPECT_LE(p.x, extents[i].right) << i;
                EXPECT_GE(p.y, extents[i].top) << i;
                EXPECT_LE(p.y, extents[i].bottom) << i;
            }
    }
}

} // namespace
} // namespace kestrovale
