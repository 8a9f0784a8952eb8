/*
 * Tests for drawing circuits: the order of wires and symbols, skipping what lies out of sight,
 * junction dots and open-pin rings, circuit bounds, PNG export frames and the catalogue sheet.
 * CanvasTest holds a simulator and a recording graphics target. Elements are added by their two
 * end points, and each add marks the simulator for a rebuild before the test calls build or step.
 * Most checks read the recorded drawing calls rather than pixels.
 */
#include "model/si_number.h"
#include "model/translation.h"
#include "recording_gfx.h"
#include "render/canvas.h"
#include "render/catalogue_sheet.h"
#include "render/draw_context.h"
#include "render/labels.h"
#include "render/png_export.h"
#include "render/theme.h"
#include "render_testing.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrovale {
namespace {

// A simulator whose circuit is built from wires and parts placed by their end points.
class CanvasTest : public ::testing::Test {
protected:
    // Owns the circuit; tests add elements to it through add.
    Sim sim;
    // Records every drawing call so tests can inspect colours, points and texts.
    RecordingGfx gfx;

    void SetUp() override {
        currentLanguage = English;
        setPalette(false);
        gfx.scale = 1;
    }

    Element& add(int kind, IntPoint a, IntPoint b) {
        // Junctions come from a build, so adding an element marks the current ones as stale.
        sim.needsRebuild = true;
        return sim.circuit.add(elementAt(kind, a, b));
    }

