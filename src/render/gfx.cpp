/*
 * Implements Gfx. Each pixel operation applies the rules shared by every backend, such as opacity
 * through faded, the minimum stroke width, skipping too-short point lists and skipping empty text,
 * before it calls the backend's virtual method. The local-unit helpers map points through `local`,
 * then scale and origin, and scale widths and sizes before they reach those operations. The clip
 * stack keeps running intersections for visibleArea, while the backend is given each rectangle as
 * passed. Layers and marks run their paint callback inside a save and restore of the coordinates.
 * Free helpers pick font cache keys and sample Bézier curves and arcs.
 */
#include "render/gfx.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrovale {

namespace {

// Short point lists are transformed on the stack; frames redraw often.
constexpr std::size_t shortListLimit = 64;

// Only the first `count` entries are filled; view() exposes just those.
struct PointBuffer {
    std::array<FloatPoint, shortListLimit> points;
    std::size_t count = 0;
    std::span<const FloatPoint> view() const { return {points.data(), count}; }
};

PointBuffer pixelsOf(const Gfx& gfx, std::initializer_list<FloatPoint> points) {
    PointBuffer buffer;
    for (FloatPoint p : points) {
        if (buffer.count == shortListLimit) break;
        buffer.points[buffer.count++] = gfx.localToPixel(p);
    }
    return buffer;
}

// The vector form allocates and has no length limit.
std::vector<FloatPoint> pixelsOf(const Gfx& gfx, const std::vector<FloatPoint>& points) {
    std::vector<FloatPoint> pixels;
    pixels.reserve(points.size());
    for (FloatPoint p : points) pixels.push_back(gfx.localToPixel(p));
    return pixels;
}

} // namespace

void Gfx::drawLine(FloatPoint p0, FloatPoint p1, Color color, float width) {
    // Widths below the minimum are raised: 0.2 becomes 0.6.
    strokeLine(p0, p1, faded(color), std::max(width, minimumStrokeWidth));
}

void Gfx::drawPolyline(std::span<const FloatPoint> points, Color color, float width, bool closed) {
    // One point or none draws nothing; an open pair goes to strokeLine as a simpler operation.
    if (points.size() < 2) return;
    if (points.size() == 2 && !closed) {
        drawLine(points[0], points[1], color, width);
        return;
    }
    strokePath(points, faded(color), std::max(width, minimumStrokeWidth), closed);
}

void Gfx::fillPolygon(std::span<const FloatPoint> points, Color color) {
    // A fill needs at least three points to enclose anything.
    if (points.size() < 3) return;
    fillPath(points, faded(color));
}

void Gfx::drawCircle(FloatPoint center, float radius, Color color, float width, bool filled) {
    // A filled shape keeps its width as given (disc passes 0); only outlines are raised to the
    // minimum.
    paintCircle(center, radius, faded(color), filled ? width : std::max(width, minimumStrokeWidth), filled);
}

void Gfx::drawRoundRect(FloatRect rect, float radius, Color color, float width, bool filled) {
    paintRoundRect(rect, radius, faded(color), filled ? width : std::max(width, minimumStrokeWidth), filled);
}

void Gfx::drawText(FloatPoint pos, std::string_view text, const TextStyle& style) {
    if (text.empty()) return;
    // A copy is faded, so the caller's style is left as it was.
    TextStyle shown = style;
    shown.color = faded(style.color);
    paintText(pos, text, shown);
}

FloatPoint Gfx::measureText(std::string_view text, float size, bool bold) {
    // For size 10 the result is (0, 13), and a backend without a font gives the same answer.
    const FloatPoint empty{0, 1.3f * size};
    if (text.empty()) return empty;
    return textExtent(text, size, bold).value_or(empty);
}

