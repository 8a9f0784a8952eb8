#pragma once
// The drawing interface everything on screen and in exported images goes through. The ten
// operations work in pixels; the helpers below them work in grid or element-local units and
// transform their points before they reach a backend, so a backend never sees a transform.

#include "model/geometry.h"
#include "render/color.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kestrovale {

// Text anchor bits: bits 0-1 horizontal, bits 2-3 vertical.
enum TextAlign : int {
    AlignLeft = 0,
    AlignHCenter = 1,
    AlignRight = 2,
    AlignTop = 0,
    AlignVCenter = 4,
    AlignBottom = 8,
    AlignCenter = AlignHCenter | AlignVCenter,
};

struct TextStyle {
    Color color{};
    float size = 12; // pixels for drawText, grid units for localText and gridText
    int align = AlignLeft | AlignTop;
    bool bold = false;
    bool icon = false;
};

// Element-local to grid coordinates: x' = x·m11 + y·m21 + dx, y' = x·m12 + y·m22 + dy.
struct Affine {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    FloatPoint apply(FloatPoint p) const { return {p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy}; }
    friend bool operator==(const Affine&, const Affine&) = default;
};

// Angles in radians; with y down, a growing angle turns clockwise on screen.
struct Arc {
    FloatPoint center{};
    float radius = 0;
    float angle0 = 0;
    float angle1 = 0;
    int segments = 0;
};

// Thinner strokes vanish on screen, so every stroke is at least this wide (pixels).
constexpr float minimumStrokeWidth = 0.6f;
// Text smaller than this many pixels is unreadable and skipped by the grid-unit helpers.
constexpr float minimumTextPixels = 5.0f;

class Gfx {
public:
    static constexpr float initialScale = 20;

    float scale = initialScale; // pixels per grid unit
    float originX = 0; // pixel position of grid point (0, 0)
    float originY = 0;
    Affine local;
    float opacity = 1; // multiplies the alpha of everything drawn

    virtual ~Gfx() = default;

    // Back to the coordinate state of a new Gfx; a backend kept from frame to frame starts each
    // frame here.
    void resetCoordinates() {
        scale = initialScale;
        originX = originY = 0;
        local = {};
        opacity = 1;
    }

    // The operations, in pixels. The rules shared by every backend (minimum widths, degenerate
    // point lists, empty text, opacity) are applied here before the backend is called.
    void drawLine(FloatPoint p0, FloatPoint p1, Color color, float width);
    void drawPolyline(std::span<const FloatPoint> points, Color color, float width, bool closed);
    void fillPolygon(std::span<const FloatPoint> points, Color color);
    void drawCircle(FloatPoint center, float radius, Color color, float width, bool filled);
    void drawRoundRect(FloatRect rect, float radius, Color color, float width, bool filled);
    void drawText(FloatPoint pos, std::string_view text, const TextStyle& style);
    // Width (trailing spaces included) and line height; (0, 1.3 × size) for empty text.
    FloatPoint measureText(std::string_view text, float size, bool bold);
    void pushClip(FloatRect rect); // aliased, paired with popClip within a frame
    void popClip();
    // The pixels drawing can still reach: the surface within every clip pushed; nothing when the
    // backend knows no surface and no clip is pushed. Drawing may skip what lies outside.
    std::optional<FloatRect> visibleArea() const;

    // Paints what `paint` draws, all of it within `area` (pixels), from this Gfx's coordinates,
    // which are as before afterwards. A backend may keep the pixels and show them again for as
    // long as `paint` draws exactly the same.
    void layer(FloatRect area, const std::function<void(Gfx&)>& paint);
    // Paints what `paint` draws, all of it within `area` (pixels), from this Gfx's coordinates. The
    // caller promises that the pixels depend only on `kind` and the size of the area, not on where
    // it lies, so a backend may paint one such mark and copy it for the others.
    void mark(FloatRect area, std::uint64_t kind, const std::function<void(Gfx&)>& paint);

