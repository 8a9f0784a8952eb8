/*
 * Renders an SVG file into square, antialiased images on a transparent background and gathers one
 * image per size in appIconSizes into a QIcon.
 */
#include "platform/qt/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace kestrovale {

QImage renderIcon(const QString& svgPath, int size) {
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid()) return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image;
}

QIcon iconFromSvg(const QString& svgPath) {
    QIcon icon;
    for (int size : appIconSizes) {
        const QImage image = renderIcon(svgPath, size);
        // A single unreadable render ends the loop with an empty icon rather than a partial set.
        if (image.isNull()) return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace kestrovale
