/*
 * Tests how the main window turns mouse input into panning, zooming, tool changes and cursor
 * shapes, and what the canvas paints: grid dots, selection handles, wire previews and the
 * selection box. Each test runs on a fixture view of scale 20 with its origin at pixel (600, 400),
 * and the pixel coordinates in the tests are worked out from those numbers. Some tests paint
 * first, because palette entries and scrolling depend on the layout from the last paint. Painting
 * goes to a recording Gfx, whose calls are then counted or matched against expected shapes.
 */
#include "app/window.h"

#include "app/app_fixture.h"
#include "app/files/open_document.h"
#include "app/self_check/scripted_user.h"
#include "app/views/canvas_view.h"
#include "render/recording_gfx.h"
#include "render/theme.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrovale {
namespace {

class Window : public test::AppTest {
protected:
    // Scale 20 pixels per grid unit and origin (600, 400). Under this view, pixel x 800 is grid x
    // 10.
    Window() { app.view = {20, 600, 400}; }
};

TEST_F(Window, RightDragPansOnceBeyondFourPixelsAndOpensNothing) {
    app.editor.currentTool = KindResistor;
    windowButtonDown(app, MouseButton::Right, 700, 500);
    // The move is 3 px across and 4 px down. Neither axis goes beyond 4 px, so no pan starts, even
    // though the straight-line distance is 5.
    windowMove(app, 703, 496);
    EXPECT_EQ(app.editor.dragState, DragState::Idle);
    EXPECT_EQ(app.view.originX, 600);
    // 5 px on x passes the threshold, and the origin jumps by the full 5 at once, from 600 to 605.
    windowMove(app, 705, 500);
    EXPECT_EQ(app.editor.dragState, DragState::Panning);
    // The first pan step covers the whole way from the press.
    EXPECT_EQ(app.view.originX, 605);
    windowMove(app, 715, 520);
    EXPECT_EQ(app.view.originX, 615);
    EXPECT_EQ(app.view.originY, 420);
    windowButtonUp(app, MouseButton::Right, 715, 520);
    EXPECT_EQ(app.editor.dragState, DragState::Idle);
    // A pan keeps the placing tool, unlike the plain right click tested below.
    EXPECT_EQ(app.editor.currentTool, KindResistor);
}

TEST_F(Window, PanThresholdScalesWithTheInterface) {
    app.uiScale = 2;
    windowButtonDown(app, MouseButton::Middle, 700, 500);
    // With uiScale 2 the threshold doubles to 8 px: a move of 8 does not pan, and a move of 9
    // does.
    windowMove(app, 708, 500);
    EXPECT_EQ(app.editor.dragState, DragState::Idle);
    windowMove(app, 709, 500);
    EXPECT_EQ(app.editor.dragState, DragState::Panning);
}

TEST_F(Window, RightClickWithAPlacingToolReturnsToSelectionWhereTheButtonComesUp) {
    const struct {
        int pressX, releaseX;
        bool backToSelection;
    } cases[] = {{700, 700, true}, {100, 700, true}, {700, 100, false}}; // x 100 is the palette
    // Only the release position decides. A press over the palette that ends in the canvas still
    // returns to selection, while a release over the palette keeps the tool.
    for (const auto& c : cases) {
        app.editor.currentTool = KindResistor;
        windowButtonDown(app, MouseButton::Right, c.pressX, 500);
        windowButtonUp(app, MouseButton::Right, c.releaseX, 500);
        EXPECT_EQ(app.editor.currentTool == SelectTool, c.backToSelection) << c.pressX << " → " << c.releaseX;
    }
}

TEST_F(Window, WheelZoomsTheCanvasAboutTheMouseAndScrollsThePalette) {
    windowWheel(app, 800, 300, 120);
    // One step up scales by 1.15, so 20 becomes 23. The grid point under the pointer stays at (800
    // − 600) / 20 = 10.
    EXPECT_FLOAT_EQ(app.view.scale, 23);
    EXPECT_FLOAT_EQ(pixelToGrid(app.view, 800, 300).x, 10);
    windowWheel(app, 800, 300, -120);
    EXPECT_FLOAT_EQ(app.view.scale, 20);

    RecordingGfx gfx;
    // The palette's scroll needs the layout from a paint before the wheel can reach it.
    paintWindow(app, gfx);
    windowWheel(app, 100, 400, -120);
    EXPECT_EQ(app.palette.scroll, 60);
    EXPECT_FLOAT_EQ(app.view.scale, 20);
}

TEST_F(Window, WheelOverAPotentiometerTurnsItInsteadOfZooming) {
    Element& pot = place(KindPot, {10, 5});
    const double before = pot.prop("pos")->value;
    const FloatPoint at = gridToPixel(app.view, {10, 5});
    // Cleared first so that only the wheel can have set it again.
    app.sim.needsRestamp = false;
    windowWheel(app, int(at.x), int(at.y), 120);
    EXPECT_NE(pot.prop("pos")->value, before);
    EXPECT_TRUE(app.sim.needsRestamp);
    EXPECT_TRUE(app.document.modified);
    EXPECT_FLOAT_EQ(app.view.scale, 20);
}

TEST_F(Window, CursorShowsWhatAPressWouldDo) {
    place(KindWire, {0, 0}, {10, 0});
    place(KindSwitch, {0, 5}, {4, 5});
    const auto cursorAtGrid = [&](FloatPoint p) {
        const FloatPoint px = gridToPixel(app.view, p);
        return cursorAt(app, int(px.x), int(px.y));
    };
    EXPECT_EQ(cursorAtGrid({0, 0}), CursorShape::Cross); // a wire end
    EXPECT_EQ(cursorAtGrid({5, 0}), CursorShape::Move); // the middle of a wire
    EXPECT_EQ(cursorAtGrid({2, 5}), CursorShape::Hand); // a switch
    EXPECT_EQ(cursorAtGrid({5, 10}), CursorShape::Arrow);
    // The palette shows a hand at y 400 but not near the top at y 10.
    EXPECT_EQ(cursorAt(app, 100, 400), CursorShape::Hand); // palette
    EXPECT_EQ(cursorAt(app, 100, 10), CursorShape::Arrow);
    app.editor.currentTool = KindResistor;
    EXPECT_EQ(cursorAtGrid({5, 10}), CursorShape::Cross);
    app.editor.dragState = DragState::Panning;
    EXPECT_EQ(cursorAtGrid({5, 10}), CursorShape::Move);
}

TEST_F(Window, LeavingForgetsTheHover) {
    windowMove(app, 800, 400);
    EXPECT_TRUE(app.mouse.inCanvas);
    app.palette.hoveredKind = KindResistor;
    windowLeave(app);
    EXPECT_FALSE(app.mouse.inCanvas);
    // Leaving the window also resets the hover position.
    EXPECT_EQ(app.mouse.hoverX, -1000);
    EXPECT_EQ(app.palette.hoveredKind, -1);
}

TEST_F(Window, PressesInTheCanvasSnapAndInThePaletteChooseTools) {
    // Snapping rounds to the nearest grid point: (651 − 600) / 20 = 2.55 rounds to 3, and (389 −
    // 400) / 20 = −0.55 rounds to −1.
    windowPress(app, 651, 389);
    EXPECT_EQ(app.editor.lastSnappedPoint, (IntPoint{3, -1}));
    RecordingGfx gfx;
    paintWindow(app, gfx);
    const PaletteEntry& wire = app.palette.entries[1];
    windowPress(app, int(wire.itemRect.left + 20), int(wire.itemRect.top + 10));
    EXPECT_EQ(app.editor.currentTool, wire.kind);
}

TEST_F(Window, EmptyCanvasShowsTheHintAndASparseGridWhenZoomedOut) {
    test::LanguageScope english(English);
    // At scale 8 only points whose coordinates are multiples of 5 get a dot, each with radius 1.5.
    app.view.scale = 8;
    RecordingGfx gfx;
    paintCanvas(app, gfx);
    const std::vector<std::string> texts = gfx.texts();
    EXPECT_EQ(std::ranges::count(texts, "Empty circuit"), 1);
    int dots = 0;
    for (const Call& c : gfx.callsOf(Op::Circle)) {
        const FloatPoint g = pixelToGrid(app.view, c.points[0].x, c.points[0].y);
        EXPECT_EQ(std::lround(g.x) % 5, 0);
        EXPECT_EQ(std::lround(g.y) % 5, 0);
        EXPECT_FLOAT_EQ(c.radius, 1.5f);
        ++dots;
    }
    EXPECT_GT(dots, 0);
}

TEST_F(Window, DenseGridMarksEveryFifthPointLarger) {
    // At scale 10 every point is drawn: multiples of 5 on both axes get radius 1.5, all others
    // 0.9.
    app.view = {10, 300, 100};
    RecordingGfx gfx;
    paintCanvas(app, gfx);
    for (const Call& c : gfx.callsOf(Op::Circle)) {
        const FloatPoint g = pixelToGrid(app.view, c.points[0].x, c.points[0].y);
        const bool major = std::lround(g.x) % 5 == 0 && std::lround(g.y) % 5 == 0;
        EXPECT_FLOAT_EQ(c.radius, major ? 1.5f : 0.9f);
    }
    // The grid covers the canvas up to its far edges.
    const auto circles = gfx.callsOf(Op::Circle);
    const auto farthest = std::ranges::max(circles, {}, [](const Call& c) { return c.points[0].x; });
    EXPECT_GE(farthest.points[0].x, app.areas.canvas.right);
}

TEST_F(Window, SelectedTwoPointElementsShowBothEndHandles) {
    Element& r = place(KindResistor, {0, 0}, {4, 0});
    r.selected = true;
    RecordingGfx gfx;
    paintCanvas(app, gfx);
    int handles = 0;
    for (const Call& c : gfx.callsOf(Op::RoundRect))
        if (c.rect.right - c.rect.left == 9 && c.filled) ++handles;
    EXPECT_EQ(handles, 2);
}

// Marks of selected elements out of sight are not drawn: a large selection would cost the frame.
TEST_F(Window, OnlySelectedElementsInSightGetMarks) {
    // Clears the circuit each time, so the call count comes from that one element alone.
    const auto callsPainted = [&](int kind, IntPoint from, bool selected) {
        app.sim.circuit.elements.clear();
        place(kind, from, {from.x + 4, from.y}).selected = selected;
        RecordingGfx gfx;
        paintCanvas(app, gfx);
        return gfx.calls.size();
    };
    for (const int kind : {KindResistor, KindWire}) {
        EXPECT_GT(callsPainted(kind, {0, 0}, true), callsPainted(kind, {0, 0}, false)) << kind;
        // An element far outside the view paints the same number of calls whether selected or not.
        EXPECT_EQ(callsPainted(kind, {5000, 5000}, true), callsPainted(kind, {5000, 5000}, false)) << kind;
        EXPECT_EQ(callsPainted(kind, {-5000, 0}, true), callsPainted(kind, {-5000, 0}, false)) << kind;
    }
}

TEST_F(Window, ADrawnWireShowsItsPathWithTheCornerHorizontalFirst) {
    const struct {
        IntPoint end;
        std::vector<FloatPoint> path; // grid points
    } cases[] = {{{3, 2}, {{0, 0}, {3, 0}, {3, 2}}}, {{0, 5}, {{0, 0}, {0, 5}}}};
    for (const auto& c : cases) {
        // A fresh scripted user per case, with the release at the end of each loop, keeps the
        // cases from sharing a drag.
        ScriptedUser user(app);
        user.key(Key::W);
        user.press({0, 0});
        user.moveTo(c.end);
        RecordingGfx gfx;
        paintCanvas(app, gfx);
        std::vector<FloatPoint> expected;
        for (const FloatPoint p : c.path)
            expected.push_back(gridToPixel(app.view, p));
        // A straight path reaches the backend as a line.
        const auto drawn = gfx.callsOf(expected.size() == 2 ? Op::Line : Op::Path);
        EXPECT_TRUE(std::ranges::any_of(drawn, [&](const Call& call) { return call.points == expected; }))
            << c.end.x << ", " << c.end.y;
        user.release();
    }
}

TEST_F(Window, ThePlacementPreviewShowsOnlyOverTheCanvas) {
    ScriptedUser user(app);
    ASSERT_TRUE(user.pick(KindResistor));
    const auto callsWithPointerAt = [&](int x, int y) {
        windowMove(app, x, y);
        RecordingGfx gfx;
        paintCanvas(app, gfx);
        return gfx.calls.size();
    };
    // More calls are drawn with the pointer in the canvas at x 700 than over the palette at x 100.
    EXPECT_GT(callsWithPointerAt(700, 450), callsWithPointerAt(100, 450));
}

TEST_F(Window, ASelectionBoxIsDrawnWhileDragging) {
    ScriptedUser user(app);
    user.press({1, 1});
    user.moveTo({4, 3});
    RecordingGfx gfx;
    paintCanvas(app, gfx);
    const FloatPoint a = user.pixel({1, 1}), b = user.pixel({4, 3});
    const auto boxes = gfx.callsOf(Op::RoundRect);
    EXPECT_TRUE(std::ranges::any_of(boxes, [&](const Call& call) {
        return call.filled && call.rect == FloatRect{a.x, a.y, b.x, b.y};
    }));
    // During a box drag the cursor is an arrow.
    EXPECT_EQ(cursorAt(app, int(b.x), int(b.y)), CursorShape::Arrow);
}

TEST_F(Window, CanvasContextFollowsThePreferences) {
    app.settings.wireColours = 1;
    app.displayVoltageRange = 12;
    DrawContext context = canvasContext(app);
    EXPECT_EQ(context.range, 12);
    // wireColours 1 turns voltage colours off, while the range still follows displayVoltageRange.
    EXPECT_FALSE(context.voltageColours);
    EXPECT_EQ(context.wireColourMode, 1);
    app.voltageColourRange = 3;
    app.settings.wireColours = 0;
    context = canvasContext(app);
    // Once voltageColourRange is set to 3, the range reads 3 instead of 12, and wireColours 0
    // turns voltage colours back on.
    EXPECT_EQ(context.range, 3);
    EXPECT_TRUE(context.voltageColours);
}

} // namespace
} // namespace kestrovale
