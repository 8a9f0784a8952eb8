/*
 * Draws toolbar icons through one IconPen per call, which fixes the scale as size/16 pixels per
 * design unit, a stroke width and a centre aligned to the pixel grid; the switch then builds the
 * chosen icon from the pen's primitives. Straight primitives (line, path, box, frame) round each
 * design point to whole pixels through at(). fill, curve, circle and the arrow arcs use exact() so
 * that smooth shapes keep their design geometry. ToolbarIcon::None draws nothing.
 */
#include "render/toolbar_icons.h"

#include "render/gfx.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kestrovale {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// The icons are designed on a 16-unit square around the centre. Straight strokes are as wide as
// a whole number of pixels and their ends land on the pixel grid, so they stay sharp.
class IconPen {
  public:
    // The stroke is 1.5 design units rounded, never under 1 px: size 16 gives unit 1 and stroke 2,
    // even, so the centre sits on a pixel edge; size 32 gives unit 2 and stroke 3, odd, so the
    // centre is shifted 0.5 onto a pixel centre.
    IconPen(Gfx& gfx, FloatPoint centre, float size, Color color)
        : gfx(gfx), unit(size / 16), color(color), stroke(std::max(1.0f, std::round(1.5f * unit))) {
        // An odd stroke width is sharp on pixel centres, an even one on pixel edges.
        const float offset = int(stroke) % 2 ? 0.5f : 0.0f;
        cx = std::round(centre.x) + offset;
        cy = std::round(centre.y) + offset;
    }

    // Only the scaled offset is rounded, so the half-pixel shift of the centre survives into every
    // point.
    FloatPoint at(float x, float y) const { return {cx + std::round(x * unit), cy + std::round(y * unit)}; }
    FloatPoint exact(float x, float y) const { return {cx + x * unit, cy + y * unit}; }

    void line(float x0, float y0, float x1, float y1) { gfx.drawLine(at(x0, y0), at(x1, y1), color, stroke); }
    void path(std::initializer_list<FloatPoint> designPoints, bool closed = false) {
        std::vector<FloatPoint> points;
        for (FloatPoint p : designPoints)
            points.push_back(at(p.x, p.y));
        gfx.drawPolyline(points, color, stroke, closed);
    }
    void fill(std::initializer_list<FloatPoint> designPoints) {
        std::vector<FloatPoint> points;
        for (FloatPoint p : designPoints)
            points.push_back(exact(p.x, p.y));
        gfx.fillPolygon(points, color);
    }
    void box(float left, float top, float right, float bottom) {
        const FloatPoint a = at(left, top), b = at(right, bottom);
        // The filled rectangle is widened by half a stroke each way, so it covers the same area a
        // stroked line between those points would.
        gfx.drawRoundRect({a.x - stroke / 2, a.y - stroke / 2, b.x + stroke / 2, b.y + stroke / 2}, 0, color,
                          0, true);
    }
    void frame(float left, float top, float right, float bottom, float radius) {
        const FloatPoint a = at(left, top), b = at(right, bottom);
        gfx.drawRoundRect({a.x, a.y, b.x, b.y}, radius * unit, color, stroke, false);
    }
    // A smooth line; its points stay where the design puts them.
    void curve(const std::vector<FloatPoint>& designPoints) {
        std::vector<FloatPoint> points;
        for (FloatPoint p : designPoints)
            points.push_back(exact(p.x, p.y));
        gfx.drawPolyline(points, color, stroke, false);
    }
    void circle(float x, float y, float radius) {
        gfx.drawCircle(exact(x, y), radius * unit, color, stroke, false);
    }

    // An arc from angle a0 to a1 (radians, growing clockwise on screen) ending in an arrowhead
    // that points the way the arc runs.
    void arrowArc(FloatPoint c, float radius, float a0, float a1) {
        // About one segment per 2 px of arc, at least 8: Undo spans 1.3π ≈ 4.08 rad at radius 5.5,
        // which at unit 1 gives 11.
        const int segments = std::max(8, int(std::abs(a1 - a0) * radius * unit / 2));
        curve(arcPoints({c, radius, a0, a1, segments}));
        const float direction = a1 > a0 ? 1.0f : -1.0f;
        const FloatPoint end{c.x + radius * std::cos(a1), c.y + radius * std::sin(a1)};
        // (−sin, cos) is the tangent of the arc at a1, flipped when the arc runs backwards. The
        // head's tip lies 3.6 design units ahead of the arc's end and its back corners 3.2 to
        // either side, 0.6 behind it.
        const FloatPoint along{-std::sin(a1) * direction, std::cos(a1) * direction};
        const FloatPoint across{-along.y, along.x};
        const float length = 3.6f, half = 3.2f;
        fill({{end.x + along.x * length, end.y + along.y * length},
              {end.x + across.x * half - along.x * 0.6f, end.y + across.y * half - along.y * 0.6f},
              {end.x - across.x * half - along.x * 0.6f, end.y - across.y * half - along.y * 0.6f}});
    }

