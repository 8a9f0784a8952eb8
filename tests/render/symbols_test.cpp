/*
 * Draws single elements into a RecordingGfx and checks the logged calls: stroke widths and
 * endpoints, fill extents, disc radii and alpha, colours and texts. The SymbolTest fixture resets
 * the palette to light and clears the log before each draw. Its helpers then filter that log:
 * linesOfWidth picks Line calls by stroke width and returns them in grid units, and discs keeps
 * only filled circles. Parameterised suites cover push-button states, which texts survive hidden
 * values, value-text formatting, and every kind in each of four rotations, mirrored and not. A
 * drawing change in any symbol therefore surfaces here.
 */
#include "io/circuit_text.h"
#include "model/element.h"
#include "model/translation.h"
#include "recording_gfx.h"
#include "render/draw_context.h"
#include "render/labels.h"
#include "render/symbols/symbol_parts.h"
#include "render/theme.h"
#include "render_testing.h"
#include "sim/diodes.h"
#include "sim/reactive.h"
#include "sim/resistive.h"
#include "sim/sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace kestrovale {
namespace {

// Pixels per unit in these tests: large enough for every text to be drawn.
constexpr float scale = 100;

FloatPoint grid(FloatPoint pixel) { return {pixel.x / scale, pixel.y / scale}; }

// Compares each axis separately, so this is a square box of half-width tolerance rather than a
// distance; the default of 1e-3 is in grid units.
bool near(FloatPoint a, FloatPoint b, float tolerance = 1e-3f) {
    return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance;
}

// Draws one element as the canvas does and keeps the log.
class SymbolTest : public ::testing::Test {
protected:
    // Logs every call an element makes; tests read it through calls, callsOf and texts.
    RecordingGfx gfx;

    // Colour expectations such as palette().danger and palette().currentDot assume the light
    // palette, whatever an earlier test left set.
    void SetUp() override {
        setPalette(false);
        gfx.scale = scale;
    }

    // Clearing the log and the local transform first means a test that draws twice sees only the
    // second drawing. The default context shows neither values nor current dots, which the
    // hidden-value and dot tests rely on.
    void draw(const Element& e, const DrawContext& context = {}) {
        gfx.calls.clear();
        gfx.resetLocal();
        e.draw(gfx, context);
    }

    // Straight strokes of the given width (grid units), in grid coordinates.
    std::vector<std::pair<FloatPoint, FloatPoint>> linesOfWidth(float width) const {
        // Widths are matched in pixels within 0.01, so each stroke width works as a signature:
        // 0.11 for leads, 0.143 for switch blades and button bars, 0.088 for the fuse element.
        std::vector<std::pair<FloatPoint, FloatPoint>> found;
        for (const Call& c : gfx.callsOf(Op::Line))
            if (std::abs(c.width - width * scale) < 1e-2f) found.push_back({grid(c.points[0]), grid(c.points[1])});
        return found;
    }