    // Junction dots and open-pin marks: the circles drawn after every element.
    std::vector<Call> marksAfterDrawing(const DrawContext& context = {}) {
        // Draws each element alone into a separate recorder to count the calls symbols make. The
        // calls from the full draw past that count are the marks. This relies on drawCircuit
        // emitting element calls first, in the same number, and marks last.
        RecordingGfx symbolsOnly;
        symbolsOnly.scale = gfx.scale;
        for (const ElementPtr& e : sim.circuit.elements) {
            symbolsOnly.resetLocal();
            e->draw(symbolsOnly, context);
        }
        gfx.calls.clear();
        drawCircuit(gfx, sim, context);
        return {gfx.calls.begin() + std::ptrdiff_t(symbolsOnly.calls.size()), gfx.calls.end()};
    }
};

TEST_F(CanvasTest, WiresLieUnderEverySymbol) {
    add(KindResistor, {0, 0}, {4, 0});
    add(KindWire, {0, 2}, {4, 2}).props[0].value = 1;
    sim.build();
    drawCircuit(gfx, sim, {});
    ASSERT_FALSE(gfx.calls.empty());
    // The wire is added after the resistor, yet the first recorded call carries the wire's colour,
    // so wires are drawn before symbols whatever order they were added in.
    EXPECT_TRUE(sameColor(gfx.calls[0].color, rgb(0xE53935)));
}

// With the layout of its circuit, the canvas paints only what the window can show.
TEST_F(CanvasTest, ElementsAndJunctionsOutOfSightAreSkipped) {
    add(KindResistor, {0, 0}, {4, 0}).label = "R1";
    add(KindResistor, {1000, 0}, {1004, 0}).label = "R2";
    add(KindWire, {1004, 0}, {1004, 4});
    sim.build();
    DrawContext context;
    context.showValues = true;
    PaintLayout layout;
    layout.update(sim.circuit.elements, {.showValues = true});
    gfx.scale = 10;
    gfx.originX = gfx.originY = 50;
    // With scale 10 and origin 50, pixel 0 maps to grid (0 − 50) / 10 = −5 and pixel 200 maps to
    // grid 15. R2 at grid x 1000 would sit near pixel 10050.
    gfx.surfaceArea = FloatRect{0, 0, 200, 200}; // grid −5 … 15 both ways
    drawCircuit(gfx, sim, context, &layout);
    const std::vector<std::string> texts = gfx.texts();
    EXPECT_NE(std::ranges::find(texts, "R1"), texts.end());
    EXPECT_EQ(std::ranges::find(texts, "R2"), texts.end());
    // No call may reach pixel 400, so nothing from R2 or its wire is drawn, not even in part.
    for (const Call& c : gfx.calls)
        for (const FloatPoint& p : c.points) EXPECT_LT(p.x, 400) << int(c.op);
    // Without the layout nothing is skipped but the junctions out of sight.
    gfx.calls.clear();
    drawCircuit(gfx, sim, context);
    const std::vector<std::string> all = gfx.texts();
    EXPECT_NE(std::ranges::find(all, "R2"), all.end());
}

// The point (2, 0) ends three wires, so it gets a filled dot. The corners (4, 0), (4, 2) and (2,
// 2) each join only two wires, and (0, 0) is held by the ground, so they get no mark.
TEST_F(CanvasTest, ThreeWiresMeetingGetADotAndACornerNone) {
    add(KindWire, {0, 0}, {2, 0});
    add(KindWire, {2, 0}, {4, 0});
    add(KindWire, {2, 0}, {2, 2});
    add(KindWire, {4, 0}, {4, 2});
    add(KindWire, {4, 2}, {2, 2});
    add(KindGround, {0, 0}, {0, 1});
    sim.build();
    const auto marks = marksAfterDrawing();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(marks[0].filled);
    EXPECT_FLOAT_EQ(marks[0].points[0].x, 2);
    EXPECT_FLOAT_EQ(marks[0].points[0].y, 0);
    EXPECT_FLOAT_EQ(marks[0].radius, 0.2f);
}

TEST_F(CanvasTest, LoosePinGetsARingUnlessGroundSitsThere) {
    // The left end is grounded, so only the open right end at (4, 0) gets a hollow ring.
    add(KindResistor, {0, 0}, {4, 0});
    add(KindGround, {0, 0}, {0, 1});
    sim.build();
    const auto marks = marksAfterDrawing();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_FALSE(marks[0].filled);
    EXPECT_FLOAT_EQ(marks[0].points[0].x, 4);
    EXPECT_TRUE(sameColor(marks[0].color, palette().openPinMark));
}

TEST_F(CanvasTest, StaleJunctionsAreNotDrawn) {
    add(KindResistor, {0, 0}, {4, 0});
    sim.build();
    // After this the junctions from the last build are out of date, and nothing is drawn for them.
    sim.needsRebuild = true;
    EXPECT_TRUE(marksAfterDrawing().empty());
}

TEST_F(CanvasTest, JunctionDotTakesTheColourOfItsNode) {
    add(KindRail, {0, 0}, {0, -1});
    add(KindResistor, {0, 0}, {4, 0});
    add(KindResistor, {0, 0}, {-4, 0});
    add(KindGround, {4, 0}, {4, 1});
    add(KindGround, {-4, 0}, {-4, 1});
    // step both builds and solves, so node voltages exist for the colour checks.
    ASSERT_TRUE(sim.step());
    const Junction* dot = nullptr;
    for (const Junction& j : sim.junctions)
        if (j.point == IntPoint{0, 0}) dot = &j;
    ASSERT_NE(dot, nullptr);
    struct ModeCase {
        DrawContext context;
        Color expected;
    };
    // One context for each colouring mode. With voltage colours, the junction is expected to show
    // voltage 5 on a range of 10. By node it takes its node's colour, and in single-colour mode it
    // takes the ink colour.
    const ModeCase modes[] = {
        {{.range = 10, .voltageColours = true}, voltageColor(5, 10)},
        {{.range = 10, .wireColourMode = WiresByNode}, nodeColor(dot->node)},
        {{.range = 10, .wireColourMode = WiresSingleColour}, palette().ink},
    };
    for (const ModeCase& mode : modes) {
        const auto marks = marksAfterDrawing(mode.context);
        ASSERT_FALSE(marks.empty());
        EXPECT_TRUE(sameColor(marks[0].color, mode.expected));
    }
}

TEST_F(CanvasTest, BoundsIncludeLabelsOnlyWhenShown) {
    // An empty circuit gets a fixed frame of ±10 by ±8, not a zero-sized box.
    EXPECT_EQ(circuitBounds(sim.circuit.elements, true), (FloatRect{-10, -8, 10, 8}));
    add(KindResistor, {0, 0}, {4, 0}).label = "R1";
    // Without labels the resistor from (0, 0) to (4, 0) is padded by 0.9 on every side.
    EXPECT_EQ(circuitBounds(sim.circuit.elements, false), (FloatRect{-0.9f, -0.9f, 4.9f, 0.9f}));
    const FloatRect shown = circuitBounds(sim.circuit.elements, true);
    const FloatRect label = *labelBox(*sim.circuit.elements[0], sim.circuit.elements[0]->labelSide);
    EXPECT_FLOAT_EQ(shown.top, std::min(-0.9f, label.top));
    EXPECT_FLOAT_EQ(shown.bottom, std::max(0.9f, label.bottom));
}

struct OutsideTextCase {
    const char* what;
    int kind;
    IntPoint a, b;
    const char* label;
    bool showValues;
};

// Prints only the case name in gtest output, in place of the struct's raw bytes.
void PrintTo(const OutsideTextCase& c, std::ostream* os) { *os << c.what; }

class TextBeyondBoundsTest : public CanvasTest, public ::testing::WithParamInterface<OutsideTextCase> {};

// Every text an element draws lies inside the circuit's bounds, by the estimate of 0.56 × size
// per character that label boxes use.
TEST_P(TextBeyondBoundsTest, BoundsHoldEveryTextDrawn) {
    const OutsideTextCase c = GetParam();
    Element& e = add(c.kind, c.a, c.b);
    e.label = c.label;
    e.pinVoltages = {-4.95};
    const FloatRect bounds = circuitBounds(sim.circuit.elements, c.showValues);
    gfx.scale = 100;
    e.draw(gfx, {.showValues = c.showValues});
    const auto texts = gfx.callsOf(Op::Text);
    ASSERT_FALSE(texts.empty());
    for (const Call& t : texts) {
        const float size = t.style.size / gfx.scale;
        // For example, "Uout" at size 0.5 is estimated at 4 × 0.56 × 0.5 = 1.12 grid units wide.
        const float width = float(codePointCount(t.text)) * 0.56f * size;
        // The low two bits of align hold the horizontal anchor and the bits 4 and 8 hold the
        // vertical one. Each anchor is turned back into a top-left corner.
        const int horizontal = t.style.align & 3, vertical = t.style.align & 12;
        const float leftShift = horizontal == AlignRight ? width : horizontal == AlignHCenter ? width / 2 : 0;
        const float topShift = vertical == AlignBottom ? size : vertical == AlignVCenter ? size / 2 : 0;
        const float left = t.points[0].x / gfx.scale - leftShift, top = t.points[0].y / gfx.scale - topShift;
        // The 1e-3 slack absorbs float rounding at the bounds' edges.
        EXPECT_LE(bounds.left, left + 1e-3f) << t.text;
        EXPECT_GE(bounds.right, left + width - 1e-3f) << t.text;
        EXPECT_LE(bounds.top, top + 1e-3f) << t.text;
        EXPECT_GE(bounds.bottom, top + size - 1e-3f) << t.text;
    }
}

// Each element type is tried in different directions and with values shown or hidden, because
// one-terminal parts and meters place their texts outside the line between their end points.
INSTANTIATE_TEST_SUITE_P(
    OneTerminalAndMeterTexts, TextBeyondBoundsTest,
    ::testing::Values(OutsideTextCase{"probe pointing up", KindProbe, {0, 4}, {0, 2}, "Uout", true},
                      OutsideTextCase{"probe pointing right", KindProbe, {0, 0}, {2, 0}, "Uout", false},
                      OutsideTextCase{"rail pointing down", KindRail, {0, 0}, {0, 1}, "", false},
                      OutsideTextCase{"clock pointing left", KindClock, {4, 0}, {0, 0}, "CLK1", true},
                      OutsideTextCase{"logic output pointing up", KindLogicOut, {0, 4}, {0, 0}, "Q0", false},
                      OutsideTextCase{"voltmeter, no values", KindVoltmeter, {0, 0}, {4, 0}, "V1", false}));

TEST(PngExportTest, FrameAddsTheMarginAtFortyPixelsPerUnit) {
    const ExportFrame frame = exportFrameFor({0, 0, 10, 5});
    // A margin of 1.5 on each side turns 10 × 5 into 13 × 8 units, and at 40 pixels per unit that
    // gives 520 × 320.
    EXPECT_EQ(frame.bounds, (FloatRect{-1.5f, -1.5f, 11.5f, 6.5f}));
    EXPECT_EQ(frame.width, 520);
    EXPECT_EQ(frame.height, 320);
    EXPECT_FLOAT_EQ(frame.scale, 40);
    RecordingGfx gfx;
    aimAtFrame(gfx, frame);
    const FloatPoint corner = gfx.gridToPixel({frame.bounds.right, frame.bounds.bottom});
    // aimAtFrame maps the frame's top-left corner to pixel 0 and its bottom-right corner to the
    // image size.
    EXPECT_FLOAT_EQ(gfx.gridToPixel({-1.5f, -1.5f}).x, 0);
    EXPECT_FLOAT_EQ(corner.x, 520);
    EXPECT_FLOAT_EQ(corner.y, 320);
}

// A drawing wider than the largest image is scaled down whole rather than cut off.
TEST(PngExportTest, HugeDrawingIsScaledDownToFit) {
    const ExportFrame frame = exportFrameFor({0, 0, 300, 20});
    EXPECT_EQ(frame.width, largestExportSide);
    // 300 units plus 3 of margin is 303. At 40 per unit that would be 12120 pixels, so the scale
    // drops to 8000 / 303 to make the width equal largestExportSide. The height follows as 23
    // units × that scale.
    EXPECT_FLOAT_EQ(frame.scale, 8000.0f / 303);
    EXPECT_EQ(frame.height, int(std::lround(23 * frame.scale)));
    RecordingGfx gfx;
    aimAtFrame(gfx, frame);
    EXPECT_NEAR(gfx.gridToPixel({301.5f, 0}).x, 8000, 1e-2f);
}

TEST(PngExportTest, EmptyCircuitExportsNothing) {
    ElementList none;
    // With no elements there is no frame, so nothing is exported.
    EXPECT_FALSE(circuitExportFrame(none, true));
}

TEST(CatalogueSheetTest, EveryKindFitsItsOwnCellInCatalogueOrder) {
    CatalogueSheet sheet = buildCatalogueSheet();
    // The sheet holds one element per kind, and element number i is kind i.
    ASSERT_EQ(sheet.circuit.elements.size(), std::size_t(kindCount));
    ASSERT_EQ(sheet.cells.size(), std::size_t(kindCount));
    for (int kind = 0; kind < kindCount; ++kind) {
        const Element& e = *sheet.circuit.elements[kind];
        const FloatRect cell = sheet.cells[kind];
        const FloatRect b = e.bounds();
        EXPECT_EQ(e.kind, kind);
        EXPECT_TRUE(b.left >= cell.left && b.right <= cell.right && b.top >= cell.top && b.bottom <= cell.bottom)
            << e.info().tag;
        EXPECT_TRUE(cell.left >= sheet.bounds.left && cell.right <= sheet.bounds.right &&
                    cell.bottom <= sheet.bounds.bottom);
    }
    RecordingGfx gfx;
    gfx.scale = 40;
    // Values are shown so that every text a part can draw is in the recording. Each kind's
    // catalogue name must appear among them.
    drawCatalogueSheet(gfx, sheet, {.showValues = true});
    const auto texts = gfx.texts();
    for (int kind = 0; kind < kindCount; ++kind)
        EXPECT_NE(std::find(texts.begin(), texts.end(), componentInfo(kind).name), texts.end()) << kind;
}

} // namespace
} // namespace kestrovale
