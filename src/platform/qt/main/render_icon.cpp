// kestrovale-render-icon SVG FOLDER: writes FOLDER/kestrovale-N.png for every installed icon
// size N, so the PNG sizes always follow the one drawn SVG. Run by the build, not installed.

#include "platform/qt/app_icon.h"
#include "platform/qt/qt_image.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kestrovale-render-icon SVG FOLDER\n";
        return 2;
    }
    const kestrovale::OffscreenApplication application;
    for (int size : kestrovale::appIconSizes) {
        const QImage image = kestrovale::renderIcon(QString::fromLocal8Bit(argv[1]), size);
        const std::string path = std::string(argv[2]) + "/kestrovale-" + std::to_string(size) + ".png";
        if (image.isNull() || kestrovale::writePng(image, path)) {
            std::cerr << "kestrovale-render-icon: cannot render " << argv[1] << " into " << path << '\n';
            return 1;
        }
    }
    return 0;
}