    // Outline circles are left out, so glow and current dots can be counted on their own.
    std::vector<Call> discs() const {
        std::vector<Call> found;
        for (const Call& c : gfx.callsOf(Op::Circle))
            if (c.filled) found.push_back(c);
        return found;
    }
};

// On a 4-unit resistor the leads run 0 to 0.8 and 3.2 to 4, leaving a 2.4-unit body centred
// between the pins.
TEST_F(SymbolTest, ResistorLeadsShrinkToNothingOnAShortResistor) {
    ElementPtr r = elementAt(KindResistor, {0, 0}, {4, 0});
    draw(*r);
    const auto leads = linesOfWidth(0.11f);
    ASSERT_EQ(leads.size(), 2u);
    EXPECT_TRUE(near(leads[0].first, {0, 0}) && near(leads[0].second, {0.8f, 0}));
    EXPECT_TRUE(near(leads[1].first, {3.2f, 0}) && near(leads[1].second, {4, 0}));

    // At 2 units the body no longer fits between the pins. The leads vanish and the body keeps its
    // 2.4 width, overhanging each pin by 0.2 (from −0.2 to 2.2).
    ElementPtr shortOne = elementAt(KindResistor, {0, 0}, {2, 0});
    draw(*shortOne);
    EXPECT_TRUE(linesOfWidth(0.11f).empty());
    const auto fills = gfx.callsOf(Op::Fill);
    ASSERT_EQ(fills.size(), 1u);
    float left = 1e9f, right = -1e9f;
    for (FloatPoint p : fills[0].points) {
        left = std::min(left, grid(p).x);
        right = std::max(right, grid(p).x);
    }
    EXPECT_NEAR(left, -0.2f, 1e-4f);
    EXPECT_NEAR(right, 2.2f, 1e-4f);
}

TEST_F(SymbolTest, AnsiResistorColoursEachZigzagSegmentByItsVoltage) {
    ElementPtr r = elementAt(KindResistor, {0, 0}, {4, 0});
    // Pins at +10 V and −10 V with range 10 span the whole voltage scale along the body.
    r->pinVoltages = {10, -10};
    draw(*r, {.range = 10, .voltageColours = true, .ansiSymbols = true});
    const auto zigzag = gfx.callsOf(Op::Line);
    ASSERT_EQ(zigzag.size(), 9u); // two leads, seven segments
    // The middle segment ends at x = c + 0.2, seven twelfths of the way from +10 V to −10 V.
    EXPECT_TRUE(sameColor(zigzag[5].color, voltageColor(-5.0 / 3, 10)));
    // Worked value for the line above: 10 − 20 × 7/12 = −5/3 V. The last recorded line carries the
    // full −10 V colour of pin 2.
    EXPECT_TRUE(sameColor(zigzag[8].color, voltageColor(-10, 10)));
}

TEST_F(SymbolTest, SwitchBladeShowsItsState) {
    ElementPtr s = elementAt(KindSwitch, {0, 0}, {4, 0});
    // With props[0] at 1 the blade reaches (3, −0.18) near the far contact. At 0 it lifts to (2.8,
    // −1). Both blades start at (1, 0).
    for (auto [on, end] : {std::pair{1.0, FloatPoint{3, -0.18f}}, std::pair{0.0, FloatPoint{2.8f, -1}}}) {
        s->props[0].value = on;
        draw(*s);
        const auto blades = linesOfWidth(0.143f);
        ASSERT_EQ(blades.size(), 1u);
        EXPECT_TRUE(near(blades[0].first, {1, 0}));
        EXPECT_TRUE(near(blades[0].second, end)) << "on " << on;
    }
}

// nc is written to props[0]. barY is the expected y of the bar's first point in grid units.
struct ButtonCase {
    double nc;
    bool pressed;
    float barY;
};

class PushButtonTest : public SymbolTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(PushButtonTest, BarTouchesTheContactsOnlyWhenClosed) {
    const ButtonCase c = GetParam();
    ElementPtr b = elementAt(KindPushButton, {0, 0}, {4, 0});
    b->props[0].value = c.nc;
    static_cast<PushButton&>(*b).pressed = c.pressed;
    draw(*b);
    const auto bars = linesOfWidth(0.143f);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0].first.y, c.barY, 1e-4f);
    // Exactly one knob stroke of width 0.198 is drawn in every state.
    const auto knobs = linesOfWidth(0.198f);
    ASSERT_EQ(knobs.size(), 1u);
}

// The bar sits at −0.2 on the contacts when exactly one of nc and pressed holds, and lifts to
// −0.75 otherwise.
INSTANTIATE_TEST_SUITE_P(States, PushButtonTest,
                         ::testing::Values(ButtonCase{0, false, -0.75f}, ButtonCase{0, true, -0.2f},
                                           ButtonCase{1, false, -0.2f}, ButtonCase{1, true, -0.75f}));

