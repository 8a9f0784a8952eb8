#pragma once
// Places of controls in the owned windows, in client pixels, and how a window taller than the
// screen allows still shows its buttons.

#include <algorithm>
#include <cmath>

namespace kestrovale {

struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const DialogRect&, const DialogRect&) = default;
};

// A size laid out at 96 dpi, at the interface scale.
inline int scaledPixels(float pixels, float uiScale) {
    return int(std::lround(pixels * uiScale));
}

// The top of a window, from its first pixel down to `bottom`, as the window shows it: whole, or
// in a scrolling viewport `viewport` high when the window would be taller than the screen allows.
// What lies below the band moves up by shift().
struct ScrollBand {
    int bottom = 0;
    int viewport = 0;
    bool scrolls() const { return viewport < bottom; }
    int shift() const { return bottom - viewport; }
    DialogRect below(DialogRect r) const { return {r.x, r.y - shift(), r.width, r.height}; }
};

// Fits a window of client height `height` whose top `bandBottom` pixels may scroll into `limit`
// (0: no limit); the band keeps at least `minimumViewport` in view. Shortens `height` to match.
inline ScrollBand fitScrollBand(int& height, int bandBottom, int limit, int minimumViewport) {
    ScrollBand band{bandBottom, bandBottom};
    if (limit > 0 && height > limit)
        band.viewport = std::max(std::min(minimumViewport, bandBottom), bandBottom - (height - limit));
    height -= band.shift();
    return band;
}

} // namespace kestrovale
