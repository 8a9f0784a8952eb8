#pragma once
// Colours as the drawing interface takes them: straight (not premultiplied) floats 0..1.

namespace kestrovale {

struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// A colour from 0xRRGGBB.
constexpr Color rgb(unsigned value, float alpha = 1) {
    return {float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f,
            float(value & 0xFF) / 255.0f, alpha};
}

constexpr Color withAlpha(Color color, float alpha) {
    color.a = alpha;
    return color;
}

// Every channel, alpha included, a fraction t of the way from `from` to `to`.
constexpr Color mix(Color from, Color to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

} // namespace kestrovale
