#pragma once
// The drawing interface on a QPainter: a widget and an image are painted alike.

#include "render/gfx.h"

#include <QFont>
#include <QPainter>

#include <map>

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

    void pushClip(FloatRect rect) override;
    void popClip() override;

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

private:
    QPainter* painter = nullptr;
    qreal fontDpi = 96; // the density the cached fonts are sized for
    std::map<int, QFont> fonts;

    void useRoundPen(Color color, float width);
};

} // namespace kestrovale
