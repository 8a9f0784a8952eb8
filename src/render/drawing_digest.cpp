/*
 * Implements DrawingDigest by turning each backend operation into a tag word from Operation,
 * followed by its arguments, and folding every word into the running 64-bit digest with
 * add(std::uint64_t), which xors the word in and then multiplies. Floats enter by their bit
 * pattern, while points, rectangles and colours break down into floats. Text enters as its length
 * and its std::hash. Nothing is painted, so the digest is all a drawing run leaves behind.
 */
#include "render/drawing_digest.h"

#include <bit>
#include <functional>

namespace kestrovale {

// The coordinates are copied, and the visible area of `like`, with its clips already applied,
// becomes what surface() reports.
DrawingDigest::DrawingDigest(const Gfx& like) : area(like.visibleArea()) {
    scale = like.scale;
    originX = like.originX;
    originY = like.originY;
    local = like.local;
    opacity = like.opacity;
}

// Exact bits, not values: 0.0f and -0.0f give different words, so such drawings get different
// digests.
void DrawingDigest::add(float value) {
    add(std::uint64_t(std::bit_cast<std::uint32_t>(value)));
}

void DrawingDigest::add(FloatPoint p) {
    add(p.x);
    add(p.y);
}

void DrawingDigest::add(FloatRect r) {
    add(FloatPoint{r.left, r.top});
    add(FloatPoint{r.right, r.bottom});
}

void DrawingDigest::add(Color c) {
    add(FloatRect{c.r, c.g, c.b, c.a});
}

// The length goes in beside the hash, so two texts of different lengths differ even if their
// hashes collide.
void DrawingDigest::add(std::string_view text) {
    add(std::uint64_t(text.size()));
    add(std::uint64_t(std::hash<std::string_view>{}(text)));
}

void DrawingDigest::strokeLine(FloatPoint p0, FloatPoint p1, Color color, float width) {
    begin(Operation::Line);
    add(p0);
    add(p1);
    add(color);
    add(width);
}

void DrawingDigest::strokePath(std::span<const FloatPoint> points, Color color, float width, bool closed) {
    begin(Operation::Path);
    // Count and closed flag share one word, with the flag in bit 0: three points closed give 3 <<
    // 1 | 1 = 7.
    add(std::uint64_t(points.size()) << 1 | std::uint64_t(closed));
    for (FloatPoint p : points)
        add(p);
    add(color);
    add(width);
}

void DrawingDigest::fillPath(std::span<const FloatPoint> points, Color color) {
    begin(Operation::Fill);
    // The count comes before the points, so where the list ends is part of the digest.
    add(std::uint64_t(points.size()));
    for (FloatPoint p : points)
        add(p);
    add(color);
}

void DrawingDigest::addShape(float radius, Color color, float width, bool filled) {
    add(radius);
    add(color);
    add(width);
    add(std::uint64_t(filled));
}

void DrawingDigest::paintCircle(FloatPoint center, float radius, Color color, float width, bool filled) {
    begin(Operation::Circle);
    add(center);
    addShape(radius, color, width, filled);
}

void DrawingDigest::paintRoundRect(FloatRect rect, float radius, Color color, float width, bool filled) {
    begin(Operation::RoundRect);
    add(rect);
    addShape(radius, color, width, filled);
}

void DrawingDigest::paintText(FloatPoint pos, std::string_view text, const TextStyle& style) {
    begin(Operation::Text);
    add(pos);
    add(text);
    add(style.color);
    add(style.size);
    // Align, bold and icon are packed into one word: AlignCenter (5), bold and no icon give 5 << 2
    // | 2 = 22.
    add(std::uint64_t(style.align) << 2 | std::uint64_t(style.bold) << 1 | std::uint64_t(style.icon));
}

// A drawing that measures text may place things by the answer, so the question is part of it.
std::optional<FloatPoint> DrawingDigest::textExtent(std::string_view text, float size, bool bold) {
    begin(Operation::Measure);
    add(text);
    add(size);
    add(std::uint64_t(bold));
    // With no extent, measureText answers (0, 1.3 × size), so the drawing lays out the same way on
    // every run with this digest.
    return std::nullopt;
}

void DrawingDigest::beginClip(FloatRect rect) {
    begin(Operation::Clip);
    add(rect);
}

void DrawingDigest::endClip() {
    // Only the tag, so pushes and pops still count in the order they came.
    begin(Operation::EndClip);
}

} // namespace kestrovale
