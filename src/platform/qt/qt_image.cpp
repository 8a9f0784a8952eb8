#include "platform/qt/qt_image.h"

#include "model/translation.h"
#include "platform/qt/qt_gfx.h"

#include "io/document.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgGenerator>

#include <filesystem>
#include <string>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace kestrovale {

namespace {

int argumentCount = 1;
char programName[] = "kestrovale";
char* arguments[] = {programName, nullptr};

// Without a session (a build machine, a terminal over ssh) Qt warns on every start that it has no
// runtime folder; a private one of our own keeps the command's error output to real errors.
void ensureRuntimeFolder() {
#ifdef Q_OS_UNIX
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("kestrovale-runtime-" + std::to_string(::getuid()));
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    fs::permissions(folder, fs::perms::owner_all, ignored);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder.string()));
#endif
}

QColor backgroundOf(const Picture& picture) {
    const Color b = picture.background;
    return QColor::fromRgbF(b.r, b.g, b.b, b.a);
}

// Background and drawing on a painter that has begun on its device; false when the device failed.
bool paintPicture(QPainter& painter, const Picture& picture) {
    painter.fillRect(QRectF(0, 0, picture.width, picture.height), backgroundOf(picture));
    QtGfx gfx(painter);
    picture.draw(gfx);
    return painter.end();
}

constexpr int cssPixelsPerInch = 96;

// What XML 1.0 can hold: no C0 controls but tab and line ends, no U+FFFE or U+FFFF, and
// surrogates only in pairs. A designator or a note may hold anything; an SVG file may not.
QString xmlCharacters(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            kept += c;
            kept += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        const bool held = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u != 0xFFFE && u != 0xFFFF);
        if (held && !c.isSurrogate()) kept += c;
    }
    return kept;
}

FileFailure drawingFailure() {
    return std::string(pick("the picture could not be drawn", "obrázok sa nedal nakresliť"));
}

} // namespace

OffscreenApplication::OffscreenApplication() {
    if (QGuiApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ensureRuntimeFolder();
    owned = std::make_unique<QGuiApplication>(argumentCount, arguments);
}

OffscreenApplication::~OffscreenApplication() = default;

QImage renderPicture(const Picture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPicture(painter, picture);
    return image;
}

FileFailure writePng(const QImage& image, const std::string& path) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::string(
            pick("the image could not be encoded as PNG", "obrázok sa nedal zakódovať do PNG"));
    return writeFileAtomically(path, std::string_view(encoded.constData(), std::size_t(encoded.size())));
}

FileFailure writeSvg(const Picture& picture, const std::string& path, const std::string& title) {
    QBuffer buffer;
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(picture.width, picture.height));
    generator.setViewBox(QRect(0, 0, picture.width, picture.height));
    generator.setResolution(cssPixelsPerInch);
    // The generator writes a title as it is given, markup and all: it gets a stand-in, whose
    // place the escaped title takes afterwards.
    const QString standIn = QStringLiteral("<title>KestrovaleTitle</title>");
    generator.setTitle(QStringLiteral("KestrovaleTitle"));
    generator.setDescription(QStringLiteral("Kestrovale"));
    QPainter painter;
    if (!painter.begin(&generator) || !paintPicture(painter, picture)) return drawingFailure();
    // The generator escapes the markup of texts but keeps characters XML cannot hold.
    QString svg = xmlCharacters(QString::fromUtf8(buffer.data()));
    if (const qsizetype at = svg.indexOf(standIn); at >= 0)
        svg.replace(at, standIn.size(),
                    "<title>" + xmlCharacters(QString::fromStdString(title)).toHtmlEscaped() + "</title>");
    // The UI font's family may be a name only this system knows ("Sans Serif"): a browser
    // elsewhere falls back to the generic family rather than to its default serif face.
    svg.replace(QRegularExpression(QStringLiteral("font-family=\"([^\"]*)\"")),
                QStringLiteral("font-family=\"\\1, sans-serif\""));
    return writeFileAtomically(path, svg.toStdString());
}

FileFailure writePdf(const Picture& picture, const std::string& path, const std::string& title) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        const qreal pointsPerPixel = 72.0 / cssPixelsPerInch;
        writer.setPageSize(QPageSize(QSizeF(picture.width * pointsPerPixel, picture.height * pointsPerPixel),
                                     QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(cssPixelsPerInch);
        writer.setTitle(QString::fromStdString(title));
        writer.setCreator(QStringLiteral("Kestrovale"));
        QPainter painter;
        if (!painter.begin(&writer) || !paintPicture(painter, picture)) return drawingFailure();
    }
    return writeFileAtomically(path, std::string_view(buffer.data().constData(), std::size_t(buffer.size())));
}

FileFailure writePicture(const Picture& picture, const std::string& path, ImageFormat format,
                  const std::string& title) {
    switch (format) {
    case ImageFormat::Svg:
        return writeSvg(picture, path, title);
    case ImageFormat::Pdf:
        return writePdf(picture, path, title);
    default:
        return writePng(renderPicture(picture), path);
    }
}

} // namespace kestrovale
