#pragma once
// A Gfx that paints nothing and keeps a log of what reached the backend, so tests can check
// symbols and the canvas without a display.

#include "render/gfx.h"

#include <string>
#include <vector>

namespace kestrovale {

enum class Op { Line, Path, Fill, Circle, RoundRect, Text, PushClip, PopClip };

struct Call {
    Op op = Op::Line;
    std::vector<FloatPoint> points{}; // line ends, path or polygon points, circle centre
    Color color{};
    float width = 0;
    float radius = 0;
    bool closed = false; // paths
    bool filled = false; // circles and rounded rectangles
    FloatRect rect{}; // rounded rectangles and clips
    std::string text{};
    TextStyle style{}; // texts, with the size in pixels
};

class RecordingGfx : public Gfx {
public:
    std::vector<Call> calls;
    std::optional<FloatRect> surfaceArea; // the device's pixels, when a test gives it one

    std::vector<Call> callsOf(Op op) const {
        std::vector<Call> found;
        for (const Call& c : calls)
            if (c.op == op) found.push_back(c);
        return found;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> found;
        for (const Call& c : calls)
            if (c.op == Op::Text) found.push_back(c.text);
        return found;
    }

protected:
    void strokeLine(FloatPoint p0, FloatPoint p1, Color color, float width) override {
        calls.push_back({.op = Op::Line, .points = {p0, p1}, .color = color, .width = width});
    }
    void strokePath(std::span<const FloatPoint> points, Color color, float width, bool closed) override {
        calls.push_back(
            {.op = Op::Path, .points = {points.begin(), points.end()}, .color = color, .width = width, .closed = closed});
    }
    void fillPath(std::span<const FloatPoint> points, Color color) override {
        calls.push_back({.op = Op::Fill, .points = {points.begin(), points.end()}, .color = color});
    }
    void paintCircle(FloatPoint center, float radius, Color color, float width, bool filled) override {
        calls.push_back(
            {.op = Op::Circle, .points = {center}, .color = color, .width = width, .radius = radius, .filled = filled});
    }
    void paintRoundRect(FloatRect rect, float radius, Color color, float width, bool filled) override {
        calls.push_back(
            {.op = Op::RoundRect, .color = color, .width = width, .radius = radius, .filled = filled, .rect = rect});
    }
    void paintText(FloatPoint pos, std::string_view text, const TextStyle& style) override {
        calls.push_back({.op = Op::Text, .points = {pos}, .color = style.color, .text = std::string(text), .style = style});
    }
    void beginClip(FloatRect rect) override { calls.push_back({.op = Op::PushClip, .rect = rect}); }
    void endClip() override { calls.push_back({.op = Op::PopClip}); }
    std::optional<FloatRect> surface() const override { return surfaceArea; }
    // Half the size per byte: enough for layout code to see longer texts as wider.
    std::optional<FloatPoint> textExtent(std::string_view text, float size, bool) override {
        return FloatPoint{0.5f * size * float(text.size()), 1.2f * size};
    }
};

} // namespace kestrovale
