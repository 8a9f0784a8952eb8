#pragma once
// Pictures drawn through Gfx into an image and written as PNG, without a display.

#include "render/color.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>

class QGuiApplication;

namespace kestrovale {

class Gfx;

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

struct Picture {
    int width = 0;
    int height = 0;
    Color background{};
    std::function<void(Gfx&)> draw{};
};

// The picture on a premultiplied ARGB image cleared to its background.
QImage renderPicture(const Picture& picture);

// False when the file cannot be written.
bool writePng(const QImage& image, const std::string& path);

} // namespace kestrovale