TEST_F(SymbolTest, BlownFuseIsRedAndBroken) {
    ElementPtr f = elementAt(KindFuse, {0, 0}, {4, 0});
    draw(*f);
    // The intact fuse draws its element as one 0.088 stroke; the blown one drops it.
    EXPECT_EQ(linesOfWidth(0.088f).size(), 1u);
    static_cast<Fuse&>(*f).blown = true;
    draw(*f);
    EXPECT_TRUE(linesOfWidth(0.088f).empty());
    int red = 0;
    // Counts calls of any kind drawn in the danger colour.
    for (const Call& c : gfx.calls) red += sameColor(c.color, palette().danger);
    EXPECT_EQ(red, 3); // outline and both stubs
}

TEST_F(SymbolTest, LedColourIndexBeyondTheTableIsOrange) {
    ElementPtr led = elementAt(KindLED, {0, 0}, {4, 0});
    // Index 7 lies past the colour table. The current is set equal to props[2].
    led->props[0].value = 7;
    led->props[2].value = 0.02;
    led->currentValue = 0.02;
    draw(*led);
    const auto glow = discs();
    ASSERT_EQ(glow.size(), 2u);
    // The colour is compared with alpha forced to 1, because the glow disc is translucent.
    EXPECT_TRUE(sameColor(withAlpha(glow[0].color, 1), rgb(0xFF9500)));
    EXPECT_NEAR(glow[0].radius, 2.2f * scale, 1e-2f);
    EXPECT_NEAR(glow[1].color.a, 0.75f, 1e-4f);
}

TEST_F(SymbolTest, DimLedShowsNoGlowButATintedBody) {
    ElementPtr led = elementAt(KindLED, {0, 0}, {4, 0});
    // A current of 0.003 × props[2] is too small for glow, but the body is still tinted.
    led->currentValue = 0.003 * led->props[2].value;
    draw(*led);
    EXPECT_TRUE(discs().empty());
    const auto fills = gfx.callsOf(Op::Fill);
    ASSERT_FALSE(fills.empty());
    EXPECT_TRUE(sameColor(fills[0].color, mix(palette().ink, rgb(0xFF3B30), 0.35585f)));
}

TEST_F(SymbolTest, BurntLedIsDarkAndCrossedOut) {
    ElementPtr led = elementAt(KindLED, {0, 0}, {4, 0});
    // A large current is set so that the missing glow is due to the burnt state alone.
    led->currentValue = 1;
    static_cast<LED&>(*led).burnt = true;
    draw(*led);
    EXPECT_TRUE(discs().empty());
    EXPECT_TRUE(sameColor(gfx.callsOf(Op::Fill)[0].color, rgb(0x333333)));
    // The cross is two strokes of width 0.154, both in the danger colour.
    const auto cross = linesOfWidth(0.154f);
    ASSERT_EQ(cross.size(), 2u);
    for (const Call& c : gfx.callsOf(Op::Line))
        if (std::abs(c.width - 0.154f * scale) < 1e-2f) {
            EXPECT_TRUE(sameColor(c.color, palette().danger));
        }
}

TEST_F(SymbolTest, OverloadedLampGlowsAtItsLargest) {
    ElementPtr lamp = elementAt(KindLamp, {0, 0}, {4, 0});
    lamp->pinVoltages = {10, 0};
    lamp->currentValue = 1; // 10 W in a 5 W lamp
    draw(*lamp);
    const auto glow = discs();
    ASSERT_EQ(glow.size(), 2u);
    // Worked value: 0.9 + 0.9 × 1.3 = 2.07 grid units, 207 pixels at scale 100.
    EXPECT_NEAR(glow[0].radius, (0.9f + 0.9f * 1.3f) * scale, 1e-2f);
    EXPECT_NEAR(glow[0].color.a, 0.18f, 1e-4f);
    EXPECT_NEAR(glow[1].color.a, 0.85f, 1e-4f);
}

