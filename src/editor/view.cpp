#include "editor/view.h"

#include "sim/sim.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kestrovale {

FloatPoint pixelToGrid(const View& view, float px, float py) {
    return {(px - view.originX) / view.scale, (py - view.originY) / view.scale};
}

FloatPoint gridToPixel(const View& view, FloatPoint grid) {
    return {grid.x * view.scale + view.originX, grid.y * view.scale + view.originY};
}

namespace {

// Held at the grid's edge, so that a point beyond it never wraps around to the other side.
int gridCoordinate(float v) {
    if (std::isnan(v)) return 0;
    return int(std::clamp(std::round(double(v)), double(INT_MIN), double(INT_MAX)));
}

// The view goes no further than the grid: the grid point at the client origin stays within it.
void keepOnTheGrid(View& view) {
    const float limit = 2147483648.0f * view.scale;
    view.originX = std::clamp(view.originX, -limit, limit);
    view.originY = std::clamp(view.originY, -limit, limit);
}

} // namespace

IntPoint snapToGrid(FloatPoint grid) {
    return {gridCoordinate(grid.x), gridCoordinate(grid.y)};
}

void zoomAt(View& view, float px, float py, float factor, float uiScale) {
    const float scale = std::clamp(view.scale * factor, 5 * uiScale, 120 * uiScale);
    view.originX = px - scale * ((px - view.originX) / view.scale);
    view.originY = py - scale * ((py - view.originY) / view.scale);
    view.scale = scale;
    keepOnTheGrid(view);
}

void fitView(View& view, FloatRect bounds, FloatRect canvas, float uiScale) {
    const float margin = 2;
    const float left = bounds.left - margin, right = bounds.right + margin;
    const float top = bounds.top - margin, bottom = bounds.bottom + margin;
    const float w = std::max(50.0f, canvas.right - canvas.left);
    const float h = std::max(50.0f, canvas.bottom - canvas.top);
    view.scale = std::clamp(std::min(w / (right - left), h / (bottom - top)), 8 * uiScale, 34 * uiScale);
    view.originX = canvas.left + w / 2 - (right + left) / 2 * view.scale;
    view.originY = canvas.top + h / 2 - (bottom + top) / 2 * view.scale;
}

void resetView(View& view, FloatRect canvas, float uiScale) {
    view.scale = referenceViewScale * uiScale;
    view.originX = (canvas.left + canvas.right) / 2;
    view.originY = (canvas.top + canvas.bottom) / 2;
}

void panView(View& view, float dx, float dy) {
    view.originX += dx;
    view.originY += dy;
    keepOnTheGrid(view);
}

Element* elementAt(const ElementList& elements, FloatPoint p, const View& view, float uiScale) {
    const float tolerance = std::max(0.45f, 7 * uiScale / view.scale);
    for (bool wires : {false, true}) {
        for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
            Element& e = **it;
            if ((e.kind == KindWire) == wires && e.hitTest(p, tolerance)) return &e;
        }
    }
    return nullptr;
}

std::optional<IntPoint> connectionPointAt(Sim& sim, FloatPoint p, const View& view, float uiScale) {
    if (sim.needsRebuild) sim.build();
    const float radius = std::clamp(6 * uiScale / view.scale, 0.25f, 0.45f);
    std::optional<IntPoint> nearest;
    float best = radius * radius;
    for (const Junction& j : sim.junctions) {
        const float dx = float(j.point.x) - p.x, dy = float(j.point.y) - p.y;
        const float d = dx * dx + dy * dy;
        if (d <= best) {
            best = d;
            nearest = j.point;
        }
    }
    return nearest;
}

std::optional<HandleHit> handleAt(const ElementList& elements, float px, float py, const View& view,
                                  float uiScale) {
    const float reach = 7 * uiScale;
    const auto near = [&](int gx, int gy) {
        const FloatPoint pixel = gridToPixel(view, {float(gx), float(gy)});
        return std::abs(pixel.x - px) <= reach && std::abs(pixel.y - py) <= reach;
    };
    for (const ElementPtr& e : elements) {
        if (!e->selected || !e->isTwoPoint()) continue;
        if (near(e->x1, e->y1)) return HandleHit{e.get(), 0};
        if (near(e->x2, e->y2)) return HandleHit{e.get(), 1};
    }
    return std::nullopt;
}

bool contains(FloatRect rect, float x, float y) {
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

} // namespace kestrovale
