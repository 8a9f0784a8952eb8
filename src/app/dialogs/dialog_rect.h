#pragma once
// Places of controls in the owned windows, in client pixels.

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

} // namespace kestrovale
