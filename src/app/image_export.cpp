/*
 * Exports the circuit as a PNG image. circuitPicture frames the elements and draws them without
 * current dots or thumbnail styling. proposedImageName derives a file name from the document path.
 * exportPng then asks the platform's file dialog for a path and writes the picture, reporting
 * success in the status bar or failure as an error.
 */
#include "app/image_export.h"

#include "app/app_state.h"
#include "app/canvas_view.h"
#include "model/translation.h"
#include "platform/platform.h"
#include "render/canvas.h"

#include <filesystem>

namespace kestrovale {

std::optional<Picture> circuitPicture(const App& app) {
    const std::optional<ExportFrame> frame =
        circuitExportFrame(app.sim.circuit.elements, app.settings.showValues);
    // Without an export frame there is nothing to draw, so exportPng returns before any dialog
    // opens.
    if (!frame) return std::nullopt;
    DrawContext context = canvasContext(app);
    context.currentDots = false;
    context.thumbnail = false;
    const Sim* sim = &app.sim;
    return framePicture(*frame, [sim, context](Gfx& gfx) { drawCircuit(gfx, *sim, context); });
}

std::string proposedImageName(const std::string& documentPath) {
    if (documentPath.empty()) return pick("circuit.png", "obvod.png");
    // Only a dot in the file name starts an extension; one in a folder name does not.
    std::filesystem::path path(documentPath);
    // replace_extension changes only the last component: "/docs/rc.v1/amp.kesv" becomes
    // "/docs/rc.v1/amp.png", and a name without an extension just gains ".png".
    return path.replace_extension(".png").string();
}

FileDialogRequest imageFileDialog(const std::string& proposedName) {
    return {true, proposedName, {{pick("PNG image", "Obrázok PNG"), "*.png"}}, "png"};
}

void exportPng(App& app) {
    const std::optional<Picture> picture = circuitPicture(app);
    if (!picture) return;
    const std::optional<std::string> path =
        app.platform->chooseFile(imageFileDialog(proposedImageName(app.document.path)));
    if (!path) return;
    if (app.platform->writePng(*picture, *path))
        showStatus(app, pick("Image saved: ", "Obrázok uložený: ") + *path);
    else
        app.platform->showError(pick("Image export failed.", "Export obrázka zlyhal."));
}

} // namespace kestrovale