    // Teeth as trapezoids around a ring, a hole in the middle.
    void gear() {
        // Each tooth adds four points, two at ±0.32 of a step on radius 5 and two at ±0.17 on
        // radius 7, so the closed outline has 32 points with the teeth centred every π/4.
        constexpr int teeth = 8;
        constexpr float step = 2 * pi / teeth;
        std::vector<FloatPoint> points;
        for (int i = 0; i < teeth; ++i) {
            const float middle = step * float(i);
            for (const auto& [offset, radius] :
                 {std::pair{-0.32f, 5.0f}, {-0.17f, 7.0f}, {0.17f, 7.0f}, {0.32f, 5.0f}})
                points.push_back(exact(radius * std::cos(middle + offset * step),
                                       radius * std::sin(middle + offset * step)));
        }
        gfx.drawPolyline(points, color, stroke, true);
        circle(0, 0, 2.2f);
    }

  private:
    Gfx& gfx;
    float unit;
    Color color;
    float stroke;
    float cx = 0;
    float cy = 0;
};

} // namespace

void drawToolbarIcon(Gfx& gfx, ToolbarIcon icon, FloatPoint centre, float size, Color color) {
    IconPen pen(gfx, centre, size, color);
    switch (icon) {
    case ToolbarIcon::Undo:
        // From 0.3π back to −π the arc runs anticlockwise on screen, so the head points left at
        // the far end; Redo mirrors it about the vertical axis and runs clockwise.
        pen.arrowArc({0.5f, 1.5f}, 5.5f, 0.3f * pi, -pi);
        break;
    case ToolbarIcon::Redo:
        pen.arrowArc({-0.5f, 1.5f}, 5.5f, 0.7f * pi, 2 * pi);
        break;
    case ToolbarIcon::Rotate:
        pen.arrowArc({0, 0.5f}, 5.5f, -0.5f * pi, pi);
        break;
    case ToolbarIcon::Delete:
        // The lid, its handle, a body narrowing downwards and two slots.
        pen.line(-6.5f, -4.5f, 6.5f, -4.5f);
        pen.path({{-2.5f, -4.5f}, {-2.5f, -7}, {2.5f, -7}, {2.5f, -4.5f}});
        pen.path({{-4.5f, -4.5f}, {-3.5f, 7}, {3.5f, 7}, {4.5f, -4.5f}});
        pen.line(-1.5f, -1.5f, -1.5f, 4);
        pen.line(1.5f, -1.5f, 1.5f, 4);
        break;
    case ToolbarIcon::Run:
        pen.fill({{-4.5f, -6.5f}, {6.5f, 0}, {-4.5f, 6.5f}});
        break;
    case ToolbarIcon::Pause:
        pen.box(-4.5f, -6, -2, 6);
        pen.box(2, -6, 4.5f, 6);
        break;
    case ToolbarIcon::SingleStep:
        pen.fill({{-6, -6}, {2.5f, 0}, {-6, 6}});
        pen.box(4, -6, 5.5f, 6);
        break;
    case ToolbarIcon::Reset:
        // Leaves a gap of half a turn between 1.85π and 2.35π, where the head sits.
        pen.arrowArc({0, 0.5f}, 5.5f, 0.35f * pi, 1.85f * pi);
        break;
    case ToolbarIcon::FitView:
        pen.path({{-6.5f, -2.5f}, {-6.5f, -6.5f}, {-2.5f, -6.5f}});
        pen.path({{2.5f, -6.5f}, {6.5f, -6.5f}, {6.5f, -2.5f}});
        pen.path({{6.5f, 2.5f}, {6.5f, 6.5f}, {2.5f, 6.5f}});
        pen.path({{-2.5f, 6.5f}, {-6.5f, 6.5f}, {-6.5f, 2.5f}});
        pen.frame(-2.5f, -2.5f, 2.5f, 2.5f, 0.5f);
        break;
    case ToolbarIcon::Oscilloscope: {
        pen.frame(-7.5f, -6, 7.5f, 6, 1.5f);
        std::vector<FloatPoint> wave;
        // 33 points from x = −5.5 to 5.5 whose phase covers 1.5 periods; the sign is flipped
        // because screen y grows downwards, and the amplitude 2.8 keeps the wave inside the
        // frame's ±6.
        for (int i = 0; i <= 32; ++i) {
            const float x = -5.5f + 11 * float(i) / 32;
            wave.push_back({x, -2.8f * std::sin((x + 5.5f) / 11 * 3 * pi)});
        }
        pen.curve(wave);
        break;
    }
    case ToolbarIcon::Settings:
        pen.gear();
        break;
    case ToolbarIcon::None:
        break;
    }
}

} // namespace kestrovale