TEST_F(SymbolTest, AnsiNorGateHasItsTipBubbleAndCurvedInputs) {
    ElementPtr nor = createElement(KindNOR);
    nor->props[0].value = 1; // three inputs
    // The property is applied before drawing, so the gate is drawn with three inputs.
    nor->applyProperties();
    draw(*nor, {.ansiSymbols = true});
    float tip = -1e9f;
    for (const Call& c : gfx.callsOf(Op::Fill))
        for (FloatPoint p : c.points) tip = std::max(tip, grid(p).x);
    EXPECT_NEAR(tip, 4.2f, 1e-4f);
    const auto circles = gfx.callsOf(Op::Circle);
    ASSERT_EQ(circles.size(), 1u);
    // The bubble centred at 4.4 lies between the body tip at 4.2 and the end of the output lead at
    // 4.6.
    EXPECT_TRUE(near(grid(circles[0].points[0]), {4.4f, 0}));
    const auto leads = linesOfWidth(0.11f);
    // Finds the lead whose first point is near start. It returns leads.end() when there is none,
    // hence the ASSERT_NE before each dereference.
    const auto from = [&](FloatPoint start) {
        return std::find_if(leads.begin(), leads.end(), [&](const auto& l) { return near(l.first, start); });
    };
    ASSERT_NE(from({5, 0}), leads.end());
    EXPECT_NEAR(from({5, 0})->second.x, 4.6f, 1e-4f);
    ASSERT_NE(from({0, 0}), leads.end());
    EXPECT_NEAR(from({0, 0})->second.x, 1.45f, 1e-4f);
}

TEST_F(SymbolTest, CurrentDotsRunOneUnitApartFromThePhase) {
    ElementPtr r = elementAt(KindResistor, {0, 0}, {4, 0});
    r->currentValue = 0.01;
    r->dotPhases = {0.25f};
    draw(*r, {.currentDots = true});
    std::vector<float> xs;
    for (const Call& c : discs())
        if (sameColor(c.color, palette().currentDot)) xs.push_back(grid(c.points[0]).x);
    // Phase 0.25 puts dots at 0.25 plus whole units. The next one, 4.25, would lie past the 4-unit
    // resistor.
    EXPECT_EQ(xs, (std::vector<float>{0.25f, 1.25f, 2.25f, 3.25f}));

    // Neither a context without currentDots nor a thumbnail draws dots.
    for (const DrawContext& context : {DrawContext{}, DrawContext{.currentDots = true, .thumbnail = true}}) {
        draw(*r, context);
        EXPECT_TRUE(discs().empty());
    }
    // A current of 5e-10 is too small to show dots at all.
    r->currentValue = 5e-10;
    draw(*r, {.currentDots = true});
    EXPECT_TRUE(discs().empty());
}

// Beyond 2^24 a float step of one unit stops advancing: dots are counted in whole numbers, and
// drawn only where they can be seen, or at most maxDotsPerPath of them.
TEST_F(SymbolTest, DotsOnAVeryLongWireAreThoseInSight) {
    // The wire is 40 000 000 units long, well past 2^24, with one pixel per unit.
    ElementPtr w = elementAt(KindWire, {0, 0}, {40000000, 0});
    w->currentValue = 0.01;
    w->dotPhases = {0.5f};
    gfx.scale = 1;
    gfx.originX = -30000000; // pixel 0 shows grid x 30 000 000
    // originY 5 puts the wire's row at pixel y 5, inside the 10 × 10 area.
    gfx.originY = 5;
    gfx.surfaceArea = FloatRect{0, 0, 10, 10};
    draw(*w, {.currentDots = true});
    std::vector<float> xs;
    for (const Call& c : discs()) xs.push_back(c.points[0].x);
    ASSERT_EQ(xs.size(), 10u);
    // Ten visible pixels give ten dots at 0.5 to 9.5, one unit apart.
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], 0.5f + float(i), 1e-3f);

    gfx.surfaceArea.reset();
    draw(*w, {.currentDots = true});
    // With no visible area known, the count is capped instead.
    EXPECT_EQ(discs().size(), std::size_t(symbols::maxDotsPerPath));
}