namespace {

FloatRect intersection(const FloatRect& a, const FloatRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

} // namespace

void Gfx::pushClip(FloatRect rect) {
    // Each entry is within the one before: pushing (0,0,100,100), then (50,50,200,200), stores
    // (50,50,100,100).
    clips.push_back(clips.empty() ? rect : intersection(rect, clips.back()));
    beginClip(rect);
}

void Gfx::popClip() {
    // endClip reaches the backend even when the stack is already empty.
    if (!clips.empty()) clips.pop_back();
    endClip();
}

std::optional<FloatRect> Gfx::visibleArea() const {
    const std::optional<FloatRect> device = surface();
    if (clips.empty()) return device;
    // With no surface known, the innermost clip alone limits drawing.
    return device ? intersection(clips.back(), *device) : clips.back();
}

template <class Body> void Gfx::keepingCoordinates(const Body& body) {
    // Every field the helpers and setLocal* change is saved, so whatever `body` does to them ends
    // with it.
    const float keptScale = scale, keptX = originX, keptY = originY, keptOpacity = opacity;
    const Affine keptLocal = local;
    body();
    scale = keptScale;
    originX = keptX;
    originY = keptY;
    local = keptLocal;
    opacity = keptOpacity;
}

void Gfx::layer(FloatRect area, const std::function<void(Gfx&)>& paint) {
    keepingCoordinates([&] { paintLayer(area, paint); });
}

void Gfx::mark(FloatRect area, std::uint64_t kind, const std::function<void(Gfx&)>& paint) {
    keepingCoordinates([&] { paintMark(area, kind, paint); });
}

// The default ignores the area and kind and paints straight through this Gfx.
void Gfx::paintMark(FloatRect, std::uint64_t, const std::function<void(Gfx&)>& paint) {
    paint(*this);
}

void Gfx::paintLayer(FloatRect, const std::function<void(Gfx&)>& paint) {
    paint(*this);
}

void Gfx::line(FloatPoint a, FloatPoint b, Color color, float width) {
    // Widths are in grid units and become pixels here: 0.1 at scale 20 gives 2 pixels.
    drawLine(localToPixel(a), localToPixel(b), color, width * scale);
}

void Gfx::polyline(std::initializer_list<FloatPoint> points, Color color, float width, bool closed) {
    drawPolyline(pixelsOf(*this, points).view(), color, width * scale, closed);
}

void Gfx::polyline(const std::vector<FloatPoint>& points, Color color, float width, bool closed) {
    drawPolyline(pixelsOf(*this, points), color, width * scale, closed);
}

void Gfx::polygon(std::initializer_list<FloatPoint> points, Color color) {
    fillPolygon(pixelsOf(*this, points).view(), color);
}

void Gfx::polygon(const std::vector<FloatPoint>& points, Color color) { fillPolygon(pixelsOf(*this, points), color); }

void Gfx::fillRect(FloatPoint a, FloatPoint b, Color color) {
    // Each corner is transformed, so under a turned local frame the rectangle turns with it.
    polygon({{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}}, color);
}

void Gfx::rect(FloatPoint a, FloatPoint b, Color color, float width) {
    polyline({{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}}, color, width, true);
}

void Gfx::circle(FloatPoint center, float radius, Color color, float width) {
    // Only the centre goes through `local`; the radius is scaled by `scale` alone, as
    // setLocalAlong and setLocalOriented keep axes of unit length.
    drawCircle(localToPixel(center), radius * scale, color, width * scale, false);
}

void Gfx::disc(FloatPoint center, float radius, Color color) {
    drawCircle(localToPixel(center), radius * scale, color, 0, true);
}

// Points are sampled in local units and then transformed like any vector polyline.
void Gfx::arc(const Arc& arc, Color color, float width) { polyline(arcPoints(arc), color, width); }

void Gfx::localText(FloatPoint pos, std::string_view text, const TextStyle& style) {
    textInPixels(localToPixel(pos), text, style);
}

void Gfx::gridText(FloatPoint pos, std::string_view text, const TextStyle& style) {
    textInPixels(gridToPixel(pos), text, style);
}

void Gfx::textInPixels(FloatPoint pixel, std::string_view text, const TextStyle& style) {
    const float pixels = style.size * scale;
    // Size 0.2 at scale 20 is 4 pixels, below minimumTextPixels, so nothing is drawn.
    if (pixels < minimumTextPixels) return;
    TextStyle scaled = style;
    scaled.size = pixels;
    drawText(pixel, text, scaled);
}

void Gfx::setLocalAlong(IntPoint a, IntPoint b) {
    // In double: the difference of two grid coordinates may not fit an int.
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double length = std::hypot(dx, dy);
    // A zero-length part gets the unturned frame instead of dividing by zero.
    const float cosine = length < 1e-6 ? 1 : float(dx / length);
    const float sine = length < 1e-6 ? 0 : float(dy / length);
    // From a=(0,0) to b=(0,3): cosine 0 and sine 1, so local x runs down the grid and local +y
    // points to grid −x.
    local = {cosine, sine, -sine, cosine, float(a.x), float(a.y)};
}

void Gfx::setLocalOriented(IntPoint origin, int rotation, bool mirrored) {
    const float s = mirrored ? -1.0f : 1.0f;
    const float ox = float(origin.x), oy = float(origin.y);
    // Masking keeps quarter turns in 0..3, and −1 & 3 is 3, so negative turns wrap too.
    switch (rotation & 3) {
    case 1: local = {0, 1, -s, 0, ox, oy}; break;
    case 2: local = {-1, 0, 0, -s, ox, oy}; break;
    case 3: local = {0, -1, s, 0, ox, oy}; break;
    default: local = {1, 0, 0, s, ox, oy}; break;
    }
}

int textFormatKey(float size, bool bold, bool icon) {
    // Size 12.1, bold, gives lround(48.4) = 48 quarter pixels, so 48 × 4 + 2 = 194.
    return int(std::lround(size * 4)) * 4 + (bold ? 2 : 0) + (icon ? 1 : 0);
}

void quadBezierPoints(FloatPoint p0, FloatPoint control, FloatPoint p2, std::vector<FloatPoint>& out,
                      int segments) {
    // Both ends are included: segments 4 appends 5 points, with t stepping 0, 0.25, and so on up
    // to 1.
    for (int i = 0; i <= segments; ++i) {
        const float t = float(i) / float(segments), u = 1 - t;
        out.push_back({u * u * p0.x + 2 * u * t * control.x + t * t * p2.x,
                       u * u * p0.y + 2 * u * t * control.y + t * t * p2.y});
    }
}

std::vector<FloatPoint> arcPoints(const Arc& arc) {
    std::vector<FloatPoint> points;
    if (arc.segments < 1) return points;
    for (int i = 0; i <= arc.segments; ++i) {
        // From 0 to π in 4 segments gives angles 0, π/4, π/2, 3π/4 and π.
        const float angle = arc.angle0 + float(i) * (arc.angle1 - arc.angle0) / float(arc.segments);
        points.push_back({arc.center.x + arc.radius * std::cos(angle), arc.center.y + arc.radius * std::sin(angle)});
    }
    return points;
}

} // namespace kestrovale
