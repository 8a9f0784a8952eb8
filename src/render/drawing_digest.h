#pragma once
// A Gfx that paints nothing and folds every operation asked of it, with all its arguments, into
// one number: two drawings with the same digest put the same pixels on the same surface. A
// backend that keeps what it painted uses it to know when the kept pixels can be shown again.

#include "render/gfx.h"

#include <cstdint>
#include <string_view>

namespace kestrovale {

class DrawingDigest : public Gfx {
  public:
    // Starts from the coordinates and the visible area of `like`, so that a drawing runs in it as
    // it would run in `like`.
    explicit DrawingDigest(const Gfx& like);

    std::uint64_t value() const { return digest; }

  protected:
    void strokeLine(FloatPoint p0, FloatPoint p1, Color color, float width) override;
    void strokePath(std::span<const FloatPoint> points, Color color, float width, bool closed) override;
    void fillPath(std::span<const FloatPoint> points, Color color) override;
    void paintCircle(FloatPoint center, float radius, Color color, float width, bool filled) override;
    void paintRoundRect(FloatRect rect, float radius, Color color, float width, bool filled) override;
    void paintText(FloatPoint pos, std::string_view text, const TextStyle& style) override;
    std::optional<FloatPoint> textExtent(std::string_view text, float size, bool bold) override;
    void beginClip(FloatRect rect) override;
    void endClip() override;
    std::optional<FloatRect> surface() const override { return area; }

  private:
    enum class Operation : std::uint64_t {
        Line = 1,
        Path,
        Fill,
        Circle,
        RoundRect,
        Text,
        Measure,
        Clip,
        EndClip
    };

    std::optional<FloatRect> area;
    std::uint64_t digest = 0xCBF29CE484222325ULL;

    void add(std::uint64_t word) { digest = (digest ^ word) * 0x100000001B3ULL; }
    void add(float value);
    void add(FloatPoint p);
    void add(FloatRect r);
    void add(Color c);
    void add(std::string_view text);
    void begin(Operation operation) { add(std::uint64_t(operation)); }
    // What circles and rounded rectangles share after their place.
    void addShape(float radius, Color color, float width, bool filled);
};

} // namespace kestrovale
