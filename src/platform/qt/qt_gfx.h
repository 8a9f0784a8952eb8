#pragma once
// The drawing interface on a QPainter: a widget and an image are painted alike.

#include "render/gfx.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QStaticText>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace kestrovale {

QColor toQColor(Color c);

// Fonts are made once and kept for as long as this object lives: the window keeps one for its
// lifetime and hands it the painter of each paint.
class QtGfx : public Gfx {
public:
    QtGfx() = default;
    // Draws on `painter` at once, as setPainter does.
    explicit QtGfx(QPainter& painter);

    // Draws on `painter` from now on, antialiased and from the initial coordinates; it must stay
    // active while this object draws, and null ends drawing. A device of another pixel density
    // drops the fonts made for the previous one.
    void setPainter(QPainter* painter);

    // The cached font for a text request; requests that share a key share the font.
    const QFont& font(float size, bool bold, bool icon);
    std::size_t cachedFontCount() const { return fonts.size(); }
    // Shapes and texts kept as images and laid-out text; each cache is emptied once it grows too large.
    std::size_t cachedStampCount() const { return stamps.size(); }
    std::size_t cachedTextCount() const { return texts.size(); }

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
    std::optional<FloatRect> surface() const override;
    void paintLayer(FloatRect area, const std::function<void(Gfx&)>& paint) override;
    void paintMark(FloatRect area, std::uint64_t kind, const std::function<void(Gfx&)>& paint) override;

  private:
    // A pen as this class uses them; one that equals the painter's current pen is not set again,
    // which saves a frame of thousands of strokes making and dropping as many QPens.
    enum class Stroke { None, Round, Square };
    struct PenKey {
        Color color;
        float width = 0;
        Stroke stroke = Stroke::None;
        friend bool operator==(const PenKey&, const PenKey&) = default;
    };

    QPainter* painter = nullptr;
    qreal fontDpi = 96; // the density the cached fonts are sized for
    std::map<int, QFont> fonts;
    std::optional<PenKey> currentPen; // nothing when unknown: a restore may have changed it
    std::optional<std::optional<Color>> currentBrush;
    // The layers painted lately: the pixels of the whole device, of which its area counts, and
    // what identifies the drawing (its digest, the area, the device's size and density).
    struct KeptLayer {
        QImage pixels;
        std::uint64_t key = 0;
        std::uint64_t lastUse = 0;
        std::unique_ptr<QtGfx> gfx; // keeps its fonts and stamps from layer to layer
    };
    std::array<KeptLayer, 3> kept;
    std::uint64_t layerUses = 0;
    QPolygonF polygon; // the points of the path being drawn, its capacity kept from path to path

    // What each drawing operation paints, in device pixels.
    // A mark (Gfx::mark) is kept among the shapes, by its kind and size.
    enum class Shape : std::uint8_t {
        Line,
        Polyline,
        Polygon,
        Fill,
        Circle,
        Disc,
        RoundRect,
        FilledRoundRect,
        Mark
    };
    struct ShapeCall {
        Shape shape;
        std::span<const FloatPoint> points; // the ends, the path, the centre, or two corners
        float radius = 0;
        float width = 0;
        Color color;
    };
    // A shape as painted into an image: its kind, points relative to its top left corner (in
    // 1/64 pixel), pen or fill, and where it falls within a device pixel (in quarters), which is
    // all its pixels depend on.
    struct StampKey {
        static constexpr std::size_t mostPoints = 12;
        Shape shape = Shape::Line;
        std::uint8_t count = 0, phaseX = 0, phaseY = 0;
        float radius = 0, width = 0;
        quint64 rgba = 0;
        std::array<std::pair<std::int32_t, std::int32_t>, mostPoints> points{};
        friend bool operator==(const StampKey&, const StampKey&) = default;
    };
    struct StampHash {
        std::size_t operator()(const StampKey& key) const;
    };
    std::unordered_map<StampKey, QImage, StampHash> stamps;
    qsizetype stampBytes = 0; // the pixels of all stamps
    std::unordered_set<StampKey, StampHash> seenOnce; // asked for once so far: painted in place
    // Laid-out texts by font key and text, so that a label is shaped once rather than every frame.
    struct LaidText {
        QStaticText text;
        QSizeF size; // advance and line height
    };
    std::unordered_map<std::string, LaidText> texts;

    static QPen penFor(const PenKey& key);
    void usePen(const PenKey& key);
    static PenKey penOf(const ShapeCall& call);
    static std::optional<Color> brushOf(const ShapeCall& call);
    void drawShape(QPainter& on, const ShapeCall& call);
    void paintShape(const ShapeCall& call);
    // Paints the shape from its kept image; false (nothing painted) where a stamp does not serve:
    // a shape seen for the first time, a large or long one, a painter that is transformed.
    bool stamp(const ShapeCall& call);
    template <class Render>
    bool paintStamp(StampKey& key, FloatRect box, qreal reach, bool atFirstSight, const Render& render);
    const LaidText& laidText(std::string_view text, int fontKey, const QFont& font);
    void useBrush(std::optional<Color> fill);
    const QPolygonF& polygonOf(std::span<const FloatPoint> points);
};

} // namespace kestrovale
