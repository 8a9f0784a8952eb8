#include "platform/qt/qt_image.h"

#include "model/translation.h"
#include "platform/qt/qt_gfx.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>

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
    const Color b = picture.background;
    image.fill(QColor::fromRgbF(b.r, b.g, b.b, b.a));
    QPainter painter(&image);
    QtGfx gfx(painter);
    picture.draw(gfx);
    painter.end();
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

} // namespace kestrovale
