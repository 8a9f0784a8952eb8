/*
 * Tests the meter panel's layout and drawing against a `RecordingGfx` that keeps every draw call.
 * Each test fills an element list through the fixture, then calls `drawMeterPanel`, which orders
 * the meters and fills `MeterPanel` with whether it is shown, its rectangle and its rows. The
 * tests then check that state, the recorded texts and fills, and `meterPanelContains`. Rows,
 * scrolling and the pointer highlight take effect only on the next draw, so tests draw again after
 * changing `panel` or `view`.
 */
#include "instruments/meter_panel.h"

#include "render/recording_gfx.h"
#include "render/theme.h"
#include "sim/sources.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrovale {
namespace {

using test::LanguageScope;

class MeterPanelTest : public ::testing::Test {
  protected:
    ElementList elements;
    MeterPanel panel;
    RecordingGfx gfx;
    // With this canvas and a scale of 1, the panel's right edge falls at 1428 and its top at 60,
    // each 12 px inside the canvas. The canvas is 824 px tall, the height used in the row-count
    // cases.
    MeterPanelView view{{236, 48, 1440, 872}, 1};

    // Ids are 1-based in order of insertion, so the second element added has id 2. Only meter
    // kinds may be passed, because the result is cast to `Meter`.
    Meter& meter(int kind, const char* label) {
        ElementPtr e = createElement(kind);
        e->label = label;
        e->id = int(elements.size()) + 1;
        elements.push_back(std::move(e));
        return static_cast<Meter&>(*elements.back());
    }
    // Reads the order `sortedMeters` gives; elements that are not meters, such as the resistor in
    // the ordering test, do not appear.
    std::vector<std::string> order() const {
        std::vector<std::string> labels;
        for (const Meter* m : sortedMeters(elements))
            labels.push_back(m->label);
        return labels;
    }
    // Matches whole drawn strings only, so a reading drawn with a suffix does not count as the
    // bare reading.
    bool drew(const std::string& text) const { return std::ranges::count(gfx.texts(), text) > 0; }
};

// Voltmeters come before ammeters, and shorter designators come before longer ones, counted in
// characters: "Ú1" is two characters, so it sorts before "V10". The empty ammeter label sorts
// before "A1".
TEST_F(MeterPanelTest, VoltmetersComeFirstThenShorterDesignators) {
    meter(KindVoltmeter, "V10");
    meter(KindAmmeter, "A1");
    elements.push_back(createElement(KindResistor));
    meter(KindVoltmeter, "V9");
    meter(KindAmmeter, "");
    meter(KindVoltmeter, "V2");
    meter(KindVoltmeter, "Ú1"); // two characters, however many bytes
    meter(KindVoltmeter, "V1");
    EXPECT_EQ(order(), (std::vector<std::string>{"V1", "V2", "V9", "Ú1", "V10", "", "A1"}));
}

// At 824 px, 15 meters all fit. Sixteen leave 14, because the hidden-meters line takes one row's
// space. A 40 px canvas still gets one row, and a collapsed panel gets none.
TEST(MeterPanelRows, AsManyAsFitAndAtLeastOne) {
    struct Case {
        int meters;
        float canvasHeight, uiScale;
        bool collapsed;
        int rows;
    };
    const Case cases[] = {
        {3, 824, 1, false, 3},
        {12, 824, 1, false, 12},
        {12, 300, 1, false, 4},
        {12, 300, 2, false, 1},
        {12, 40, 1, false, 1},
        {12, 824, 1, true, 0},
        {15, 824, 1, false, 15},
        // One more than fit: a line under the rows tells of the hidden ones.
        {16, 824, 1, false, 14},
        {20, 824, 1, false, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(meterPanelRowCount(c.meters, c.canvasHeight, c.uiScale, c.collapsed), c.rows)
            << c.meters << " meters, " << c.canvasHeight << " px at " << c.uiScale;
}

// The expected rectangle is 262 px wide, with a 34 px header, two 50 px rows and 8 px at the foot.
// The RMS voltmeter's mode column says "AC – RMS", so its reading drops the " RMS" suffix. The
// ammeter keeps the default DC mode and shows 0.02 A as 20 mA.
TEST_F(MeterPanelTest, RowsShowDesignatorModeAndReadingWithoutTheModeSuffix) {
    LanguageScope english(English);
    Meter& v = meter(KindVoltmeter, "V1");
    v.props[0].value = 1; // RMS
    v.meanSquare = 50;
    meter(KindAmmeter, "").instant = 0.02;
    drawMeterPanel(gfx, panel, elements, view);
    ASSERT_TRUE(panel.shown);
    EXPECT_EQ(panel.panel, (FloatRect{1428 - 262, 60, 1428, 60 + 34 + 2 * 50 + 8}));
    ASSERT_EQ(panel.rows.size(), 2u);
    EXPECT_EQ(panel.rows[1].elementId, 2);
    for (const char* text : {"Meters", "ideal", "▴", "V1", "AC – RMS", "7.07 V", "A", "DC", "20 mA"})
        EXPECT_TRUE(drew(text)) << text;
    EXPECT_FALSE(drew("7.07 V RMS"));
}

// Collapsed, the panel is only its 34 px header, which counts the meters as "12×". The header
// reads "reálne" because `realMeasurement` is set.
TEST_F(MeterPanelTest, ACollapsedPanelCountsItsMetersInTheHeader) {
    LanguageScope slovak(Slovak);
    for (int i = 1; i <= 12; ++i)
        meter(KindVoltmeter, ("V" + std::to_string(i)).c_str());
    view.realMeasurement = true;
    panel.collapsed = true;
    drawMeterPanel(gfx, panel, elements, view);
    EXPECT_TRUE(panel.rows.empty());
    EXPECT_FLOAT_EQ(panel.panel.bottom - panel.panel.top, 34);
    for (const char* text : {"Meracie prístroje", "reálne", "▾", "12×"})
        EXPECT_TRUE(drew(text)) << text;
}

// The Slovak mode text is long: the panel grows so that it ends before the widest reading.
TEST_F(MeterPanelTest, TheModeTextEndsBeforeTheReadingInEitherLanguage) {
    for (const int language : {English, Slovak}) {
        LanguageScope speaking(language);
        elements.clear();
        Meter& v = meter(KindVoltmeter, "V1");
        v.props[0].value = 1;                    // RMS
        // The mean square is 78.8544, whose root is 8.88 V.
        v.meanSquare = 8.88 * 8.88 * 1e-6 * 1e6; // -8.88 V shows as wide as a reading gets
        Meter& a = meter(KindAmmeter, "A12");
        a.props[0].value = 1;
        a.meanSquare = 0.00888 * 0.00888;
        gfx.calls.clear();
        drawMeterPanel(gfx, panel, elements, view);
        // Size 11 texts are the mode and size 20 texts the reading. The reading's left edge is
        // taken as its x less its width, since it is placed by its right end.
        const std::vector<Call> texts = gfx.callsOf(Op::Text);
        for (const MeterPanelRow& row : panel.rows) {
            const auto inRow = [&](const Call& t) {
                return t.points[0].y >= row.rect.top && t.points[0].y <= row.rect.bottom;
            };
            float modeRight = 0, readingLeft = 1e9f;
            for (const Call& t : texts) {
                if (!inRow(t)) continue;
                const float width = gfx.measureText(t.text, t.style.size, t.style.bold).x;
                if (t.style.size == 11) modeRight = t.points[0].x + width;
                if (t.style.size == 20) readingLeft = t.points[0].x - width;
            }
            EXPECT_LT(modeRight + 8, readingLeft) << language << " row of " << row.elementId;
        }
        EXPECT_GE(panel.panel.right - panel.panel.left, 262);
    }
}

// More meters than rows: a line under the rows says how many are hidden and the wheel brings them.
TEST_F(MeterPanelTest, HiddenMetersAreCountedAndTheWheelScrollsToThem) {
    LanguageScope english(English);
    for (int i = 1; i <= 6; ++i)
        meter(KindVoltmeter, ("V" + std::to_string(i)).c_str());
    // 260 px of canvas holds three rows and the hidden-meters line, so three of the six meters are
    // hidden.
    view.canvas.bottom = view.canvas.top + 260; // room for three rows and the line
    drawMeterPanel(gfx, panel, elements, view);
    ASSERT_EQ(panel.rows.size(), 3u);
    EXPECT_TRUE(drew("+3 more – scroll with the wheel"));
    const auto firstShown = [&] { return panel.rows.front().elementId; };
    EXPECT_EQ(firstShown(), 1);
    // Five notches ask for more scrolling than there is; the offset stops at 3, so the first row
    // shown is the meter with id 4.
    for (int notch = 0; notch < 5; ++notch) {
        scrollMeterPanel(panel, false);
        gfx.calls.clear();
        drawMeterPanel(gfx, panel, elements, view);
    }
    EXPECT_EQ(firstShown(), 4) << "stops at the last meter";
    EXPECT_TRUE(drew("↑ 3  ↓ 0 – scroll with the wheel"));
    scrollMeterPanel(panel, true);
    gfx.calls.clear();
    drawMeterPanel(gfx, panel, elements, view);
    EXPECT_EQ(firstShown(), 3);
    EXPECT_TRUE(drew("↑ 2  ↓ 1 – scroll with the wheel"));
    EXPECT_LE(panel.panel.bottom, view.canvas.bottom);
}

TEST_F(MeterPanelTest, TheSelectedMeterAndTheRowUnderThePointerAreHighlighted) {
    meter(KindVoltmeter, "V1").selected = true;
    meter(KindVoltmeter, "V2");
    // The first draw only lays out the rows, so that the second row's rectangle is known before
    // the pointer is placed 5 px inside it.
    drawMeterPanel(gfx, panel, elements, view); // lays the rows out
    const FloatRect second = panel.rows[1].rect;
    view.mouseX = second.left + 5;
    view.mouseY = second.top + 5;
    gfx.calls.clear();
    drawMeterPanel(gfx, panel, elements, view);
    const auto filledRow = [&](const FloatRect& r) {
        const std::vector<Call> boxes = gfx.callsOf(Op::RoundRect);
        const auto it = std::ranges::find_if(boxes, [&](const Call& c) { return c.filled && c.rect == r; });
        // Returns a default `Color` when no filled round rectangle matches, so a missing highlight
        // fails the comparison.
        return it == boxes.end() ? Color{} : it->color;
    };
    EXPECT_EQ(filledRow(panel.rows[0].rect), palette().accentFill);
    EXPECT_EQ(filledRow(panel.rows[1].rect), withAlpha(palette().accent, 0.08f));
    EXPECT_TRUE(meterPanelContains(panel, view.mouseX, view.mouseY));
}

TEST_F(MeterPanelTest, NoMetersNoPanel) {
    elements.push_back(createElement(KindResistor));
    drawMeterPanel(gfx, panel, elements, view);
    EXPECT_FALSE(panel.shown);
    EXPECT_TRUE(gfx.calls.empty());
    // With no meters, even a point inside where the panel would lie, (1300, 70), is not claimed by
    // the panel.
    EXPECT_FALSE(meterPanelContains(panel, 1300, 70));
}

} // namespace
} // namespace kestrovale
