/*
 * Checks the colour functions against both the light and the dark palette. The functions covered
 * are the voltage scale, node hues, colours derived from the accent, the choice of theme, lead and
 * wire colours for each DrawContext mode, and clamping of the LED index. ThemeTest resets the
 * global palette on setup and teardown, because setPalette and applyTheme would otherwise leak
 * into later tests. Expected colours are built from palette fields with mix, so the tests hold
 * whatever exact colours each palette defines.
 */
#include "model/element.h"
#include "render/draw_context.h"
#include "render/theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrovale {
namespace {

// Reports each channel separately, unlike sameColor.
void expectColor(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f);
    EXPECT_NEAR(actual.g, expected.g, 1e-4f);
    EXPECT_NEAR(actual.b, expected.b, 1e-4f);
    EXPECT_NEAR(actual.a, expected.a, 1e-4f);
}

// The palette is global; every test starts from and returns to the light one.
class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override { setPalette(false); }
    void TearDown() override { setPalette(false); }
};

struct VoltageCase {
    double volts;
    double range;
    int end; // +1 positive end, -1 negative end
    float k; // fraction of the way from the zero colour
};

class VoltageColorTest : public ThemeTest, public ::testing::WithParamInterface<VoltageCase> {};

TEST_P(VoltageColorTest, FollowsTheSquareRootScale) {
    const VoltageCase c = GetParam();
    for (bool dark : {false, true}) {
        setPalette(dark);
        const Palette& p = palette();
        const Color end = c.end > 0 ? p.voltagePositive : p.voltageNegative;
        expectColor(voltageColor(c.volts, c.range), mix(p.voltageZero, end, c.k));
    }
}

INSTANTIATE_TEST_SUITE_P(ScalePoints, VoltageColorTest,
                         ::testing::Values(VoltageCase{0, 10, 1, 0}, VoltageCase{2.5, 10, 1, 0.5f},
                                           VoltageCase{-2.5, 10, -1, 0.5f}, VoltageCase{-20, 10, -1, 1},
                                           VoltageCase{1, 0, 1, 1}, VoltageCase{1, -5, 1, 1},
                                           VoltageCase{0.1, 10, 1, 0.1f}));

TEST_F(ThemeTest, NodeColoursStepRoundTheHueCircle) {
    // Node 1: hue 0.698034 lies in the fifth sixth of the circle: (t, p, V).
    const double f = 6 * 0.698034 - 4;
    for (bool dark : {false, true}) {
        setPalette(dark);
        const float v = dark ? 0.98f : 0.78f;
        // Saturation 0.7 gives red v(1 − 0.7(1 − f)), green 0.3v and blue v. Node 0 and negative
        // nodes use ink.
        expectColor(nodeColor(1), {float(v * (1 - 0.7 * (1 - f))), 0.3f * v, v, 1});
        expectColor(nodeColor(0), palette().ink);
        expectColor(nodeColor(-3), palette().ink);
    }
    EXPECT_NE(nodeColor(1), nodeColor(2));
}

struct AccentCase {
    unsigned accent;
    unsigned onAccent;
};

class AccentTest : public ThemeTest, public ::testing::WithParamInterface<AccentCase> {};

TEST_P(AccentTest, TextOnALightAccentTurnsDark) {
    const AccentCase c = GetParam();
    for (bool dark : {false, true}) {
        // System info with the opposite darkness checks that a fixed theme overrides the system.
        // The accent, however, comes from the system.
        applyTheme(dark ? ThemeDark : ThemeLight, AccentSystem, {.dark = !dark, .accent = rgb(c.accent)});
        EXPECT_EQ(darkTheme(), dark);
        expectColor(palette().accent, rgb(c.accent));
        expectColor(palette().onAccent, rgb(c.onAccent));
        // The fill alpha is 0.1 in dark and 0.08 in light; the strong accent uses 0.85 in both.
        expectColor(palette().accentFill, rgb(c.accent, dark ? 0.1f : 0.08f));
        expectColor(palette().accentStrong, rgb(c.accent, 0.85f));
    }
}

