#pragma once

namespace kestrovale {

// A point of the schematic grid.
struct IntPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

struct FloatPoint {
    float x = 0;
    float y = 0;
    friend bool operator==(const FloatPoint&, const FloatPoint&) = default;
};

struct FloatRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    friend bool operator==(const FloatRect&, const FloatRect&) = default;
};

// The smallest rectangle holding both.
FloatRect unite(const FloatRect& a, const FloatRect& b);

// Distance from p to the segment a-b (to a itself when the segment is a point).
float distanceToSegment(FloatPoint p, FloatPoint a, FloatPoint b);

} // namespace kestrovale
