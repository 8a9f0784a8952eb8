/*
 * Computes the bounding union of two rectangles and the shortest distance from a point to a line
 * segment.
 */
#include "model/geometry.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

FloatRect unite(const FloatRect& a, const FloatRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

float distanceToSegment(FloatPoint p, FloatPoint a, FloatPoint b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = 0;
    // t is where p projects onto a-b, clamped to 0..1 so the nearest point is an end when the
    // projection falls outside. For p=(5,5), a=(0,0), b=(10,0): t=0.5, nearest (5,0), distance 5.
    if (lengthSquared > 0) t = std::clamp(((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / lengthSquared, 0.0, 1.0);
    const double cx = a.x + t * dx - p.x, cy = a.y + t * dy - p.y;
    return float(std::sqrt(cx * cx + cy * cy));
}

} // namespace kestrovale
