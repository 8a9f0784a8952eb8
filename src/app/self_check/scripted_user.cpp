/*
 * Turns grid points into client pixels through the current view and replays gestures through the
 * window's input calls. Each press is preceded by a move to the same pixel. pick turns the palette
 * wheel until its entry's centre can be hit, then clicks it.
 */
#include "app/self_check/scripted_user.h"

#include "app/app_state.h"
#include "app/surfaces/palette.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

namespace {

int pixelInt(float v) {
    // Rounding to the nearest pixel, rather than truncating, keeps each gesture on the pixel
    // closest to the grid point.
    return int(std::lround(v));
}

} // namespace

FloatPoint ScriptedUser::pixel(IntPoint grid) const {
    return gridToPixel(app.view, {float(grid.x), float(grid.y)});
}

bool ScriptedUser::pick(int kind) {
    const FloatRect& area = app.areas.palette;
    const int wheelX = pixelInt((area.left + area.right) / 2),
              wheelY = pixelInt((area.top + area.bottom) / 2);
    // Each turn of the wheel brings the entry closer; the list is finite.
    for (int turn = 0; turn < 200; ++turn) {
        // The layout is redone on every turn, so the entry rectangles are read after the last
        // wheel event.
        layoutPalette(app.palette, area, app.settings.mode == ModeBasic, app.uiScale);
        const auto entry = std::ranges::find_if(
            app.palette.entries, [&](const PaletteEntry& e) { return !e.isHeader && e.kind == kind; });
        // A kind missing from the laid-out list, such as an Extended part in Basic mode, fails at
        // once without scrolling.
        if (entry == app.palette.entries.end()) return false;
        const FloatRect r = entry->itemRect;
        const int x = pixelInt((r.left + r.right) / 2), y = pixelInt((r.top + r.bottom) / 2);
        if (paletteComponentAt(app, float(x), float(y))) {
            windowMove(app, x, y);
            windowPress(app, x, y);
            windowRelease(app);
            // Success means the click really made that kind the current tool.
            return app.editor.currentTool == kind;
        }
        // Up while the entry lies above the visible list, down while below.
        windowWheel(app, wheelX, wheelY, y < wheelY ? 120 : -120);
    }
    // After 200 turns without reaching the entry, the entry is reported as not pickable.
    return false;
}

void ScriptedUser::press(IntPoint grid, PressKind kind) {
    const FloatPoint p = pixel(grid);
    windowMove(app, pixelInt(p.x), pixelInt(p.y));
    windowPress(app, pixelInt(p.x), pixelInt(p.y), kind);
}

void ScriptedUser::moveTo(IntPoint grid) {
    const FloatPoint p = pixel(grid);
    windowMove(app, pixelInt(p.x), pixelInt(p.y));
}

void ScriptedUser::release() {
    windowRelease(app);
}

void ScriptedUser::click(IntPoint grid, PressKind kind) {
    press(grid, kind);
    release();
}

void ScriptedUser::doubleClick(IntPoint grid) {
    click(grid);
    // The first click carries no double flag, so the pair reads as a plain press followed by a
    // double one.
    click(grid, {.doubleClick = true});
}

void ScriptedUser::drag(IntPoint from, IntPoint to) {
    press(from);
    const FloatPoint a = pixel(from), b = pixel(to);
    // The move to the midpoint gives the drag an intermediate position before its end.
    windowMove(app, pixelInt((a.x + b.x) / 2), pixelInt((a.y + b.y) / 2));
    moveTo(to);
    release();
}

void ScriptedUser::key(Key key, KeyModifiers modifiers) {
    onKeyDown(app, key, modifiers);
    onKeyUp(app, key);
}

void ScriptedUser::rightClick(IntPoint grid) {
    const FloatPoint p = pixel(grid);
    windowButtonDown(app, MouseButton::Right, pixelInt(p.x), pixelInt(p.y));
    windowButtonUp(app, MouseButton::Right, pixelInt(p.x), pixelInt(p.y));
}

} // namespace kestrovale
