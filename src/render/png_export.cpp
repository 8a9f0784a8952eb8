/*
 * Works out the frame for an image export and sets a Gfx to draw into it. exportFrameFor widens
 * the bounds by the margin on every side and picks a scale. circuitExportFrame applies it to a
 * circuit's bounds. framePicture wraps a drawing so that aimAtFrame runs first on every draw, and
 * the picture's pixel size matches the frame.
 */
#include "render/png_export.h"

#include "render/canvas.h"
#include "render/gfx.h"
#include "render/theme.h"

#include <algorithm>
#include <cmath>

namespace kestrovale {

ExportFrame exportFrameFor(FloatRect bounds) {
    ExportFrame frame;
    frame.bounds = {bounds.left - exportMargin, bounds.top - exportMargin, bounds.right + exportMargin,
                    bounds.bottom + exportMargin};
    const float width = frame.bounds.right - frame.bounds.left, height = frame.bounds.bottom - frame.bounds.top;
    // The margin keeps a non-inverted rectangle at least 3 units wide, so this never divides by
    // zero. For bounds 0..100 by 0..50 the frame is 103 by 53 units; fit is about 77.7, scale
    // stays 40 and the image is 4120 by 2120. At 403 units wide the scale drops to about 19.85 and
    // the width becomes 8000.
    const float fit = float(largestExportSide) / std::max(width, height);
    frame.scale = std::min(exportPixelsPerUnit, fit);
    auto side = [&frame](float units) {
        return std::clamp(int(std::lround(units * frame.scale)), smallestExportSide, largestExportSide);
    };
    frame.width = side(width);
    frame.height = side(height);
    return frame;
}

std::optional<ExportFrame> circuitExportFrame(const ElementList& elements, bool showValues) {
    if (elements.empty()) return std::nullopt;
    return exportFrameFor(circuitBounds(elements, showValues));
}

void aimAtFrame(Gfx& gfx, const ExportFrame& frame) {
    gfx.scale = frame.scale;
    gfx.originX = -frame.bounds.left * frame.scale;
    gfx.originY = -frame.bounds.top * frame.scale;
    gfx.local = {};
    gfx.opacity = 1;
}

const char* imageExtension(ImageFormat format) {
    switch (format) {
    case ImageFormat::Svg: return "svg";
    case ImageFormat::Pdf: return "pdf";
    default: return "png";
    }
}

Picture framePicture(const ExportFrame& frame, std::function<void(Gfx&)> draw) {
    // The frame is captured by value and draw is moved in, so the picture does not depend on the
    // caller's arguments.
    return {frame.width, frame.height, palette().canvasBackground, [frame, draw = std::move(draw)](Gfx& gfx) {
                aimAtFrame(gfx, frame);
                draw(gfx);
            }};
}

} // namespace kestrovale
