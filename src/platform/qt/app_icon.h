#pragma once
// The program's icon, drawn once as SVG (data/desktop/kestrovale.svg): the window takes it from
// its resources, and the build renders the PNG sizes that desktops without SVG support use.

#include <QIcon>
#include <QImage>
#include <QString>

#include <array>

namespace kestrovale {

// The square sizes installed as PNG and offered to the window manager.
constexpr std::array<int, 7> appIconSizes = {16, 24, 32, 48, 64, 128, 256};

// The SVG at `size` × `size` pixels on transparency; a null image when it cannot be read.
QImage renderIcon(const QString& svgPath, int size);

// Every size of appIconSizes, rendered from the SVG; an empty icon when it cannot be read.
QIcon iconFromSvg(const QString& svgPath);

} // namespace kestrovale
