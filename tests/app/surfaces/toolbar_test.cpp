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

    const ToolbarItem& itemFor(int command) {
        for (const ToolbarItem& item : app.toolbar.items)
            if (item.commandId == command) return item;
        throw std::runtime_error("no toolbar item for " + std::to_string(command));
    }
    static FloatPoint centre(const FloatRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    RecordingGfx paintAgain() {
        RecordingGfx again;
        paintToolbar(app, again);
        return again;
    }
    std::vector<std::string> tooltip() {
        RecordingGfx box;
        paintToolbarTooltip(app, box);
        return box.texts();
    }
};

TEST_F(Toolbar, ItemsAreLaidOutInOrderAtEveryScale) {
    for (float s : {1.0f, 1.5f, 2.0f}) {
        app.uiScale = s;
        layoutWindow(app);
        layoutToolbar(app, gfx);
        const std::vector<ToolbarItem>& items = app.toolbar.items;
        ASSERT_EQ(items.size(), 23u);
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
            EXPECT_FLOAT_EQ(item.itemRect.top, 7 * s);
            EXPECT_FLOAT_EQ(item.itemRect.bottom, 41 * s);
            x += width + 2 * s;
        }
    }
    EXPECT_EQ(app.toolbar.items[0].label, "File");
    EXPECT_EQ(app.toolbar.items[22].tooltip, "Settings (Ctrl+,)");
    test::LanguageScope slovak(Slovak);
    layoutToolbar(app, gfx);
    EXPECT_EQ(app.toolbar.items[0].label, "Súbor");
    EXPECT_EQ(itemFor(CommandRun).tooltip, "Spustiť / pozastaviť (medzerník)");
}

TEST_F(Toolbar, TooltipShowsHalfASecondAfterTheHoverBegan) {
    const FloatPoint undo = centre(itemFor(CommandUndo).itemRect);
    platform.clock = 10;
    windowMove(app, int(undo.x), int(undo.y));
    EXPECT_EQ(app.toolbar.items[std::size_t(app.toolbar.hoveredItem)].commandId, CommandUndo);
    ASSERT_FALSE(platform.timers.empty());
    EXPECT_EQ(platform.timers.back(), std::make_pair(TooltipTimer, 550));
    platform.clock = 10.4;
    EXPECT_TRUE(tooltip().empty());
    platform.clock = 10.6;
    EXPECT_EQ(tooltip(), std::vector<std::string>{"Undo (Ctrl+Z)"});
    // Menu buttons have no tooltip; leaving the window forgets the hover.
    const FloatPoint file = centre(itemFor(MenuFile).itemRect);
    windowMove(app, int(file.x), int(file.y));
    platform.clock = 20;
    EXPECT_TRUE(tooltip().empty());
    windowLeave(app);
    EXPECT_EQ(app.toolbar.hoveredItem, -1);
}

TEST_F(Toolbar, SeparatorsAreNeverHoveredNorPressed) {
    const FloatRect gap = app.toolbar.items[5].itemRect;
    ASSERT_EQ(app.toolbar.items[5].itemKind, ToolbarItemKind::Separator);
    EXPECT_EQ(toolbarItemAt(app, centre(gap).x, centre(gap).y), -1);
    windowPress(app, int(centre(gap).x), int(centre(gap).y));
    EXPECT_TRUE(platform.menus.empty());
    EXPECT_EQ(toolbarItemAt(app, 5, 24), -1);
}

TEST_F(Toolbar, PressesOpenMenusBelowTheButtonAndRunIconCommands) {
    const ToolbarItem edit = itemFor(MenuEdit);
    windowPress(app, int(centre(edit.itemRect).x), int(centre(edit.itemRect).y));
    ASSERT_EQ(platform.menus.size(), 1u);
    EXPECT_EQ(platform.menus[0].front().id, CommandUndo);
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
    for (const Call& c : running.callsOf(Op::RoundRect))
        if (c.filled && c.color == palette().accent && contains(runRect, c.rect.left, c.rect.top)) ++bars;
    EXPECT_EQ(bars, 2);
    app.scopeVisible = true;
    EXPECT_EQ(accentFills(paintAgain()), 2);
}

// Straight strokes of a whole number of pixels land where they cover whole pixels, and every
// icon stays inside its button, at every scale.
TEST(ToolbarIcons, SharpAndInsideTheirButtonAtEveryScale) {
    const ToolbarIcon icons[] = {ToolbarIcon::Undo,         ToolbarIcon::Redo,    ToolbarIcon::Rotate,
                                 ToolbarIcon::Delete,       ToolbarIcon::Run,     ToolbarIcon::Pause,
                                 ToolbarIcon::SingleStep,   ToolbarIcon::Reset,   ToolbarIcon::FitView,
                                 ToolbarIcon::Oscilloscope, ToolbarIcon::Settings};
    for (float s : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 3.0f}) {
        for (ToolbarIcon icon : icons) {
            RecordingGfx gfx;
            const FloatPoint centre{100.3f * s, 24 * s};
            drawToolbarIcon(gfx, icon, centre, 16 * s, {0, 0, 0, 1});
            ASSERT_FALSE(gfx.calls.empty());
            const float half = 18 * s; // half the button
            for (const Call& c : gfx.calls) {
                for (FloatPoint p : c.points) {
                    EXPECT_LE(std::abs(p.x - centre.x), half);
                    EXPECT_LE(std::abs(p.y - centre.y), half);
                }
                if (c.op != Op::Line) continue;
                EXPECT_EQ(c.width, std::round(c.width)) << int(icon) << " at " << s;
                const float wanted = int(c.width) % 2 ? 0.5f : 0.0f;
                for (FloatPoint p : c.points) {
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
