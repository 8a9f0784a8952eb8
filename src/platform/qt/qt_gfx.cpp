#include "platform/qt/qt_gfx.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

namespace kestrovale {

QColor toQColor(Color c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); }

namespace {

QPointF toQPoint(FloatPoint p) { return {p.x, p.y}; }

QRectF toQRect(FloatRect r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)); }

QPolygonF toPolygon(std::span<const FloatPoint> points) {
    QPolygonF polygon;
    polygon.reserve(qsizetype(points.size()));
    for (FloatPoint p : points) polygon << toQPoint(p);
    return polygon;
}

QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The text is anchored in a huge box around the anchor, aligned within it as the bits ask.
constexpr qreal anchorBox = 20000;

QRectF anchoredBox(FloatPoint pos, int align) {
    const int horizontal = align & 3, vertical = (align >> 2) & 3;
    const qreal left = horizontal == 0 ? pos.x : pos.x - anchorBox;
    const qreal right = horizontal == 2 ? pos.x : pos.x + anchorBox;
    const qreal top = vertical == 0 ? pos.y : pos.y - anchorBox;
    const qreal bottom = vertical == 2 ? pos.y : pos.y + anchorBox;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

int alignmentFlags(int align) {
    const int horizontal = align & 3, vertical = (align >> 2) & 3;
    const int h = horizontal == 1 ? Qt::AlignHCenter : horizontal == 2 ? Qt::AlignRight : Qt::AlignLeft;
    const int v = vertical == 1 ? Qt::AlignVCenter : vertical == 2 ? Qt::AlignBottom : Qt::AlignTop;
    return h | v | Qt::TextSingleLine | Qt::TextDontClip;
}

} // namespace

QtGfx::QtGfx(QPainter& target) { setPainter(&target); }

void QtGfx::setPainter(QPainter* target) {
    painter = target;
    resetCoordinates();
    if (!painter) return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const qreal dpi = painter->device() ? painter->device()->logicalDpiY() : 96;
    if (dpi != fontDpi) fonts.clear();
    fontDpi = dpi;
}

void QtGfx::useRoundPen(Color color, float width) {
    painter->setPen(QPen(toQColor(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
}

void QtGfx::strokeLine(FloatPoint p0, FloatPoint p1, Color color, float width) {
    useRoundPen(color, width);
    painter->drawLine(toQPoint(p0), toQPoint(p1));
}

void QtGfx::strokePath(std::span<const FloatPoint> points, Color color, float width, bool closed) {
    useRoundPen(color, width);
    if (closed)
        painter->drawPolygon(toPolygon(points));
    else
        painter->drawPolyline(toPolygon(points));
}

void QtGfx::fillPath(std::span<const FloatPoint> points, Color color) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(toQColor(color));
    painter->drawPolygon(toPolygon(points));
}

void QtGfx::paintCircle(FloatPoint center, float radius, Color color, float width, bool filled) {
    if (filled) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(toQColor(color));
    } else {
        useRoundPen(color, width);
    }
    painter->drawEllipse(toQPoint(center), radius, radius);
}

// Rectangles keep the plain stroke of square corners: flat caps and mitred joins.
void QtGfx::paintRoundRect(FloatRect rect, float radius, Color color, float width, bool filled) {
    if (filled) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(toQColor(color));
    } else {
        QPen pen(toQColor(color), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
    }
    painter->drawRoundedRect(toQRect(rect), radius, radius);
}

void QtGfx::paintText(FloatPoint pos, std::string_view text, const TextStyle& style) {
    painter->setFont(font(style.size, style.bold, style.icon));
    painter->setPen(toQColor(style.color));
    painter->drawText(anchoredBox(pos, style.align), alignmentFlags(style.align), toQString(text));
}

std::optional<FloatPoint> QtGfx::textExtent(std::string_view text, float size, bool bold) {
    const QFontMetricsF metrics(font(size, bold, false), painter->device());
    return FloatPoint{float(metrics.horizontalAdvance(toQString(text))), float(metrics.lineSpacing())};
}

// Hard pixel edges: the clip is snapped to whole pixels.
void QtGfx::pushClip(FloatRect rect) {
    painter->save();
    painter->setClipRect(toQRect(rect).toRect(), Qt::IntersectClip);
}

void QtGfx::popClip() { painter->restore(); }

// There is no icon font here: toolbar glyphs are drawn, so an icon request takes the UI font.
const QFont& QtGfx::font(float size, bool bold, bool icon) {
    const int key = textFormatKey(size, bold, icon);
    auto found = fonts.find(key);
    if (found != fonts.end()) return found->second;
    QFont made = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Sizes are in device pixels; point sizes keep the quarter-pixel steps that pixel sizes would round away.
    made.setPointSizeF(std::max(size, 1.0f) * 72.0 / fontDpi);
    made.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    return fonts.emplace(key, made).first->second;
}

} // namespace kestrovale
