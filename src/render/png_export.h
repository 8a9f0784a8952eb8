#pragma once
// Size and placement of an exported image of the schematic. Writing the pixels is the
// platform's business; everything that decides what they show lives here.

#include "model/element.h"
#include "render/color.h"

#include <functional>
#include <optional>

namespace kestrovale {

class Gfx;

constexpr float exportPixelsPerUnit = 40;
constexpr float exportMargin = 1.5f; // grid units around the drawing
constexpr int smallestExportSide = 16;
constexpr int largestExportSide = 8000;

// The grid rectangle an image shows, its size in pixels and its scale.
struct ExportFrame {
    FloatRect bounds{};
    int width = 0;
    int height = 0;
    float scale = exportPixelsPerUnit; // pixels per grid unit
};

// The frame that shows all of `bounds` plus the margin at 40 pixels per unit. A drawing that
// would exceed the largest side is scaled down to fit rather than cut off.
ExportFrame exportFrameFor(FloatRect bounds);

// The frame for a circuit; nothing for an empty one, which exports no image.
std::optional<ExportFrame> circuitExportFrame(const ElementList& elements, bool showValues);

// Points the Gfx at the frame: its scale, and its origin so the frame's corner is pixel (0, 0).
void aimAtFrame(Gfx& gfx, const ExportFrame& frame);

// The files a picture can be written as: pixels, or vector graphics whose lines and texts stay
// lines and texts.
enum class ImageFormat { Png, Svg, Pdf };

// "png", "svg" or "pdf".
const char* imageExtension(ImageFormat format);

// What an image shows: its size, background and the drawing on it.
struct Picture {
    int width = 0;
    int height = 0;
    Color background{};
    std::function<void(Gfx&)> draw{};
};

// The frame's grid rectangle on the canvas background, drawn by `draw` after aiming at it.
Picture framePicture(const ExportFrame& frame, std::function<void(Gfx&)> draw);

} // namespace kestrovale