TEST_F(SymbolTest, TransformerDotsFollowTheBendInTheLead) {
    ElementPtr t = createElement(KindTransformer);
    static_cast<Transformer&>(*t).i1 = 0.1;
    t->dotPhases = {0.5f, 0, 0, 0};
    draw(*t, {.currentDots = true});
    std::vector<FloatPoint> dots;
    for (const Call& c : discs())
        if (sameColor(c.color, palette().currentDot)) dots.push_back(grid(c.points[0]));
    // Pin 0 at (0, −2) runs 1.4 along its row, then 0.4 down to the coil at (1.4, −1.6).
    // Pin 1 carries the return current from phase 0.
    ASSERT_EQ(dots.size(), 4u);
    EXPECT_TRUE(near(dots[0], {0.5f, -2}));
    // Worked value: the second dot is 1.5 along the path, which is 1.4 along the row plus 0.1 down
    // the bend, giving (1.4, −1.9).
    EXPECT_TRUE(near(dots[1], {1.4f, -1.9f}));
    EXPECT_TRUE(near(dots[2], {0, 2}));
    EXPECT_TRUE(near(dots[3], {1, 2}));
}

struct ShownTextCase {
    int kind;
    // An empty list means the kind shows no text at all.
    std::vector<std::string> texts; // what shows with values hidden
};

class HiddenValuesTest : public SymbolTest, public ::testing::WithParamInterface<ShownTextCase> {};

// Meters, rails, probes and logic outputs show their texts even when values are hidden.
TEST_P(HiddenValuesTest, OnlyInstrumentTextsRemain) {
    const ShownTextCase c = GetParam();
    // currentLanguage is global, so each case sets English before formatting.
    currentLanguage = English;
    ElementPtr e = elementAt(c.kind, {0, 0}, {4, 0});
    e->label = "X1";
    // 3.3 V on pin 0 is what the probe reports and what makes the logic output read 1.
    e->pinVoltages = {3.3, 0};
    draw(*e);
    EXPECT_EQ(gfx.texts(), c.texts);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HiddenValuesTest,
    ::testing::Values(ShownTextCase{KindResistor, {}}, ShownTextCase{KindCapacitor, {}},
                      ShownTextCase{KindVoltmeter, {"V", "+", "0 V", "X1"}}, ShownTextCase{KindRail, {"+5 V"}},
                      ShownTextCase{KindProbe, {"X1: 3.3 V"}}, ShownTextCase{KindLogicOut, {"1", "X1"}}));

struct ValueTextCase {
    int kind;
    // (property index, value) pairs written before applyProperties; an empty list keeps the
    // defaults.
    std::vector<std::pair<int, double>> properties;
    std::string text;
};

// No drawing happens here, so this test needs no SymbolTest fixture.
class ValueTextTest : public ::testing::TestWithParam<ValueTextCase> {};

