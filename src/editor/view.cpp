#include "editor/view.h"

#include "sim/sim.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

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

namespace {

// Where a hit test can find the element: near the segment between the ends of a two-point
// element, within the bounds of any other.
FloatRect hitArea(const Element& e) {
    if (!e.isTwoPoint()) return e.bounds();
    return {float(std::min(e.x1, e.x2)), float(std::min(e.y1, e.y2)), float(std::max(e.x1, e.x2)),
            float(std::max(e.y1, e.y2))};
}

// Components before wires, later before earlier, of `latestFirst` (what points to elements).
template <typename LatestFirst>
Element* firstHit(const LatestFirst& latestFirst, FloatPoint p, float tolerance) {
    for (bool wires : {false, true}) {
        for (const auto& element : latestFirst) {
            Element& e = *element;
            if ((e.kind == KindWire) == wires && e.hitTest(p, tolerance)) return &e;
        }
    }
    return nullptr;
}

// The whole list, the last element first.
struct Reversed {
    const ElementList& elements;
    auto begin() const { return elements.rbegin(); }
    auto end() const { return elements.rend(); }
};

} // namespace

ElementIndex::ElementIndex(const ElementList& elements) {
    for (std::size_t i = 0; i < elements.size(); ++i)
        grid.insert(int(i), hitArea(*elements[i]));
}

void ElementIndex::near(FloatPoint p, float reach, std::vector<int>& found) const {
    // A unit more, and more far out where floats are coarse, for the rounding of the tests.
    const float r = reach + 1 + (std::abs(p.x) + std::abs(p.y)) * 1e-6f;
    grid.search({p.x - r, p.y - r, p.x + r, p.y + r}, found);
}

Element* elementAt(const ElementList& elements, FloatPoint p, const View& view, float uiScale,
                   const ElementIndex* index) {
    const float tolerance = std::max(0.45f, 7 * uiScale / view.scale);
    if (!index) return firstHit(Reversed{elements}, p, tolerance);
    std::vector<int> near;
    index->near(p, tolerance, near);
    std::ranges::sort(near, std::ranges::greater{});
    std::vector<Element*> latestFirst;
    latestFirst.reserve(near.size());
    for (const int i : near)
        latestFirst.push_back(elements[std::size_t(i)].get());
    return firstHit(latestFirst, p, tolerance);
}

std::optional<IntPoint> connectionPointAt(Sim& sim, FloatPoint p, const View& view, float uiScale) {
    if (sim.needsRebuild) sim.build();
    const float radius = std::clamp(6 * uiScale / view.scale, 0.25f, 0.45f);
    // Within less than half a unit of p lies one grid point at most: the one p rounds to.
    const IntPoint nearest = snapToGrid(p);
    if (sim.pointLookup.find(nearest, sim.points) < 0) return std::nullopt;
    const float dx = float(nearest.x) - p.x, dy = float(nearest.y) - p.y;
    if (!(dx * dx + dy * dy <= radius * radius)) return std::nullopt; // NaN too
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
