/*
 * Splits the client area into bands scaled by uiScale. When a results view is open, the middle
 * band goes to that view's own layout.
 */
#include "app/layout.h"

#include "app/app_state.h"

#include <algorithm>

namespace kestrovale {

void layoutWindow(App& app) {
    const float s = app.uiScale, w = app.clientWidth, h = app.clientHeight;
    const float toolbarBottom = 48 * s, statusTop = h - 28 * s, paletteRight = 236 * s;
    // The strip takes 30 % of the height, kept between 160 and 300 scaled pixels: at scale 1 and
    // height 800 it is 240 px. When hidden it takes nothing, and the canvas reaches the status
    // bar.
    const float scopeHeight = app.scopeVisible ? std::clamp(0.3f * h, 160 * s, 300 * s) : 0;
    WindowAreas& a = app.areas;
    a.toolbar = {0, 0, w, toolbarBottom};
    a.palette = {0, toolbarBottom, paletteRight, statusTop};
    a.canvas = {paletteRight, toolbarBottom, w, statusTop - scopeHeight};
    a.scope = {paletteRight, statusTop - scopeHeight, w, statusTop};
    a.status = {0, statusTop, w, h};
    if (app.waveformsOpen || app.responseOpen) {
        // Out of reach of every hit test while a view of results covers them.
        const FloatRect nowhere{-9, -9, -9, -9};
        a.palette = a.canvas = a.scope = nowhere;
        const FloatRect view{0, toolbarBottom, w, statusTop};
        // Waveforms takes the band when both views are flagged open.
        if (app.waveformsOpen)
            layoutWaveforms(app.waveLayout, app.waves, view, s);
        else
            layoutResponse(app.responseLayout, app.response, view, s);
    }
}

} // namespace kestrovale