    // Helpers in local units: points pass through `local`, then scale and origin.
    void line(FloatPoint a, FloatPoint b, Color color, float width);
    // Short lists go through a fixed buffer and stop at the 64th point; the vector forms take any length.
    void polyline(std::initializer_list<FloatPoint> points, Color color, float width, bool closed = false);
    void polyline(const std::vector<FloatPoint>& points, Color color, float width, bool closed = false);
    void polygon(std::initializer_list<FloatPoint> points, Color color);
    void polygon(const std::vector<FloatPoint>& points, Color color);
    // Both take opposite corners and turn with the local frame.
    void fillRect(FloatPoint a, FloatPoint b, Color color);
    void rect(FloatPoint a, FloatPoint b, Color color, float width);
    void circle(FloatPoint center, float radius, Color color, float width);
    void disc(FloatPoint center, float radius, Color color);
    void arc(const Arc& arc, Color color, float width);
    void localText(FloatPoint pos, std::string_view text, const TextStyle& style);
    // As localText but at a grid position, ignoring `local`: labels stay upright.
    void gridText(FloatPoint pos, std::string_view text, const TextStyle& style);

    // Frame of a two-pin part: local x runs from a (0) to b (|b − a|), +y 90° clockwise of it.
    void setLocalAlong(IntPoint a, IntPoint b);
    // Frame of a fixed-shape part: mirror negates local y, then quarter turns clockwise.
    void setLocalOriented(IntPoint origin, int rotation, bool mirrored);
    void resetLocal() { local = {}; }

    FloatPoint gridToPixel(FloatPoint grid) const { return {grid.x * scale + originX, grid.y * scale + originY}; }
    FloatPoint localToPixel(FloatPoint p) const { return gridToPixel(local.apply(p)); }

protected:
    // What a backend paints; widths are already at least the minimum and colours carry opacity.
    virtual void strokeLine(FloatPoint p0, FloatPoint p1, Color color, float width) = 0;
    virtual void strokePath(std::span<const FloatPoint> points, Color color, float width, bool closed) = 0;
    virtual void fillPath(std::span<const FloatPoint> points, Color color) = 0;
    virtual void paintCircle(FloatPoint center, float radius, Color color, float width, bool filled) = 0;
    virtual void paintRoundRect(FloatRect rect, float radius, Color color, float width, bool filled) = 0;
    virtual void paintText(FloatPoint pos, std::string_view text, const TextStyle& style) = 0;
    // Extent of non-empty text, or nothing when the backend has no font for it.
    virtual std::optional<FloatPoint> textExtent(std::string_view text, float size, bool bold) = 0;
    virtual void beginClip(FloatRect rect) = 0;
    virtual void endClip() = 0;
    // The pixel rectangle of the device drawn on, when the backend knows it.
    virtual std::optional<FloatRect> surface() const { return std::nullopt; }
    // By default a layer is painted like everything else.
    virtual void paintLayer(FloatRect area, const std::function<void(Gfx&)>& paint);
    // By default a mark is painted like everything else.
    virtual void paintMark(FloatRect area, std::uint64_t kind, const std::function<void(Gfx&)>& paint);

  private:
    std::vector<FloatRect> clips; // the clips pushed, each already within the previous one

    Color faded(Color color) const { return withAlpha(color, color.a * opacity); }
    // Runs `body`; the coordinates are as before afterwards.
    template <class Body> void keepingCoordinates(const Body& body);
    void textInPixels(FloatPoint pixel, std::string_view text, const TextStyle& style);
};

// Key of the font cache: fonts are shared per quarter pixel of size.
int textFormatKey(float size, bool bold, bool icon);

// Appends segments + 1 points of the quadratic Bézier curve p0 → p2 pulled towards control.
void quadBezierPoints(FloatPoint p0, FloatPoint control, FloatPoint p2, std::vector<FloatPoint>& out,
                      int segments);

// The points an arc is drawn through (none for fewer than one segment).
std::vector<FloatPoint> arcPoints(const Arc& arc);

} // namespace kestrovale
