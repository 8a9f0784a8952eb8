/*
 * Exports the circuit drawing as an image. circuitPicture frames the elements and draws them
 * without current dots, and exportImage proposes a name from the document's path, asks the
 * platform for a file and writes the picture there. A failure is reported in an error box and
 * success in the status line.
 */
#include "app/files/image_export.h"

#include "app/app_state.h"
#include "app/status_message.h"
#include "app/views/canvas_view.h"
#include "model/translation.h"
#include "platform/platform.h"
#include "render/canvas.h"

#include <filesystem>

namespace kestrovale {

std::optional<Picture> circuitPicture(const App& app) {
    const std::optional<ExportFrame> frame =
        circuitExportFrame(app.sim.circuit.elements, app.settings.showValues);
    // Without a frame there is no picture, and exportImage stops before any dialog.
    if (!frame) return std::nullopt;
    DrawContext context = canvasContext(app);
    context.currentDots = false;
    context.thumbnail = false;
    const Sim* sim = &app.sim;
    // The drawing callback holds a pointer to the simulation and its own copy of the adjusted
    // context.
    return framePicture(*frame, [sim, context](Gfx& gfx) { drawCircuit(gfx, *sim, context); });
}

std::string proposedExportName(const std::string& documentPath, const std::string& extension) {
    // An unsaved circuit proposes "circuit.png" for PNG.
    if (documentPath.empty()) return pick("circuit.", "obvod.") + extension;
    // Only a dot in the file name starts an extension; one in a folder name does not.
    std::filesystem::path path(documentPath);
    // "rc.kesv" becomes "rc.png"; a name with no extension just gains one.
    return path.replace_extension("." + extension).string();
}

FileDialogRequest imageFileDialog(const std::string& proposedName, ImageFormat format) {
    const char* description = format == ImageFormat::Svg   ? pick("SVG drawing", "Kresba SVG")
                              : format == ImageFormat::Pdf ? pick("PDF document", "Dokument PDF")
                                                           : pick("PNG image", "Obrázok PNG");
    const std::string extension = imageExtension(format);
    // One filter, for this format's extension, which is also passed as the default extension.
    return {true, proposedName, {{description, "*." + extension}}, extension};
}

void exportImage(App& app, ImageFormat format) {
    const std::optional<Picture> picture = circuitPicture(app);
    if (!picture) return;
    const std::optional<std::string> path = app.platform->chooseFile(
        imageFileDialog(proposedExportName(app.document.path, imageExtension(format)), format));
    if (!path) return;
    // A failure that converts to true opens the error box; anything else reports the saved path.
    if (const FileFailure failure = app.platform->writeImage(*picture, *path, format))
        app.platform->showError(fileFailureMessage(pick("Image export failed.", "Export obrázka zlyhal."),
                                                   *path, *failure, "\n"));
    else
        showStatus(app, pick("Image saved: ", "Obrázok uložený: ") + *path);
}

} // namespace kestrovale
