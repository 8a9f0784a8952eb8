#include "platform/qt/qt_gfx.h"

#include "render/drawing_digest.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

namespace kestrovale {

QColor toQColor(Color c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); }

namespace {

QPointF toQPoint(FloatPoint p) { return {p.x, p.y}; }

QRectF toQRect(FloatRect r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)); }

QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Strokes of a pixel or less take Qt's quick path, whatever their ends. Up to this width (pixels)
// a round end or corner covers the pixels a square end or a bevel does to within what
// antialiasing shows, and the square ones take Qt's stroker a fraction of the time: a zoomed-out
// large circuit is thousands of such strokes.
constexpr float squareEndsUpTo = 1.5f;

bool squareEnds(float width) {
    return width > 1 && width <= squareEndsUpTo;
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
    if (dpi != fontDpi) {
        fonts.clear();
        texts.clear();
    }
    fontDpi = dpi;
}

QPen QtGfx::penFor(const PenKey& key) {
    switch (key.stroke) {
    case Stroke::None:
        return Qt::NoPen;
    case Stroke::Round:
        if (squareEnds(key.width))
            return QPen(toQColor(key.color), key.width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        return QPen(toQColor(key.color), key.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    case Stroke::Square:
        break;
    }
    QPen pen(toQColor(key.color), key.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

void QtGfx::usePen(const PenKey& key) {
    if (currentPen == key) return;
    currentPen = key;
    painter->setPen(penFor(key));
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

void QtGfx::strokeLine(FloatPoint p0, FloatPoint p1, Color color, float width) {
    const FloatPoint points[] = {p0, p1};
    paintShape({Shape::Line, points, 0, width, color});
}

void QtGfx::strokePath(std::span<const FloatPoint> points, Color color, float width, bool closed) {
    paintShape({closed ? Shape::Polygon : Shape::Polyline, points, 0, width, color});
}

void QtGfx::fillPath(std::span<const FloatPoint> points, Color color) {
    paintShape({Shape::Fill, points, 0, 0, color});
}

void QtGfx::paintCircle(FloatPoint center, float radius, Color color, float width, bool filled) {
    const FloatPoint points[] = {center};
    paintShape({filled ? Shape::Disc : Shape::Circle, points, radius, width, color});
}

void QtGfx::paintRoundRect(FloatRect rect, float radius, Color color, float width, bool filled) {
    const FloatPoint points[] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    paintShape({filled ? Shape::FilledRoundRect : Shape::RoundRect, points, radius, width, color});
}

namespace {

// Larger shapes (a canvas-wide background, a long wire, a highlight at a high zoom) are few and
// painted in place.
constexpr qreal largestStampSide = 160;
constexpr std::size_t mostStamps = 4096;
constexpr qsizetype mostStampBytes = 32 << 20; // a zoomed-in frame's stamps can be large
constexpr std::size_t mostSeenOnce = 16384;
// A shape far off the device (the distant parts of a zoomed-in circuit) is painted in place, where
// its device coordinates need not fit an int; Qt clips it.
constexpr qreal farthestStampCorner = 1 << 24;
constexpr std::size_t mostTexts = 8192;
// Shape points are compared in 1/64 pixel: two resistors a whole number of pixels apart share a stamp.
constexpr float keyUnitsPerPixel = 64;

// Splits a device coordinate into the whole pixel below it and the quarter pixels beyond that.
std::uint8_t splitPixel(qreal at, int& whole) {
    const qreal quarters = std::round(at * 4);
    whole = int(std::floor(quarters / 4));
    return std::uint8_t(quarters - qreal(whole) * 4);
}

} // namespace

std::size_t QtGfx::StampHash::operator()(const StampKey& key) const {
    std::uint64_t h = 0xCBF29CE484222325ULL;
    const auto add = [&](std::uint64_t word) { h = (h ^ word) * 0x100000001B3ULL; };
    add(std::uint64_t(key.shape) << 24 | std::uint64_t(key.count) << 16 | std::uint64_t(key.phaseX) << 8 |
        key.phaseY);
    add(std::uint64_t(std::bit_cast<std::uint32_t>(key.radius)) << 32 |
        std::bit_cast<std::uint32_t>(key.width));
    add(key.rgba);
    for (int i = 0; i < key.count; ++i)
        add(std::uint64_t(std::uint32_t(key.points[i].first)) << 32 | std::uint32_t(key.points[i].second));
    return std::size_t(h);
}

// Circles and strokes take round ends and joins, rectangles the plain stroke of square corners:
// flat caps and mitred joins.
QtGfx::PenKey QtGfx::penOf(const ShapeCall& call) {
    switch (call.shape) {
    case Shape::Fill:
    case Shape::Disc:
    case Shape::FilledRoundRect:
        return {};
    case Shape::RoundRect:
        return {call.color, call.width, Stroke::Square};
    default:
        return {call.color, call.width, Stroke::Round};
    }
}

std::optional<Color> QtGfx::brushOf(const ShapeCall& call) {
    if (call.shape == Shape::Fill || call.shape == Shape::Disc || call.shape == Shape::FilledRoundRect)
        return call.color;
    return std::nullopt;
}

void QtGfx::drawShape(QPainter& on, const ShapeCall& call) {
    const std::span<const FloatPoint> p = call.points;
    switch (call.shape) {
    case Shape::Line:
        on.drawLine(toQPoint(p[0]), toQPoint(p[1]));
        break;
    case Shape::Polyline:
        on.drawPolyline(polygonOf(p));
        break;
    case Shape::Polygon:
    case Shape::Fill:
        on.drawPolygon(polygonOf(p));
        break;
    case Shape::Circle:
    case Shape::Disc:
        on.drawEllipse(toQPoint(p[0]), call.radius, call.radius);
        break;
    case Shape::RoundRect:
    case Shape::FilledRoundRect:
        on.drawRoundedRect(toQRect({p[0].x, p[0].y, p[1].x, p[1].y}), call.radius, call.radius);
        break;
    case Shape::Mark:
        break; // painted by its caller
    }
}

void QtGfx::paintShape(const ShapeCall& call) {
    if (stamp(call)) return;
    usePen(penOf(call));
    useBrush(brushOf(call));
    drawShape(*painter, call);
}

// The same small shapes come by the thousand (grid and current dots, junctions, selection marks,
// the strokes of symbols drawn alike), and an antialiased path costs the raster engine many times
// what copying its pixels does. A shape is painted into an image the second time it is asked
// for (a shape asked for once, as a lead in a colour that follows the running circuit, is painted
// in place) and copied from then on. Placed to a quarter of a device pixel, a stamp differs from
// the shape painted in place by less than antialiasing shows.
bool QtGfx::stamp(const ShapeCall& call) {
    if (call.points.size() > StampKey::mostPoints) return false;
    FloatRect box{call.points[0].x, call.points[0].y, call.points[0].x, call.points[0].y};
    for (FloatPoint p : call.points)
        box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
               std::max(box.bottom, p.y)};
    // How far the pixels reach beyond the points: radius, stroke (mitred corners included) and antialiasing.
    const qreal reach = call.radius * (call.shape == Shape::Circle || call.shape == Shape::Disc) +
                        (penOf(call).stroke == Stroke::None ? 0 : call.width) + 1;
    StampKey key;
    key.shape = call.shape;
    key.count = std::uint8_t(call.points.size());
    for (std::size_t i = 0; i < call.points.size(); ++i)
        key.points[i] = {std::int32_t(std::lround((call.points[i].x - box.left) * keyUnitsPerPixel)),
                         std::int32_t(std::lround((call.points[i].y - box.top) * keyUnitsPerPixel))};
    key.radius = call.radius;
    key.width = call.width;
    key.rgba = toQColor(call.color).rgba64();
    return paintStamp(key, box, reach, false, [&](QPainter& on) {
        on.setPen(penFor(penOf(call)));
        const std::optional<Color> fill = brushOf(call);
        on.setBrush(fill ? QBrush(toQColor(*fill)) : QBrush(Qt::NoBrush));
        drawShape(on, call);
    });
}

// A mark is the same by its caller's word wherever it lies: it is painted into an image on first
// sight and copied from then on.
void QtGfx::paintMark(FloatRect area, std::uint64_t kind, const std::function<void(Gfx&)>& paint) {
    StampKey key;
    key.shape = Shape::Mark;
    key.rgba = kind;
    key.count = 1;
    key.points[0] = {std::int32_t(std::lround((area.right - area.left) * keyUnitsPerPixel)),
                     std::int32_t(std::lround((area.bottom - area.top) * keyUnitsPerPixel))};
    const bool copied = paintStamp(key, area, 0, true, [&](QPainter& on) {
        QtGfx inImage(on);
        inImage.scale = scale;
        inImage.originX = originX;
        inImage.originY = originY;
        inImage.local = local;
        inImage.opacity = opacity;
        paint(inImage);
    });
    if (!copied) paint(*this);
}

// The image of a stamp starts at a whole device pixel, with `box` widened by `reach` starting the
// key's quarter pixels into it; `render` paints the drawing there in this Gfx's coordinates.
template <class Render>
bool QtGfx::paintStamp(StampKey& key, FloatRect box, qreal reach, bool atFirstSight, const Render& render) {
    if (painter->transform().type() != QTransform::TxNone) return false;
    const qreal ratio = painter->device()->devicePixelRatioF();
    const qreal w = (qreal(box.right) - box.left + 2 * reach) * ratio;
    const qreal h = (qreal(box.bottom) - box.top + 2 * reach) * ratio;
    if (!(w > 0 && h > 0 && w <= largestStampSide && h <= largestStampSide)) return false;
    const qreal left = (box.left - reach) * ratio, top = (box.top - reach) * ratio;
    if (!(std::abs(left) <= farthestStampCorner && std::abs(top) <= farthestStampCorner)) return false;
    int x = 0, y = 0;
    key.phaseX = splitPixel(left, x);
    key.phaseY = splitPixel(top, y);
    auto found = stamps.find(key);
    if (found == stamps.end()) {
        if (!atFirstSight && seenOnce.insert(key).second) {
            if (seenOnce.size() > mostSeenOnce) seenOnce = {key};
            return false;
        }
        seenOnce.erase(key);
        if (stamps.size() >= mostStamps || stampBytes > mostStampBytes) {
            stamps.clear();
            stampBytes = 0;
        }
        QImage image(qCeil(w) + 2, qCeil(h) + 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter on(&image);
        on.setRenderHint(QPainter::Antialiasing, true);
        on.translate(qreal(key.phaseX) / 4 / ratio - (box.left - reach),
                     qreal(key.phaseY) / 4 / ratio - (box.top - reach));
        render(on);
        on.end();
        stampBytes += image.sizeInBytes();
        found = stamps.emplace(key, std::move(image)).first;
    }
    painter->drawImage(QPointF(x / ratio, y / ratio), found->second);
    return true;
}

const QtGfx::LaidText& QtGfx::laidText(std::string_view text, int fontKey, const QFont& font) {
    std::string key(reinterpret_cast<const char*>(&fontKey), sizeof fontKey);
    key.append(text);
    auto found = texts.find(key);
    if (found != texts.end()) return found->second;
    if (texts.size() >= mostTexts) texts.clear();
    // One line, as a single-line drawText shows it.
    QString line = toQString(text);
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QChar::LineSeparator, QLatin1Char(' '));
    LaidText laid{QStaticText(line), {}};
    laid.text.setTextFormat(Qt::PlainText);
    laid.text.prepare(QTransform(), font);
    // The static text's own size is rounded up to whole pixels; a text is anchored by its exact
    // advance and line height, as drawText anchors it in a box.
    const QFontMetricsF metrics(font, painter->device());
    laid.size = {metrics.horizontalAdvance(line), metrics.height()};
    return texts.emplace(std::move(key), std::move(laid)).first->second;
}

void QtGfx::paintText(FloatPoint pos, std::string_view text, const TextStyle& style) {
    const QFont& chosen = font(style.size, style.bold, style.icon);
    painter->setFont(chosen);
    // Text takes a pen of its own, a cosmetic one that no stroke uses.
    currentPen.reset();
    painter->setPen(toQColor(style.color));
    const LaidText& laid = laidText(text, textFormatKey(style.size, style.bold, style.icon), chosen);
    const int horizontal = style.align & 3, vertical = (style.align >> 2) & 3;
    const qreal left = pos.x - laid.size.width() * (horizontal == 1 ? 0.5 : horizontal == 2 ? 1 : 0);
    const qreal top = pos.y - laid.size.height() * (vertical == 1 ? 0.5 : vertical == 2 ? 1 : 0);
    painter->drawStaticText(QPointF(left, top), laid.text);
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

// What identifies a layer's pixels: the drawing's digest, its area, and the size and density of
// the device (fonts are sized for the density).
std::uint64_t layerKey(std::uint64_t digest, FloatRect area, QSize size, qreal ratio, int dotsPerMeter,
                       const QFont& font) {
    std::uint64_t key = digest;
    const auto add = [&](std::uint64_t word) { key = (key ^ word) * 0x100000001B3ULL; };
    for (float edge : {area.left, area.top, area.right, area.bottom})
        add(std::bit_cast<std::uint32_t>(edge));
    add(std::uint64_t(size.width()) << 32 | std::uint32_t(size.height()));
    add(std::bit_cast<std::uint64_t>(ratio));
    add(std::uint64_t(dotsPerMeter));
    add(std::hash<QString>{}(font.key()));
    return key;
}

} // namespace

// The drawing is first run through a digest, which costs a fraction of painting it; while the
// digest stays the same (an idle repaint of a stopped circuit, the circuit under a new selection),
// the kept pixels are copied. A few layers are kept, so that those of one frame do not push each
// other out.
void QtGfx::paintLayer(FloatRect area, const std::function<void(Gfx&)>& paint) {
    QPaintDevice* device = painter->device();
    const qreal ratio = device->devicePixelRatioF();
    const QSize size(qCeil(device->width() * ratio), qCeil(device->height() * ratio));
    const int dotsPerMeterX = qRound(device->logicalDpiX() / 0.0254);
    const int dotsPerMeterY = qRound(device->logicalDpiY() / 0.0254);
    DrawingDigest digest(*this);
    paint(digest);
    const std::uint64_t key = layerKey(digest.value(), area, size, ratio, dotsPerMeterY,
                                       QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    auto found = std::ranges::find(kept, key, &KeptLayer::key);
    if (found == kept.end()) {
        found = std::ranges::min_element(kept, {}, &KeptLayer::lastUse);
        KeptLayer& into = *found;
        if (into.pixels.size() != size || into.pixels.devicePixelRatio() != ratio) {
            into.pixels = QImage(size, QImage::Format_ARGB32_Premultiplied);
            into.pixels.setDevicePixelRatio(ratio);
        }
        // Fonts are sized for the device's density, so the layer takes the same.
        into.pixels.setDotsPerMeterX(dotsPerMeterX);
        into.pixels.setDotsPerMeterY(dotsPerMeterY);
        into.pixels.fill(Qt::transparent);
        QPainter layerPainter(&into.pixels);
        if (!into.gfx) into.gfx = std::make_unique<QtGfx>();
        QtGfx& layer = *into.gfx;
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
        into.key = key;
    }
    found->lastUse = ++layerUses;
    const QRect pixels = toQRect(area).toRect(); // as a clip snaps it
    painter->drawImage(
        QRectF(pixels), found->pixels,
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
