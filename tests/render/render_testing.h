#pragma once
// Small helpers shared by the rendering tests.

#include "model/element.h"
#include "render/color.h"

#include <cmath>
#include <string>

namespace kestrovale {

inline bool sameColor(Color a, Color b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
           std::abs(a.a - b.a) < 1e-4f;
}

// An element of `kind` with its first point at a and its second at b.
inline ElementPtr elementAt(int kind, IntPoint a, IntPoint b = {}, const std::string& label = "") {
    ElementPtr e = createElement(kind);
    e->x1 = a.x;
    e->y1 = a.y;
    e->x2 = b.x;
    e->y2 = b.y;
    e->label = label;
    return e;
}

} // namespace kestrovale
