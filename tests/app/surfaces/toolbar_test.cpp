/*
 * Tests the toolbar. layoutToolbar places items left to right at each UI scale and moves whatever
 * does not fit into a trailing overflow item. Window presses and moves are routed to items, menus
 * and commands, and the painters draw the pressed and active looks and a delayed tooltip. The
 * fixture's constructor paints once, which lays the bar out, so items exist before each test body;
 * tests that change width or scale call layoutWindow and layoutToolbar again. A separate test
 * checks that drawToolbarIcon's strokes are pixel-aligned and stay inside the button at fractional
 * scales.
 */
#include "app/surfaces/toolbar.h"

#include "app/app_fixture.h"
#include "app/commands.h"
#include "app/surfaces/menus.h"
#include "app/window.h"
#include "render/recording_gfx.h"
#include "render/theme.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrovale {
namespace {

class Toolbar : public test::AppTest {
  protected:
    test::LanguageScope english{English};
    RecordingGfx gfx;

    Toolbar() { paintToolbar(app, gfx); }

    // Throws instead of returning a dangling reference when no item carries the command, so a
    // missing button fails with its id.
    const ToolbarItem& itemFor(int command) {
        for (const ToolbarItem& item : app.toolbar.items)
            if (item.commandId == command) return item;
        throw std::runtime_error("no toolbar item for " + std::to_string(command));
    }
    static FloatPoint centre(const FloatRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // Paints into a fresh recorder so that only this paint's calls are counted.
    RecordingGfx paintAgain() {
        RecordingGfx again;
        paintToolbar(app, again);
        return again;
    }
    // Returns the tooltip's texts as they would be painted now; the result is empty during the
    // delay and over items that have no tooltip.
    std::vector<std::string> tooltip() {
        RecordingGfx box;
        paintToolbarTooltip(app, box);
        return box.texts();
    }
};

TEST_F(Toolbar, ItemsAreLaidOutInOrderAtEveryScale) {
    for (float s : {1.0f, 1.5f, 2.0f}) {
        app.uiScale = s;
        // The window grows with the scale, so all 23 items fit at every scale.
        app.clientWidth = 1440 * s;
        layoutWindow(app);
        layoutToolbar(app, gfx);
        const std::vector<ToolbarItem>& items = app.toolbar.items;
        ASSERT_EQ(items.size(), 23u);
        // Items start 10 scaled pixels in and sit 2 apart. Buttons are 36 wide, separators 13,
        // menus their label plus 22 and tabs their bold label plus 30; at scale 1 a menu with a
        // 40-pixel label starting at 10 ends at 72.
        float x = 10 * s;
        for (const ToolbarItem& item : items) {
            float width = 36 * s;
            if (item.itemKind == ToolbarItemKind::Separator) width = 13 * s;
            if (item.itemKind == ToolbarItemKind::Menu)
                width = gfx.measureText(item.label, 14 * s, false).x + 22 * s;
            if (item.itemKind == ToolbarItemKind::Tab)
                width = gfx.measureText(item.label, 14 * s, true).x + 30 * s;
            EXPECT_FLOAT_EQ(item.itemRect.left, x);
            EXPECT_FLOAT_EQ(item.itemRect.right, x + width);
            // Every item spans y 7 to 41, scaled.
            EXPECT_FLOAT_EQ(item.itemRect.top, 7 * s);
            EXPECT_FLOAT_EQ(item.itemRect.bottom, 41 * s);
            x += width + 2 * s;
        }
    }
    EXPECT_EQ(app.toolbar.items[0].label, "File");
    // The last item, index 22, is Settings; its tooltip puts the shortcut in parentheses after the
    // label.
    EXPECT_EQ(toolbarTooltip(app.toolbar.items[22]), "Settings (Ctrl+,)");
    test::LanguageScope slovak(Slovak);
    // Labels follow the language at layout time, so Slovak needs another layoutToolbar.
    layoutToolbar(app, gfx);
    EXPECT_EQ(app.toolbar.items[0].label, "Súbor");
    EXPECT_EQ(toolbarTooltip(itemFor(CommandRun)), "Spustiť / pozastaviť (medzerník)");
}

// What the user can reach: the names of the buttons shown and of the "»" menu's lines.
std::vector<std::string> reachable(App& app) {
    // Takes tool buttons by label and overflow-menu lines by their text up to the tab before the
    // shortcut. Separators and the overflow button itself are skipped.
    std::vector<std::string> names;
    for (const ToolbarItem& item : app.toolbar.items)
        if (item.itemKind != ToolbarItemKind::Separator && item.itemKind != ToolbarItemKind::Overflow)
            names.push_back(item.label);
    for (const MenuItem& line : overflowMenu(app))
        if (!line.isSeparator()) names.push_back(line.text.substr(0, line.text.find('\t')));
    return names;
}

TEST_F(Toolbar, EveryCommandStaysWithinReachAtAnyWidth) {
    for (const int language : {English, Slovak}) {
        test::LanguageScope speaking(language);
        // At 4000 pixels nothing overflows, so this is the full list of the 18 names.
        app.clientWidth = 4000;
        layoutWindow(app);
        layoutToolbar(app, gfx);
        const std::vector<std::string> everything = reachable(app);
        ASSERT_EQ(everything.size(), 18u);
        for (const float s : {1.0f, 1.5f, 2.0f}) {
            // Every language, scale and width must reach the same names in the same order, whether
            // from the bar or from the overflow menu.
            for (const float width : {420.0f, 600.0f, 800.0f, 1000.0f, 1200.0f}) {
                app.uiScale = s;
                app.clientWidth = width * s;
                layoutWindow(app);
                layoutToolbar(app, gfx);
                const std::string where =
                    std::to_string(language) + " at " + std::to_string(width) + " × " + std::to_string(s);
                EXPECT_EQ(reachable(app), everything) << where;
                const ToolbarState& bar = app.toolbar;
                // The bar keeps a right margin of 10 scaled pixels and never ends on a separator.
                EXPECT_LE(bar.items.back().itemRect.right, app.clientWidth - 10 * s) << where;
                EXPECT_NE(bar.items.back().itemKind, ToolbarItemKind::Separator) << where;
                const bool overflowing = bar.items.back().itemKind == ToolbarItemKind::Overflow;
                // The overflow item is there exactly when some items are hidden.
                EXPECT_EQ(overflowing, !bar.hidden.empty()) << where;
                // The narrowest window allowed still shows every button, only closer together.
                if (width >= 1000) {
                    EXPECT_FALSE(overflowing) << where;
                }
            }
        }
        // Reset so that the next language's full-width pass runs at scale 1.
        app.uiScale = 1;
    }
}

TEST_F(Toolbar, TheOverflowMenuRunsWhatDidNotFit) {
    // At 600 pixels the bar overflows and ends with the overflow item.
    app.clientWidth = 600;
    layoutWindow(app);
    layoutToolbar(app, gfx);
    const ToolbarItem more = app.toolbar.items.back();
    ASSERT_EQ(more.itemKind, ToolbarItemKind::Overflow);
    // With the strip on, its overflow line has to carry the checkmark that the button would show
    // as its active look.
    app.scopeVisible = true;
    // The menu stub returns CommandSettings as the user's choice, so the press also runs that
    // command.
    platform.menuChoice = CommandSettings;
    windowPress(app, int(centre(more.itemRect).x), int(centre(more.itemRect).y));
    ASSERT_EQ(platform.menus.size(), 1u);
    const Menu& shown = platform.menus[0];
    const auto line = [&](int command) {
        return std::ranges::find_if(shown, [&](const MenuItem& i) { return i.id == command; });
    };
    ASSERT_NE(line(CommandSettings), shown.end());
    EXPECT_EQ(line(CommandSettings)->text, "Settings\tCtrl+,");
    ASSERT_NE(line(CommandScopeStrip), shown.end());
    EXPECT_TRUE(line(CommandScopeStrip)->checked) << "the strip shows, as the button would say";
    EXPECT_EQ(platform.settingsWindowsShown, 1);
    // openMenu is back at 0 once the overflow menu has returned.
    EXPECT_EQ(app.toolbar.openMenu, 0);
}

TEST_F(Toolbar, AMenuButtonLooksPressedWhileItsMenuIsOpen) {
    const ToolbarItem view = itemFor(MenuView);
    // The pressed look is a filled round rect in accent at alpha 0.18, starting at the View
    // button's left edge.
    const Color pressed = withAlpha(palette().accent, 0.18f);
    const auto pressedLook = [&](const RecordingGfx& painted) {
        return std::ranges::count_if(painted.callsOf(Op::RoundRect), [&](const Call& c) {
            return c.filled && c.color == pressed && c.rect.left == view.itemRect.left;
        });
    };
    EXPECT_EQ(pressedLook(paintAgain()), 0);
    // The platform paints the window before the menu shows; the button looks pressed then.
    long whileOpen = -1;
    // whileMenuShown runs while the platform shows the menu, so the paint inside it sees the
    // open-menu state; −1 would mean it never ran.
    platform.whileMenuShown = [&] { whileOpen = pressedLook(paintAgain()); };
    windowPress(app, int(centre(view.itemRect).x), int(centre(view.itemRect).y));
    EXPECT_EQ(whileOpen, 1);
    // Once the menu has returned, the pressed look is gone.
    EXPECT_EQ(pressedLook(paintAgain()), 0);
}

TEST_F(Toolbar, TooltipShowsHalfASecondAfterTheHoverBegan) {
    const FloatPoint undo = centre(itemFor(CommandUndo).itemRect);
    platform.clock = 10;
    windowMove(app, int(undo.x), int(undo.y));
    EXPECT_EQ(app.toolbar.items[std::size_t(app.toolbar.hoveredItem)].commandId, CommandUndo);
    ASSERT_FALSE(platform.timers.empty());
    // The hover asks for a 550 ms TooltipTimer; the tooltip appears between 0.4 and 0.6 seconds
    // after the hover began.
    EXPECT_EQ(platform.timers.back(), std::make_pair(TooltipTimer, 550));
    platform.clock = 10.4;
    EXPECT_TRUE(tooltip().empty());
    platform.clock = 10.6;
    EXPECT_EQ(tooltip(), std::vector<std::string>{"Undo (Ctrl+Z)"});
    // Menu buttons have no tooltip; leaving the window forgets the hover.
    const FloatPoint file = centre(itemFor(MenuFile).itemRect);
    windowMove(app, int(file.x), int(file.y));
    // Ten seconds later a menu button still shows no tooltip.
    platform.clock = 20;
    EXPECT_TRUE(tooltip().empty());
    windowLeave(app);
    EXPECT_EQ(app.toolbar.hoveredItem, -1);
}

TEST_F(Toolbar, SeparatorsAreNeverHoveredNorPressed) {
    // Item 5 is a separator, the gap between two groups.
    const FloatRect gap = app.toolbar.items[5].itemRect;
    ASSERT_EQ(app.toolbar.items[5].itemKind, ToolbarItemKind::Separator);
    EXPECT_EQ(toolbarItemAt(app, centre(gap).x, centre(gap).y), -1);
    windowPress(app, int(centre(gap).x), int(centre(gap).y));
    EXPECT_TRUE(platform.menus.empty());
    // The point (5, 24) lies in the 10-pixel left margin before the first item.
    EXPECT_EQ(toolbarItemAt(app, 5, 24), -1);
}

TEST_F(Toolbar, PressesOpenMenusBelowTheButtonAndRunIconCommands) {
    const ToolbarItem edit = itemFor(MenuEdit);
    windowPress(app, int(centre(edit.itemRect).x), int(centre(edit.itemRect).y));
    ASSERT_EQ(platform.menus.size(), 1u);
    EXPECT_EQ(platform.menus[0].front().id, CommandUndo);
    // Menus open at the button's left edge, 2 pixels below its bottom.
    EXPECT_EQ(platform.menuPositions[0],
              std::make_pair(int(edit.itemRect.left), int(edit.itemRect.bottom + 2)));

    const FloatPoint scope = centre(itemFor(CommandScopeStrip).itemRect);
    windowPress(app, int(scope.x), int(scope.y));
    EXPECT_TRUE(app.scopeVisible);
    const FloatPoint run = centre(itemFor(CommandRun).itemRect);
    windowPress(app, int(run.x), int(run.y));
    EXPECT_TRUE(app.simRunning);
}

TEST_F(Toolbar, RunAndOscilloscopeLookActiveWhileOn) {
    const auto accentFills = [&](const RecordingGfx& painted) {
        int count = 0;
        for (const Call& c : painted.callsOf(Op::RoundRect))
            if (c.filled && c.color == withAlpha(palette().accent, 0.22f)) ++count;
        return count;
    };
    // The Schematic tab is the one active item while everything is off.
    EXPECT_EQ(accentFills(paintAgain()), 0);
    app.simRunning = true;
    const RecordingGfx running = paintAgain();
    EXPECT_EQ(accentFills(running), 1);
    // The pause icon: two bars in the accent colour, and no triangle.
    const FloatRect runRect = itemFor(CommandRun).itemRect;
    int bars = 0;
    // Filled accent rects whose top-left corner is inside the Run button are the pause icon's
    // bars.
    for (const Call& c : running.callsOf(Op::RoundRect))
        if (c.filled && c.color == palette().accent && contains(runRect, c.rect.left, c.rect.top)) ++bars;
    EXPECT_EQ(bars, 2);
    app.scopeVisible = true;
    // Turning the strip on adds its own active fill to Run's.
    EXPECT_EQ(accentFills(paintAgain()), 2);
}

// Straight strokes of a whole number of pixels land where they cover whole pixels, and every
// icon stays inside its button, at every scale.
TEST(ToolbarIcons, SharpAndInsideTheirButtonAtEveryScale) {
    // The eleven icons checked.
    const ToolbarIcon icons[] = {ToolbarIcon::Undo,         ToolbarIcon::Redo,    ToolbarIcon::Rotate,
                                 ToolbarIcon::Delete,       ToolbarIcon::Run,     ToolbarIcon::Pause,
                                 ToolbarIcon::SingleStep,   ToolbarIcon::Reset,   ToolbarIcon::FitView,
                                 ToolbarIcon::Oscilloscope, ToolbarIcon::Settings};
    for (float s : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 3.0f}) {
        for (ToolbarIcon icon : icons) {
            RecordingGfx gfx;
            // A fractional centre x of 100.3 scaled checks that strokes snap to pixels instead of
            // taking on the centre's fraction.
            const FloatPoint centre{100.3f * s, 24 * s};
            drawToolbarIcon(gfx, icon, centre, 16 * s, {0, 0, 0, 1});
            ASSERT_FALSE(gfx.calls.empty());
            // Buttons are 36 scaled pixels wide, so every point must lie within 18 of the centre.
            const float half = 18 * s; // half the button
            for (const Call& c : gfx.calls) {
                for (FloatPoint p : c.points) {
                    EXPECT_LE(std::abs(p.x - centre.x), half);
                    EXPECT_LE(std::abs(p.y - centre.y), half);
                }
                if (c.op != Op::Line) continue;
                EXPECT_EQ(c.width, std::round(c.width)) << int(icon) << " at " << s;
                // An odd-width stroke covers whole pixels when centred on .5, and an even one when
                // centred on a whole coordinate; a 1-pixel line at y 24.5 fills exactly row 24.
                const float wanted = int(c.width) % 2 ? 0.5f : 0.0f;
                for (FloatPoint p : c.points) {
                    // Only the coordinate across the stroke is checked: x for vertical lines and y
                    // for every other line.
                    const bool vertical = c.points[0].x == c.points[1].x;
                    const float across = vertical ? p.x : p.y;
                    EXPECT_FLOAT_EQ(across - std::floor(across), wanted) << int(icon) << " at " << s;
                }
            }
        }
    }
}

} // namespace
} // namespace kestrovale
