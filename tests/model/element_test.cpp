/*
 * Tests the element factory and the per-element behaviour that the editor and simulator rely on.
 * createElement builds each kind with fresh state and properties in binding order. Pin, branch and
 * internal-node counts, nonlinearity and clickability are checked per kind. Geometry is checked
 * through pinPosition, bounds and hitTest under rotation and mirroring. The remaining tests trace
 * how power, voltage, animated current dots and the LED colour-to-voltage link derive their values
 * from the element's fields.
 */
#include "model/element.h"
#include "sim/diodes.h"
#include "sim/logic.h"
#include "sim/resistive.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrovale {
namespace {

using test::LanguageScope;

TEST(Factory, KindsOutsideTheCatalogueGiveNull) {
    // 42 equals kindCount, the first index past the catalogue, so it gives null just as -1 does.
    EXPECT_EQ(createElement(42), nullptr);
    EXPECT_EQ(createElement(-1), nullptr);
}

TEST(Factory, EveryKindHasItsKindAndFreshState) {
    for (int kind = 0; kind < kindCount; ++kind) {
        ElementPtr e = createElement(kind);
        ASSERT_NE(e, nullptr) << kind;
        EXPECT_EQ(e->kind, kind);
        EXPECT_EQ(e->id, 0);
        EXPECT_EQ(e->label, "");
        EXPECT_TRUE(e->nodes.empty());
        EXPECT_FLOAT_EQ(e->labelOffset, 1.2f);
        for (const Property& p : e->props) {
            // Every property of a fresh element has min 0 and max 1, so ranges come from something
            // other than these two fields.
            EXPECT_EQ(p.min, 0);
            EXPECT_EQ(p.max, 1);
        }
    }
}

struct PropertyCase {
    int kind;
    const char* keys; // in binding order
};

TEST(Factory, PropertyKeysInBindingOrder) {
    const PropertyCase cases[] = {
        {KindWire, "color"}, {KindGround, ""}, {KindRail, "v"}, {KindResistor, "r"}, {KindPot, "r pos"},
        {KindCapacitor, "c pol"}, {KindInductor, "l"}, {KindTransformer, "l1 ratio k"}, {KindLamp, "vr pr"},
        {KindDC, "v"}, {KindBattery, "v ri"}, {KindAC, "wave amp freq off phase duty"},
        {KindSquare, "wave amp freq off phase duty"}, {KindCurrentSource, "i"}, {KindSwitch, "on"},
        {KindPushButton, "nc"}, {KindSPDT, "pos"}, {KindFuse, "imax r"}, {KindDiode, "is n"},
        {KindLED, "color vf imax burn"}, {KindZener, "vz"}, {KindNPN, "beta is br"}, {KindPNP, "beta is br"},
        {KindNMOS, "vt k lambda"}, {KindPMOS, "vt k lambda"}, {KindOpAmp, "a vmax vmin"}, {KindTimer555, ""},
        {KindLogicIn, "state vh"}, {KindLogicOut, "th"}, {KindClock, "freq vh"}, {KindAND, "inputs vh"},
        {KindNOT, "vh"}, {KindXOR, "inputs vh"}, {KindDFF, "vh"}, {KindJKFF, "vh"}, {KindVoltmeter, "mode rin"},
        {KindAmmeter, "mode rin"}, {KindProbe, ""}, {KindText, "text size"},
    };
    for (const PropertyCase& c : cases) {
        std::string keys;
        const ElementPtr e = createElement(c.kind);
        // Joins the keys with single spaces so that each kind compares against one string. An
        // empty string means a kind with no properties.
        for (const Property& p : e->props) keys += (keys.empty() ? "" : " ") + p.key;
        EXPECT_EQ(keys, c.keys) << "kind " << c.kind;
    }
}

TEST(Factory, DefaultsOfTheSquareWaveGenerator) {
    ElementPtr sq = createElement(KindSquare);
    EXPECT_EQ(sq->prop("wave")->value, 1);
    EXPECT_EQ(sq->prop("amp")->value, 2.5);
    EXPECT_EQ(sq->prop("freq")->value, 10);
    EXPECT_EQ(sq->prop("off")->value, 2.5);
    EXPECT_EQ(sq->prop("wave")->type, PropertyType::Choice);
    // wave is a four-way choice, and on this generator it defaults to choice 1.
    EXPECT_EQ(sq->prop("wave")->choices.size(), 4u);
    EXPECT_EQ(sq->prop("phase")->unit, "°");
}

TEST(Factory, OnlyThePotHasAFractionAndOnlyTheNoteText) {
    for (int kind = 0; kind < kindCount; ++kind) {
        const ElementPtr e = createElement(kind);
        for (const Property& p : e->props) {
            // Both expectations compare bools, so each property type must appear exactly on that
            // one kind and key, and nowhere else.
            EXPECT_EQ(p.type == PropertyType::Fraction, kind == KindPot && p.key == "pos");
            EXPECT_EQ(p.type == PropertyType::Text, kind == KindText && p.key == "text");
        }
    }
}

TEST(Factory, NoteTextFollowsTheLanguageAtCreation) {
    {
        LanguageScope english(English);
        EXPECT_EQ(createElement(KindText)->props[0].text, "Label");
    }
    LanguageScope slovak(Slovak);
    EXPECT_EQ(createElement(KindText)->props[0].text, "Popis");
}

TEST(Factory, ZenerCarriesOnlyItsVoltage) {
    ElementPtr zener = createElement(KindZener);
    ASSERT_EQ(zener->props.size(), 1u);
    EXPECT_EQ(zener->props[0].key, "vz");
    // prop returns null for a key the element does not carry.
    EXPECT_EQ(zener->prop("is"), nullptr);
}

struct Bookkeeping {
    int kind;
    int pins, branches, internalNodes;
    bool nonlinear, clickable;
};

TEST(Element, PinBranchAndNodeCounts) {
    // The Timer555 row has 8 pins, 1 branch and 2 internal nodes. The logic rows carry one branch
    // and one internal node per driven output: the DFF and JKFF rows have two of each.
    const Bookkeeping cases[] = {
        {KindWire, 2, 0, 0, false, false},      {KindGround, 1, 0, 0, false, false},
        {KindRail, 1, 1, 0, false, false},      {KindPot, 3, 0, 0, false, false},
        {KindTransformer, 4, 0, 0, false, false}, {KindDC, 2, 1, 0, false, false},
        {KindAC, 2, 1, 0, false, false},        {KindSwitch, 2, 0, 0, false, true},
        {KindPushButton, 2, 0, 0, false, true}, {KindSPDT, 3, 0, 0, false, true},
        {KindFuse, 2, 0, 0, false, false},      {KindDiode, 2, 0, 0, true, false},
        {KindLED, 2, 0, 0, true, false},        {KindNPN, 3, 0, 0, true, false},
        {KindPMOS, 3, 0, 0, true, false},       {KindOpAmp, 3, 1, 0, true, false},
        {KindTimer555, 8, 1, 2, false, false},  {KindLogicIn, 1, 1, 1, false, true},
        {KindClock, 1, 1, 1, false, false},     {KindLogicOut, 1, 0, 0, false, false},
        {KindAND, 3, 1, 1, false, false},       {KindNOT, 2, 1, 1, false, false},
        {KindDFF, 4, 2, 2, false, false},       {KindJKFF, 5, 2, 2, false, false},
        {KindVoltmeter, 2, 0, 0, false, false}, {KindAmmeter, 2, 1, 0, false, false},
        {KindProbe, 1, 0, 0, false, false},     {KindText, 0, 0, 0, false, false},
    };
    for (const Bookkeeping& c : cases) {
        ElementPtr e = createElement(c.kind);
        EXPECT_EQ(e->pinCount(), c.pins) << c.kind;
        EXPECT_EQ(e->branchCount(), c.branches) << c.kind;
        EXPECT_EQ(e->internalNodeCount(), c.internalNodes) << c.kind;
        EXPECT_EQ(e->isNonlinear(), c.nonlinear) << c.kind;
        EXPECT_EQ(e->isClickable(), c.clickable) << c.kind;
    }
}

TEST(Element, BlownFuseAndBurntLedBecomeClickable) {
    Fuse fuse;
    fuse.blown = true;
    // A fuse or LED that is not blown or burnt is not clickable, as the fuse row above shows. The
    // damage state alone makes it clickable.
    EXPECT_TRUE(fuse.isClickable());
    LED led;
    led.burnt = true;
    EXPECT_TRUE(led.isClickable());
}

TEST(Element, GateInputCountFollowsItsChoiceClamped) {
    ElementPtr gate = createElement(KindNAND);
    const double choices[] = {0, 1, 2, 7, -3};
    // Choices 0, 1 and 2 give 2, 3 and 4 inputs. Choice 7 is clamped to 4 and choice -3 to 2. The
    // output is always the last pin, at (5, 0).
    const int inputs[] = {2, 3, 4, 4, 2};
    for (int i = 0; i < 5; ++i) {
        gate->props[0].value = choices[i];
        gate->applyProperties();
        EXPECT_EQ(gate->pinCount(), inputs[i] + 1);
        EXPECT_EQ(gate->pinPosition(inputs[i]), (IntPoint{5, 0}));
    }
    gate->props[0].value = 2;
    gate->applyProperties();
    EXPECT_EQ(gate->pinPosition(0), (IntPoint{0, -2}));
    EXPECT_EQ(gate->pinPosition(3), (IntPoint{0, 2}));
    // With four inputs the pins span y -2 to 2, and the box reaches 0.7 beyond them to -2.7.
    EXPECT_FLOAT_EQ(gate->bounds().top, -2.7f);
}

TEST(Element, PinPositionsOfTwoPointKinds) {
    ElementPtr r = createElement(KindResistor);
    r->x1 = 1, r->y1 = 2, r->x2 = 5, r->y2 = 2;
    EXPECT_EQ(r->pinPosition(0), (IntPoint{1, 2}));
    EXPECT_EQ(r->pinPosition(1), (IntPoint{5, 2}));
}

struct FrameCase {
    int rotation;
    bool mirrored;
    IntPoint expected; // pin at offset (4, -1) with origin (10, 10)
};

TEST(Element, FixedShapePinsTurnWithRotationAndMirror) {
    const FrameCase cases[] = {
        {0, false, {14, 9}}, {1, false, {11, 14}}, {2, false, {6, 11}}, {3, false, {9, 6}},
        {0, true, {14, 11}}, {1, true, {9, 14}},   {2, true, {6, 9}},   {3, true, {11, 6}},
        {5, true, {9, 14}}, // only the low two bits count
    };
    for (const FrameCase& c : cases) {
        ElementPtr spdt = createElement(KindSPDT); // contact A sits at (4, -1)
        spdt->x1 = 10, spdt->y1 = 10;
        spdt->rotation = c.rotation;
        spdt->mirrored = c.mirrored;
        EXPECT_EQ(spdt->pinPosition(1), c.expected) << c.rotation << " " << c.mirrored;
    }
}

TEST(Element, BoundsOfTwoPointAndTurnedShapes) {
    ElementPtr wire = createElement(KindWire);
    wire->x2 = 4;
    // A wire from (0, 0) to (4, 0) is padded by 0.9 on every side.
    EXPECT_EQ(wire->bounds(), (FloatRect{-0.9f, -0.9f, 4.9f, 0.9f}));

    ElementPtr pot = createElement(KindPot); // local (-0.2, -2.2, 4.2, 0.7)
    pot->x1 = 10, pot->y1 = 10;
    pot->rotation = 1;
    const FloatRect box = pot->bounds();
    // Rotation 1 maps local x from -0.2 to 4.2 onto y, and local y from -2.2 to 0.7 onto x from
    // -0.7 to 2.2. Adding the origin 10 gives the four edges.
    EXPECT_FLOAT_EQ(box.left, 9.3f);
    EXPECT_FLOAT_EQ(box.top, 9.8f);
    EXPECT_FLOAT_EQ(box.right, 12.2f);
    EXPECT_FLOAT_EQ(box.bottom, 14.2f);
}

TEST(Element, HitTests) {
    ElementPtr wire = createElement(KindWire);
    wire->x2 = 4;
    // For two-point kinds the tolerance is a distance from the segment: 0.3 away hits and 0.5
    // misses.
    EXPECT_TRUE(wire->hitTest({2, 0.3f}, 0.35f));
    EXPECT_FALSE(wire->hitTest({2, 0.5f}, 0.35f));
    EXPECT_TRUE(wire->hitTest({4.3f, 0}, 0.35f)); // round end
    EXPECT_FALSE(wire->hitTest({4.5f, 0}, 0.35f));

    ElementPtr opamp = createElement(KindOpAmp); // local (-0.1, -2.2, 5.1, 2.2)
    EXPECT_TRUE(opamp->hitTest({5.1f, 2.2f}, 0)); // edges belong to the box
    EXPECT_FALSE(opamp->hitTest({5.2f, 0}, 0.35f)); // tolerance does not widen a box
}

TEST(Element, NoteBoundsFollowLinesAndWidestLine) {
    ElementPtr note = createElement(KindText);
    note->x1 = 3, note->y1 = 4;
    note->props[0].text = "ab\ncdef";
    // Two lines with four characters at the widest give a width of 2.0 and a height of 1.9, that
    // is 0.5 per character and 0.95 per line at the default size, plus a margin of 0.2.
    EXPECT_EQ(note->bounds(), (FloatRect{2.8f, 3.8f, 5.2f, 6.1f}));
    note->props[0].text = "ťť"; // characters, not bytes
    note->props[1].value = 10; // clamped to 6
    const FloatRect box = note->bounds();
    // At size 6, two characters are 3 units each, which is 6.0 in all.
    EXPECT_FLOAT_EQ(box.right, 3 + 6.0f + 0.2f);
    EXPECT_FLOAT_EQ(box.bottom, 4 + 0.95f * 6 + 0.2f);
    note->props[0].text = "";
    // Empty text still spans a width of 1.0.
    EXPECT_FLOAT_EQ(note->bounds().right, 3 + 1.0f + 0.2f);
}

TEST(Element, DisplayName) {
    LanguageScope english(English);
    ElementPtr r = createElement(KindResistor);
    EXPECT_EQ(r->displayName(), "Resistor");
    r->label = "R1";
    // Once a label is set it comes first, joined to the kind name by an en dash.
    EXPECT_EQ(r->displayName(), "R1 – Resistor");
}

TEST(Element, PowerAndVoltageDefaults) {
    ElementPtr r = createElement(KindResistor);
    EXPECT_EQ(r->power(), 0);
    EXPECT_EQ(r->voltage(), 0);
    r->pinVoltages = {5, 2};
    r->currentValue = 0.5;
    EXPECT_DOUBLE_EQ(r->voltage(), 3);
    // Power sums the current times the voltage of each pin: 0.5 × 5 − 0.5 × 2 = 1.5. Voltage is
    // the first pin minus the second, 5 − 2 = 3.
    EXPECT_DOUBLE_EQ(r->power(), 0.5 * 5 - 0.5 * 2);
    r->pinVoltages = {7};
    EXPECT_DOUBLE_EQ(r->voltage(), 7);
    EXPECT_DOUBLE_EQ(r->power(), 3.5); // only pins with a voltage count
}

TEST(Element, CurrentDotsAdvanceWithSquareRootOfCurrent) {
    ElementPtr r = createElement(KindResistor);
    r->currentValue = 2e-10;
    r->animateDots(0.1f, 1);
    ASSERT_EQ(r->dotPhases.size(), 1u);
    // A current of 2e-10 leaves the phase at 0.
    EXPECT_EQ(r->dotPhases[0], 0);

    r->currentValue = 1;
    r->animateDots(0.01f, 1);
    // The phase advances by 5 × √I × dt: 5 × 1 × 0.01 = 0.05.
    EXPECT_NEAR(r->dotPhases[0], 0.05, 1e-6);

    r->dotPhases[0] = 0;
    r->currentValue = 100; // 50 × dt would be too fast; capped at 8 × dt
    r->animateDots(0.01f, 1);
    EXPECT_NEAR(r->dotPhases[0], 0.08, 1e-6);

    r->dotPhases[0] = 0.01f;
    r->currentValue = -1; // backwards, wrapping into [0, 1)
    r->animateDots(0.01f, 1);
    // 0.01 − 0.05 = −0.04, which wraps to 0.96.
    EXPECT_NEAR(r->dotPhases[0], 0.96, 1e-6);
}

TEST(Element, FixedShapeDotsOnePerPin) {
    ElementPtr pot = createElement(KindPot);
    pot->currentValue = 1;
    pot->animateDots(0.01f, 1);
    // A fixed-shape kind keeps one phase per pin, so the three-pin pot has three phases.
    EXPECT_EQ(pot->dotPhases.size(), 3u);
}

TEST(Element, LedColourSetsForwardVoltage) {
    ElementPtr led = createElement(KindLED);
    const double expected[] = {1.8, 2.2, 2.0, 3.1, 3.1, 2.0, 2.0};
    const double colours[] = {0, 1, 2, 3, 4, 5, 9};
    for (int i = 0; i < 7; ++i) {
        led->props[0].value = colours[i];
        led->onPropertyChanged(led->props[0]);
        // Colours 0–4 set their own forward voltages, and colour 5 and the out-of-table colour 9
        // both give 2.0.
        EXPECT_DOUBLE_EQ(led->props[1].value, expected[i]);
    }
    led->props[1].value = 2.7;
    led->onPropertyChanged(led->props[1]);
    EXPECT_EQ(led->props[0].value, 9); // editing the voltage leaves the colour alone
}

} // namespace
} // namespace kestrovale
