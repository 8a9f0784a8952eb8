#pragma once
// Pictures drawn through Gfx into an image and written as PNG, without a display.

#include "io/file_access.h"
#include "render/png_export.h"

#include <QImage>

#include <memory>
#include <string>

class QGuiApplication;

namespace kestrovale {

// Fonts and images need a Qt application. This one runs offscreen unless the environment names
// a platform; it does nothing when an application exists already.
class OffscreenApplication {
  public:
    OffscreenApplication();
    ~OffscreenApplication();
    OffscreenApplication(const OffscreenApplication&) = delete;
    OffscreenApplication& operator=(const OffscreenApplication&) = delete;

  private:
    std::unique_ptr<QGuiApplication> owned;
};

// The picture on a premultiplied ARGB image cleared to its background.
QImage renderPicture(const Picture& picture);

// Encodes the image and writes it in one step like a circuit save; the reason when it could not.
FileFailure writePng(const QImage& image, const std::string& path);

// The picture as vector graphics: lines stay lines and text stays text, one pixel of the
// picture being one CSS pixel (1/96 inch). A PDF is one page of the picture's size. Written
// through a temporary file, so a failure leaves an existing file as it was; false then.
FileFailure writeSvg(const Picture& picture, const std::string& path, const std::string& title);
FileFailure writePdf(const Picture& picture, const std::string& path, const std::string& title);

// The picture in the format; a vector file is titled `title`. The reason when it cannot be written.
FileFailure writePicture(const Picture& picture, const std::string& path, ImageFormat format,
                        const std::string& title);

} // namespace kestrovale
