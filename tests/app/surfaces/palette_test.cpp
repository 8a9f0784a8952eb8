/*
 * Tests the component palette panel on the App fixture. layoutPalette builds app.palette.entries,
 * a list of category headers and component rows, for the current mode, and the tests read those
 * rects back to check stacking, folding, scrolling, pressing, the mode switch and hover tooltips.
 * Most tests set app.settings.mode and call layout() first, because presses, hovers and scrolls
 * act on the entries and the scroll limit that the last layout left. A change of mode, window
 * height or folded categories reaches the entries only when layout() runs again. platform.clock
 * counts seconds, and the timers requested are in milliseconds.
 */
#include "app/surfaces/palette.h"

#include "app/app_fixture.h"
#include "render/recording_gfx.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrovale {
namespace {

class Palette : public test::AppTest {
protected:
    // Re-lays the palette into the window's palette area, passing whether basic mode is on and the
    // UI scale. Only this call refreshes entries and contentHeight, and it also pulls the scroll
    // back within the new limit.
    void layout() { layoutPalette(app.palette, app.areas.palette, app.settings.mode == ModeBasic, app.uiScale); }

    // Collects the category names of the header entries in list order, so a category whose kinds
    // were all filtered out is simply absent.
    std::vector<std::string> headers() const {
        std::vector<std::string> found;
        for (const PaletteEntry& e : app.palette.entries)
            if (e.isHeader) found.push_back(e.category);
        return found;
    }
    // Collects the kind of every non-header entry in list order; a kind listed twice would appear
    // twice.
    std::vector<int> kinds() const {
        std::vector<int> found;
        for (const PaletteEntry& e : app.palette.entries)
            if (!e.isHeader) found.push_back(e.kind);
        return found;
    }
    // Returns the row for the given kind. The kind must be listed in the last layout: basic mode
    // or a folded category can leave it out.
    const PaletteEntry& entryOf(int kind) const {
        return *std::ranges::find_if(app.palette.entries, [&](const PaletteEntry& e) { return !e.isHeader && e.kind == kind; });
    }
    FloatPoint centreOf(const FloatRect& r) const { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // Presses at the rect's centre, the point palettePress hit-tests in window coordinates.
    void press(const FloatRect& r) { palettePress(app, centreOf(r).x, centreOf(r).y); }
};

TEST_F(Palette, BasicModeListsOnlyBasicKindsAndDropsEmptyCategories) {
    app.settings.mode = ModeBasic;
    layout();
    const std::vector<std::string> basic = headers();
    // Both categories hold only non-basic kinds, so in basic mode their headers are dropped rather
    // than shown empty.
    EXPECT_EQ(std::ranges::count(basic, "Integrované obvody"), 0);
    EXPECT_EQ(std::ranges::count(basic, "Číslicová logika"), 0);
    for (int kind : kinds()) EXPECT_TRUE(isBasicKind(kind)) << kind;

    app.settings.mode = ModeExtended;
    layout();
    // Extended mode shows every category header and every kind once, which gives kindCount rows in
    // total.
    EXPECT_EQ(headers().size(), categoryKeys().size());
    std::vector<int> all = kinds();
    EXPECT_EQ(all.size(), std::size_t(kindCount));
    // Within a category, kinds follow the catalogue.
    for (std::size_t i = 1; i < app.palette.entries.size(); ++i) {
        const PaletteEntry &a = app.palette.entries[i - 1], &b = app.palette.entries[i];
        if (!a.isHeader && !b.isHeader) {
            EXPECT_LT(a.kind, b.kind);
        }
    }
}

TEST_F(Palette, EntriesStackBelowTheSwitchWithHeadersAndGaps) {
    app.settings.mode = ModeExtended;
    layout();
    const auto& entries = app.palette.entries;
    // The list's top edge is 48 + 80. The first entry is a header 30 pixels tall (80 to 110 below
    // 48) and spans x 8 to 228.
    EXPECT_EQ(entries[0].itemRect, (FloatRect{8, 48 + 80, 228, 48 + 110}));
    EXPECT_EQ(entries[1].itemRect.top, 48 + 110);
    // Component rows are 32 pixels tall, the figure that the folding test uses to work out how far
    // the rest moves up.
    EXPECT_EQ(entries[1].itemRect.bottom - entries[1].itemRect.top, 32);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        // A header starts 4 pixels below the entry before it, and a row starts directly below its
        // predecessor.
        const float gap = entries[i].isHeader ? 4 : 0;
        EXPECT_FLOAT_EQ(entries[i].itemRect.top, entries[i - 1].itemRect.bottom + gap) << i;
    }
    // contentHeight runs from the list top to the last entry's bottom, plus a 4-pixel margin; a
    // last bottom at 1000 gives 1000 + 4 − 128 = 876.
    EXPECT_FLOAT_EQ(app.palette.contentHeight, entries.back().itemRect.bottom + 4 - (48 + 80));
}

TEST_F(Palette, FoldingACategoryMovesTheRestUpAndShrinksTheScrollLimit) {
    app.settings.mode = ModeExtended;
    layout();
    const float resistorTop = entryOf(KindResistor).itemRect.top;
    const auto sourceKinds = std::ranges::count_if(
        app.palette.entries, [](const PaletteEntry& e) { return !e.isHeader && e.category == "Zdroje"; });
    const float limit = maxPaletteScroll(app.palette, app.areas.palette, 1);
    // The header of the "Zdroje" category, whose rect is pressed to fold it and then again to
    // unfold it.
    const auto sourcesHeader = std::ranges::find(app.palette.entries, std::string("Zdroje"), &PaletteEntry::category);
    // Pressing a header toggles its category in collapsedCategories; the entries only change at
    // the next layout().
    press(sourcesHeader->itemRect);
    EXPECT_TRUE(app.palette.collapsedCategories.contains("Zdroje"));
    layout();
    // Folding removes the category's rows, 32 pixels each, plus 4 more; with 5 source kinds the
    // resistor would move up 5 × 32 + 4 = 164.
    const float folded = float(sourceKinds) * 32 + 4;
    EXPECT_FLOAT_EQ(entryOf(KindResistor).itemRect.top, resistorTop - folded);
    // The scroll limit drops by the same amount because it follows contentHeight.
    EXPECT_FLOAT_EQ(maxPaletteScroll(app.palette, app.areas.palette, 1), limit - folded);
    for (const PaletteEntry& e : app.palette.entries) EXPECT_TRUE(e.isHeader || e.category != "Zdroje");
    // Entries before the folded category keep their places, so its header is still at the same
    // rect and the same press unfolds it.
    press(sourcesHeader->itemRect);
    EXPECT_FALSE(app.palette.collapsedCategories.contains("Zdroje"));
}

TEST_F(Palette, ScrollingStopsAtBothEnds) {
    app.settings.mode = ModeExtended;
    layout();
    const float limit = maxPaletteScroll(app.palette, app.areas.palette, 1);
    ASSERT_GT(limit, 0);
    // A positive delta scrolls toward the top, and at scroll 0 the clamp keeps it at 0.
    scrollPalette(app, 120); // up at the top
    EXPECT_EQ(app.palette.scroll, 0);
    scrollPalette(app, -120);
    // One notch of −120 moves 60 pixels down the content.
    EXPECT_EQ(app.palette.scroll, 60);
    // One hundred notches are 6000 pixels, more than the limit, so the clamp lands exactly on
    // maxPaletteScroll.
    for (int i = 0; i < 100; ++i) scrollPalette(app, -120);
    EXPECT_EQ(app.palette.scroll, limit);
    // Scrolled lists keep their content height.
    layout();
    // A re-layout while scrolled must not shrink contentHeight, or the limit would fall under the
    // current scroll.
    EXPECT_FLOAT_EQ(maxPaletteScroll(app.palette, app.areas.palette, 1), limit);
}

TEST_F(Palette, AListThatShrinksIsScrolledBackWithinItsEnd) {
    app.settings.mode = ModeExtended;
    layout();
    for (int i = 0; i < 100; ++i) scrollPalette(app, -120);
    ASSERT_GT(app.palette.scroll, 0);
    app.settings.mode = ModeBasic;
    // Basic mode has fewer rows, so its limit is below the old scroll, and layout() brings the
    // scroll back to the new limit.
    layout();
    const float limit = maxPaletteScroll(app.palette, app.areas.palette, 1);
    EXPECT_EQ(app.palette.scroll, limit);
    // The last entry ends at the bottom of the panel or above it, never above an empty panel.
    EXPECT_LE(app.palette.entries.back().itemRect.bottom, app.areas.palette.bottom);
    // The last row stays within 40 pixels of the panel bottom, so no blank stretch is left below
    // the list.
    EXPECT_GT(app.palette.entries.back().itemRect.bottom, app.areas.palette.bottom - 40);
    // A 3000-pixel window makes the panel taller than the content, so the limit and the scroll
    // both become 0 and the first entry returns to the list top.
    app.clientHeight = 3000;
    layoutWindow(app);
    layout();
    EXPECT_EQ(app.palette.scroll, 0);
    EXPECT_EQ(app.palette.entries.front().itemRect.top, 48 + 80);
}

TEST_F(Palette, AShortListDoesNotScroll) {
    app.clientHeight = 3000;
    layoutWindow(app);
    layout();
    // With content shorter than the panel the limit is 0, so a downward notch is clamped straight
    // back to 0.
    scrollPalette(app, -120);
    EXPECT_EQ(app.palette.scroll, 0);
}

TEST_F(Palette, PressingTheActiveKindAgainPutsTheToolDown) {
    app.settings.mode = ModeExtended;
    layout();
    // A rotation left over from earlier placing must be cleared when a kind is chosen.
    app.editor.placementRotation = 3;
    press(entryOf(KindCapacitor).itemRect);
    EXPECT_EQ(app.editor.currentTool, KindCapacitor);
    EXPECT_EQ(app.editor.placementRotation, 0);
    press(entryOf(KindResistor).itemRect);
    EXPECT_EQ(app.editor.currentTool, KindResistor);
    // Pressing the row of the current tool again returns to SelectTool instead of choosing it
    // twice.
    press(entryOf(KindResistor).itemRect);
    EXPECT_EQ(app.editor.currentTool, SelectTool);
}

TEST_F(Palette, EntriesScrolledUnderTheSwitchCannotBePressed) {
    app.settings.mode = ModeExtended;
    // The scroll is set before layout() so that the rects are built with the 40-pixel offset.
    app.palette.scroll = 40;
    layout();
    const PaletteEntry& hidden = app.palette.entries[1]; // the wire, scrolled above the list's top edge
    // The wire row's top lies more than 4 pixels above the list's top edge, under the mode switch.
    ASSERT_LT(hidden.itemRect.top, 48 + 80 - 4);
    // A press one pixel inside the hidden part must neither choose the row nor report it as the
    // component under the point.
    palettePress(app, 100, hidden.itemRect.top + 1);
    EXPECT_EQ(app.editor.currentTool, SelectTool);
    EXPECT_EQ(paletteComponentAt(app, 100, hidden.itemRect.top + 1), nullptr);
}

TEST_F(Palette, ModeSwitchChangesOnlyFromTheOtherMode) {
    test::MemoryStore store;
    app.settingsStore = &store;
    app.settings.mode = ModeBasic;
    layout();
    // Pressing the button of the mode already active changes nothing and writes nothing to the
    // store.
    press(app.palette.basicButton);
    EXPECT_EQ(store.writes, 0);
    press(app.palette.extendedButton);
    EXPECT_EQ(app.settings.mode, ModeExtended);
    // Extended mode is stored under "Mode" as 1.
    EXPECT_EQ(store.values["Mode"], 1);
    press(app.palette.basicButton);
    EXPECT_EQ(app.settings.mode, ModeBasic);
}

TEST_F(Palette, HoveringAnotherComponentRestartsTheTooltipDelay) {
    app.settings.mode = ModeExtended;
    layout();
    // hoverSince records the clock whenever the hovered kind changes.
    platform.clock = 3;
    const FloatPoint resistor = centreOf(entryOf(KindResistor).itemRect);
    paletteHover(app, resistor.x, resistor.y);
    EXPECT_EQ(app.palette.hoveredKind, KindResistor);
    EXPECT_EQ(app.palette.hoverSince, 3);
    platform.clock = 4;
    // Moving within the same row keeps hoverSince, so the delay is not restarted.
    paletteHover(app, resistor.x, resistor.y + 2);
    EXPECT_EQ(app.palette.hoverSince, 3);
    const FloatPoint capacitor = centreOf(entryOf(KindCapacitor).itemRect);
    paletteHover(app, capacitor.x, capacitor.y);
    EXPECT_EQ(app.palette.hoverSince, 4);
    // One TooltipTimer request for each change of hovered kind, both with the same delay; the move
    // inside the row asked for none.
    EXPECT_EQ(platform.timers, (std::vector<std::pair<TimerId, int>>{{TooltipTimer, 650}, {TooltipTimer, 650}}));
}

TEST_F(Palette, TooltipAppearsAfterTheDelay) {
    app.settings.mode = ModeExtended;
    RecordingGfx gfx;
    // Painting lays the palette out, which is why entryOf works here without layout().
    paintPalette(app, gfx);
    const FloatPoint resistor = centreOf(entryOf(KindResistor).itemRect);
    app.mouse.hoverX = int(resistor.x);
    app.mouse.hoverY = int(resistor.y);
    platform.clock = 10;
    paletteHover(app, resistor.x, resistor.y);
    const std::string name = componentInfo(KindResistor).name;
    // Half a second after the hover no tooltip is drawn; at 0.61 seconds the component's name is
    // drawn once.
    for (const auto& [at, shown] : {std::pair{10.5, false}, std::pair{10.61, true}}) {
        platform.clock = at;
        RecordingGfx tooltip;
        paintPaletteTooltips(app, tooltip);
        EXPECT_EQ(std::ranges::count(tooltip.texts(), name), shown ? 1 : 0) << at;
    }
}

} // namespace
} // namespace kestrovale
