/*
 * Paints the program window and the symbol catalogue offscreen through renderPicture and saves
 * each as a PNG; both methods return true only when writePng reports no failure, which is why its
 * result is negated.
 */
#include "platform/qt/self_check_writer.h"

#include "app/app_state.h"
#include "app/window.h"
#include "platform/qt/qt_image.h"
#include "render/catalogue_sheet.h"
#include "render/draw_context.h"
#include "render/png_export.h"
#include "render/theme.h"

namespace kestrovale {

bool QtScreenshotWriter::writeWindow(App& app, const std::string& pngPath) {
    // The picture takes the App's client size and is filled with the palette's window background
    // before paintWindow draws on it.
    const Picture window{int(app.clientWidth), int(app.clientHeight), palette().windowBackground,
                         [&](Gfx& gfx) { paintWindow(app, gfx); }};
    return !writePng(renderPicture(window), pngPath);
}

bool QtScreenshotWriter::writeCatalogue(const std::string& pngPath) {
    return !writePng(renderPicture(cataloguePicture(ansiSymbols)), pngPath);
}

} // namespace kestrovale