INSTANTIATE_TEST_SUITE_P(Luminance, AccentTest,
                         ::testing::Values(AccentCase{0xFFFF00, 0x111318}, AccentCase{0x0078D7, 0xFFFFFF}));

TEST_F(ThemeTest, ThemeSettingChoosesBetweenSystemAndFixedThemes) {
    // The system theme follows the system's darkness.
    applyTheme(ThemeSystem, AccentDefault, {.dark = true, .accent = rgb(0xFFFF00)});
    EXPECT_TRUE(darkTheme());
    const Palette dark = palette();
    setPalette(true);
    // The default accent ignores the system's.
    expectColor(dark.accent, palette().accent);
    // Light is forced while the system reports dark, and no system accent is given.
    applyTheme(ThemeLight, AccentSystem, {.dark = true});
    EXPECT_FALSE(darkTheme());
    const Color lightAccent = palette().accent;
    setPalette(false);
    // Without a system accent the palette's own stays.
    expectColor(lightAccent, palette().accent);
    // Empty system info under the system theme gives light.
    applyTheme(ThemeSystem, AccentSystem, {});
    EXPECT_FALSE(darkTheme());
}

TEST_F(ThemeTest, LeadColourFollowsTheWireColourMode) {
    ElementPtr r = createElement(KindResistor);
    // Only pin 0 has a node and a voltage, so pin 1 falls back to ink in each mode.
    r->nodes = {3};
    r->pinVoltages = {10};
    const DrawContext byVoltage{.range = 10, .voltageColours = true};
    const DrawContext byNode{.range = 10, .voltageColours = false, .wireColourMode = WiresByNode};
    DrawContext byNodeThumbnail = byNode;
    byNodeThumbnail.thumbnail = true;
    // A thumbnail ignores node mode and colours by voltage when voltageColours is set.
    byNodeThumbnail.voltageColours = true;
    expectColor(leadColor(*r, byVoltage, 0), palette().voltagePositive);
    expectColor(leadColor(*r, byVoltage, 1), palette().ink); // no voltage for pin 1 yet
    expectColor(leadColor(*r, byNode, 0), nodeColor(3));
    expectColor(leadColor(*r, byNode, 1), palette().ink);
    expectColor(leadColor(*r, byNodeThumbnail, 0), palette().voltagePositive);
    expectColor(leadColor(*r, DrawContext{.wireColourMode = WiresSingleColour}, 0), palette().ink);
    expectColor(voltageTint(byVoltage, 10), palette().voltagePositive);
    // voltageTint gives ink in node mode even with voltageColours set.
    expectColor(voltageTint(DrawContext{.voltageColours = true, .wireColourMode = WiresByNode}, 10), palette().ink);
}

TEST_F(ThemeTest, WireColourChoiceOverridesTheModeExceptInThumbnails) {
    ElementPtr wire = createElement(KindWire);
    wire->pinVoltages = {-10};
    const DrawContext byVoltage{.range = 10, .voltageColours = true};
    for (bool dark : {false, true}) {
        setPalette(dark);
        // A colour choice of 3 gives the same fixed colour in both palettes. A thumbnail ignores
        // the choice, 0 follows the voltage, and 10 gives ink.
        wire->props[0].value = 3;
        expectColor(wireColor(*wire, byVoltage), rgb(0xFDD835));
        DrawContext thumbnail = byVoltage;
        thumbnail.thumbnail = true;
        expectColor(wireColor(*wire, thumbnail), palette().voltageNegative);
        wire->props[0].value = 0;
        expectColor(wireColor(*wire, byVoltage), palette().voltageNegative);
        wire->props[0].value = 10;
        expectColor(wireColor(*wire, byVoltage), palette().ink);
    }
}

TEST_F(ThemeTest, LedColourIndexIsClamped) {
    // An index above the table gives the colour the LED symbol test expects for index 7. A
    // negative index gives the colour the dim LED body mixes toward.
    expectColor(ledColor(7), rgb(0xFF9500));
    expectColor(ledColor(-2), rgb(0xFF3B30));
    expectColor(ledColor(3), rgb(0x0A84FF));
}

} // namespace
} // namespace kestrovale
