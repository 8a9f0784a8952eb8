#pragma once
// The window's views driven by a scripted user: painting them through a recording Gfx, reading
// the status bar and clicking with either button.

#include "app/editing_fixture.h"
#include "app/surfaces/status_bar.h"
#include "app/window.h"
#include "render/recording_gfx.h"

#include <algorithm>
#include <string>

namespace kestrovale::test {

inline FloatPoint centre(const FloatRect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class ViewsTest : public EditingTest {
  protected:
    RecordingGfx gfx;

    std::string status() { return statusBarMessage(app, platform.clock).text; }
    void paint() {
        gfx.calls.clear();
        paintWindow(app, gfx);
    }
    bool drew(const std::string& text) const { return std::ranges::count(gfx.texts(), text) > 0; }
    void pressAt(FloatPoint p, PressKind kind = {}) {
        windowMove(app, int(p.x), int(p.y));
        windowPress(app, int(p.x), int(p.y), kind);
        windowRelease(app);
    }
    void rightClickAt(FloatPoint p) {
        windowButtonDown(app, MouseButton::Right, int(p.x), int(p.y));
        windowButtonUp(app, MouseButton::Right, int(p.x), int(p.y));
    }
};

} // namespace kestrovale::test
