#include "platform/qt/qt_gfx.h"

#include "render/drawing_digest.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>
#include <bit>
#include <functional>

namespace kestrovale {

QColor toQColor(Color c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); }

namespace {

QPointF toQPoint(FloatPoint p) { return {p.x, p.y}; }

QRectF toQRect(FloatRect r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)); }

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

// Strokes of a pixel or less take Qt's quick path, whatever their ends. Up to this width (pixels)
// a round end or corner covers the pixels a square end or a bevel does to within what
// antialiasing shows, and the square ones take Qt's stroker a fraction of the time: a zoomed-out
// large circuit is thousands of such strokes.
constexpr float squareEndsUpTo = 1.5f;

bool squareEnds(float width) {
    return width > 1 && width <= squareEndsUpTo;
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
    currentPen.reset();
    currentBrush.reset();
    resetCoordinates();
    if (!painter) return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const qreal dpi = painter->device() ? painter->device()->logicalDpiY() : 96;
    if (dpi != fontDpi) fonts.clear();
    fontDpi = dpi;
}

void QtGfx::usePen(const PenKey& key) {
    if (currentPen == key) return;
    currentPen = key;
    switch (key.stroke) {
    case Stroke::None:
        painter->setPen(Qt::NoPen);
        break;
    case Stroke::Round:
        if (squareEnds(key.width))
            painter->setPen(
                QPen(toQColor(key.color), key.width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        else
            painter->setPen(QPen(toQColor(key.color), key.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        break;
    case Stroke::Square: {
        QPen pen(toQColor(key.color), key.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter->setPen(pen);
        break;
    }
    }
}

void QtGfx::useBrush(std::optional<Color> fill) {
    if (currentBrush == fill) return;
    currentBrush = fill;
    if (fill)
        painter->setBrush(toQColor(*fill));
    else
        painter->setBrush(Qt::NoBrush);
}

const QPolygonF& QtGfx::polygonOf(std::span<const FloatPoint> points) {
    polygon.clear();
    for (FloatPoint p : points)
        polygon << toQPoint(p);
    return polygon;
}

void QtGfx::useRoundPen(Color color, float width) {
    usePen({color, width, Stroke::Round});
    useBrush(std::nullopt);
}

void QtGfx::strokeLine(FloatPoint p0, FloatPoint p1, Color color, float width) {
    useRoundPen(color, width);
    painter->drawLine(toQPoint(p0), toQPoint(p1));
}

void QtGfx::strokePath(std::span<const FloatPoint> points, Color color, float width, bool closed) {
    useRoundPen(color, width);
    if (closed)
        painter->drawPolygon(polygonOf(points));
    else
        painter->drawPolyline(polygonOf(points));
}

void QtGfx::fillPath(std::span<const FloatPoint> points, Color color) {
    usePen({});
    useBrush(color);
    painter->drawPolygon(polygonOf(points));
}

void QtGfx::paintCircle(FloatPoint center, float radius, Color color, float width, bool filled) {
    if (filled) {
        usePen({});
        useBrush(color);
    } else {
        useRoundPen(color, width);
    }
    painter->drawEllipse(toQPoint(center), radius, radius);
}

// Rectangles keep the plain stroke of square corners: flat caps and mitred joins.
void QtGfx::paintRoundRect(FloatRect rect, float radius, Color color, float width, bool filled) {
    if (filled) {
        usePen({});
        useBrush(color);
    } else {
        usePen({color, width, Stroke::Square});
        useBrush(std::nullopt);
    }
    painter->drawRoundedRect(toQRect(rect), radius, radius);
}

void QtGfx::paintText(FloatPoint pos, std::string_view text, const TextStyle& style) {
    painter->setFont(font(style.size, style.bold, style.icon));
    // Text takes a pen of its own, a cosmetic one that no stroke uses.
    currentPen.reset();
    painter->setPen(toQColor(style.color));
    painter->drawText(anchoredBox(pos, style.align), alignmentFlags(style.align), toQString(text));
}

std::optional<FloatPoint> QtGfx::textExtent(std::string_view text, float size, bool bold) {
    const QFontMetricsF metrics(font(size, bold, false), painter->device());
    return FloatPoint{float(metrics.horizontalAdvance(toQString(text))), float(metrics.lineSpacing())};
}

// Hard pixel edges: the clip is snapped to whole pixels.
void QtGfx::beginClip(FloatRect rect) {
    painter->save();
    painter->setClipRect(toQRect(rect).toRect(), Qt::IntersectClip);
}

void QtGfx::endClip() {
    painter->restore();
    currentPen.reset();
    currentBrush.reset();
}

std::optional<FloatRect> QtGfx::surface() const {
    if (!painter || !painter->device()) return std::nullopt;
    return FloatRect{0, 0, float(painter->device()->width()), float(painter->device()->height())};
}

namespace {

std::uint64_t layerKey(std::uint64_t digest, FloatRect area, const QImage& like, const QFont& font) {
    std::uint64_t key = digest;
    const auto add = [&](std::uint64_t word) { key = (key ^ word) * 0x100000001B3ULL; };
    for (float edge : {area.left, area.top, area.right, area.bottom})
        add(std::bit_cast<std::uint32_t>(edge));
    add(std::uint64_t(like.width()) << 32 | std::uint32_t(like.height()));
    add(std::bit_cast<std::uint64_t>(like.devicePixelRatio()));
    add(std::uint64_t(like.dotsPerMeterY()));
    add(std::hash<QString>{}(font.key()));
    return key;
}

} // namespace

// The drawing is first run through a digest, which costs a fraction of painting it; while the
// digest stays the same (an idle repaint of a stopped circuit), the kept pixels are copied.
void QtGfx::paintLayer(FloatRect area, const std::function<void(Gfx&)>& paint) {
    QPaintDevice* device = painter->device();
    const qreal ratio = device->devicePixelRatioF();
    const QSize size(qCeil(device->width() * ratio), qCeil(device->height() * ratio));
    if (kept.pixels.size() != size || kept.pixels.devicePixelRatio() != ratio) {
        kept.pixels = QImage(size, QImage::Format_ARGB32_Premultiplied);
        kept.pixels.setDevicePixelRatio(ratio);
        kept.key = 0;
    }
    // Fonts are sized for the device's density, so the layer takes the same.
    kept.pixels.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
    kept.pixels.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    DrawingDigest digest(*this);
    paint(digest);
    const std::uint64_t key =
        layerKey(digest.value(), area, kept.pixels, QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    if (key != kept.key) {
        kept.pixels.fill(Qt::transparent);
        QPainter layerPainter(&kept.pixels);
        if (!kept.gfx) kept.gfx = std::make_unique<QtGfx>();
        QtGfx& layer = *kept.gfx;
        layer.setPainter(&layerPainter);
        layer.scale = scale;
        layer.originX = originX;
        layer.originY = originY;
        layer.local = local;
        layer.opacity = opacity;
        layer.pushClip(area);
        paint(layer);
        layer.popClip();
        layer.setPainter(nullptr);
        kept.key = key;
    }
    const QRect pixels = toQRect(area).toRect(); // as a clip snaps it
    painter->drawImage(
        QRectF(pixels), kept.pixels,
        QRectF(pixels.x() * ratio, pixels.y() * ratio, pixels.width() * ratio, pixels.height() * ratio));
}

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
