#pragma once
// The drawing interface on a QPainter: a widget and an image are painted alike.

#include "render/gfx.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cstdint>
#include <map>
#include <memory>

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
    // The last layer painted: the pixels of the whole device, of which its area counts, and
    // what identifies the drawing (its digest, the area, the device's size and density).
    struct KeptLayer {
        QImage pixels;
        std::uint64_t key = 0;
        std::unique_ptr<QtGfx> gfx; // keeps its fonts from layer to layer
    };
    KeptLayer kept;
    QPolygonF polygon; // the points of the path being drawn, its capacity kept from path to path

    void usePen(const PenKey& key);
    void useBrush(std::optional<Color> fill);
    void useRoundPen(Color color, float width);
    const QPolygonF& polygonOf(std::span<const FloatPoint> points);
};

} // namespace kestrovale