TEST_P(ValueTextTest, FormatsTheParameters) {
    const ValueTextCase c = GetParam();
    currentLanguage = English;
    ElementPtr e = createElement(c.kind);
    for (auto [index, value] : c.properties) e->props[index].value = value;
    e->applyProperties();
    EXPECT_EQ(e->valueText(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ValueTextTest,
    ::testing::Values(ValueTextCase{KindRail, {{0, -12}}, "-12 V"}, ValueTextCase{KindRail, {}, "+5 V"},
                      ValueTextCase{KindPot, {{1, 0.25}}, "10 k\u03A9  25 %"},
                      ValueTextCase{KindTransformer, {{1, 2.5}}, "1 : 2.5"},
                      ValueTextCase{KindLamp, {}, "12 V / 5 W"}, ValueTextCase{KindAC, {}, "10 V, 50 Hz"},
                      ValueTextCase{KindNPN, {{0, 150}}, "\u03B2 = 150"},
                      ValueTextCase{KindNMOS, {}, "Uth = 1.5 V"}, ValueTextCase{KindClock, {}, "2 Hz"},
                      ValueTextCase{KindLogicIn, {}, ""}, ValueTextCase{KindDiode, {}, ""},
                      ValueTextCase{KindZener, {}, "5.1 V"}, ValueTextCase{KindCurrentSource, {}, "10 mA"}));

TEST(ValueTextStateTest, StateShowsInTheValueText) {
    currentLanguage = English;
    ElementPtr fuse = createElement(KindFuse);
    static_cast<Fuse&>(*fuse).blown = true;
    // The blown state is appended after two spaces.
    EXPECT_EQ(fuse->valueText(), "1 A  BLOWN");
    ElementPtr led = createElement(KindLED);
    static_cast<LED&>(*led).burnt = true;
    EXPECT_EQ(led->valueText(), "BURNT OUT");
    ElementPtr meter = createElement(KindVoltmeter);
    // props[0] at 1 makes the meter read RMS. A slightly negative meanSquare must still read 0 V
    // RMS.
    meter->props[0].value = 1;
    static_cast<Meter&>(*meter).meanSquare = -1e-18;
    EXPECT_EQ(meter->valueText(), "0 V RMS");
}

TEST_F(SymbolTest, NoteSizeIsClampedAndSmallNotesHide) {
    ElementPtr note = createElement(KindText);
    note->props[1].value = 10;
    draw(*note);
    ASSERT_EQ(gfx.texts().size(), 1u);
    // A size of 10 is clamped to 4.8 units, 480 pixels at scale 100.
    EXPECT_NEAR(gfx.callsOf(Op::Text)[0].style.size, 4.8f * scale, 1e-2f);

    note->props[1].value = 0.1;
    note->props[0].text = "two\nlines";
    // The note hides between scale 20.8 and 20.9 while staying visible above it.
    gfx.scale = 20.8f;
    draw(*note);
    EXPECT_TRUE(gfx.texts().empty());
    gfx.scale = 20.9f;
    draw(*note);
    const auto lines = gfx.callsOf(Op::Text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, "lines");
    // The second line is drawn below the first.
    EXPECT_GT(lines[1].points[0].y, lines[0].points[0].y);
}

TEST_F(SymbolTest, NoteWithAnUnreadableSizeStaysVisible) {
    ElementList read;
    std::vector<std::string> directives;
    ASSERT_TRUE(textToCircuit("TEXT 0 0 0 0 0 0 1 \"\" text=\"Hi\" size=nan\n", read, directives));
    // The size read as nan must still give a finite text size no smaller than minimumTextPixels.
    gfx.scale = 40; // the exported image
    draw(*read[0]);
    const auto texts = gfx.callsOf(Op::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(std::isfinite(texts[0].style.size));
    EXPECT_GE(texts[0].style.size, minimumTextPixels);
}

// Builds each kind at (10, 10) in every orientation the editor can produce.
ElementPtr placed(int kind, int rotation, bool mirrored) {
    ElementPtr e = createElement(kind);
    e->x1 = 10;
    e->y1 = 10;
    if (e->isTwoPoint()) {
        int dx = e->info().defaultDx, dy = e->info().defaultDy;
        // A kind whose default extent is zero falls back to 4 units along x.
        if (dx == 0 && dy == 0) dx = 4;
        // Each quarter turn maps (dx, dy) to (−dy, dx), so (4, 0) becomes (0, 4), then (−4, 0),
        // then (0, −4). Two-point kinds ignore mirrored, so their mirrored cases repeat the plain
        // ones.
        for (int i = 0; i < rotation; ++i) {
            const int turned = -dy;
            dy = dx;
            dx = turned;
        }
        e->x2 = e->x1 + dx;
        e->y2 = e->y1 + dy;
    } else {
        e->rotation = rotation;
        e->mirrored = mirrored;
    }
    return e;
}

struct PlacementCase {
    int kind;
    int rotation;
    bool mirrored;
};

// Eight cases per kind: four rotations, each mirrored and not.
std::vector<PlacementCase> everyPlacement() {
    std::vector<PlacementCase> cases;
    for (int kind = 0; kind < kindCount; ++kind)
        for (int rotation = 0; rotation < 4; ++rotation)
            for (bool mirrored : {false, true}) cases.push_back({kind, rotation, mirrored});
    return cases;
}

class PlacementTest : public SymbolTest, public ::testing::WithParamInterface<PlacementCase> {};

// Whatever the orientation, a stroke starts or ends on every pin, so wires meet the symbol.
TEST_P(PlacementTest, StrokesReachEveryPin) {
    const PlacementCase c = GetParam();
    ElementPtr e = placed(c.kind, c.rotation, c.mirrored);
    draw(*e, {.showValues = true});
    std::vector<FloatPoint> ends;
    // Every point of Line and Path calls counts, not just their ends, so a path vertex on a pin
    // also passes.
    for (const Call& call : gfx.calls)
        if (call.op == Op::Line || call.op == Op::Path)
            for (FloatPoint p : call.points) ends.push_back(grid(p));
    for (int pin = 0; pin < e->pinCount(); ++pin) {
        const IntPoint at = e->pinPosition(pin);
        EXPECT_TRUE(std::any_of(ends.begin(), ends.end(),
                                [&](FloatPoint p) { return near(p, {float(at.x), float(at.y)}); }))
            << "pin " << pin;
    }
}

// Palette icons carry no labels, marks, pin letters, dots or glow.
TEST_P(PlacementTest, ThumbnailsShowOnlyTheSymbol) {
    const PlacementCase c = GetParam();
    ElementPtr e = placed(c.kind, c.rotation, c.mirrored);
    e->label = "Q7";
    e->currentValue = 1;
    // Voltages, current and phases are filled in for every pin, so nothing but the thumbnail flag
    // can suppress them.
    e->pinVoltages.assign(e->pinCount(), 5);
    e->dotPhases.assign(e->pinCount(), 0.5f);
    draw(*e, {.showValues = true, .currentDots = true, .voltageColours = true, .thumbnail = true});
    // Only letters drawn as part of a symbol may appear.
    const std::set<std::string> symbolTexts = {"V", "A", "0", "Aa"};
    for (const std::string& text : gfx.texts()) EXPECT_TRUE(symbolTexts.count(text)) << text;
    for (const Call& disc : discs()) EXPECT_FALSE(sameColor(disc.color, palette().currentDot));
    // Even with 1 A of current and 5 V on every pin, lamps and LEDs draw no disc at all.
    if (c.kind == KindLamp || c.kind == KindLED) {
        EXPECT_TRUE(discs().empty());
    }
}

// Every two-point symbol that carries current shows it moving; ground draws none, and a probe
// never carries any.
TEST_P(PlacementTest, TwoPointCurrentShowsAsDots) {
    const PlacementCase c = GetParam();
    ElementPtr e = placed(c.kind, c.rotation, c.mirrored);
    if (!e->isTwoPoint() || c.kind == KindGround || c.kind == KindProbe) return;
    e->currentValue = 1;
    // A single phase is enough for a two-point element.
    e->dotPhases.assign(1, 0.5f);
    draw(*e, {.currentDots = true});
    const Color dot = palette().currentDot;
    const auto dots = std::ranges::count_if(discs(), [&](const Call& d) { return sameColor(d.color, dot); });
    EXPECT_GT(dots, 0);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, PlacementTest, ::testing::ValuesIn(everyPlacement()));

} // namespace
} // namespace kestrovale
