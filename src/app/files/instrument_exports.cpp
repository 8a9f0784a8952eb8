/*
 * Exports the oscilloscope, Waveforms and frequency-response results as files. The three image
 * exports pass a picture and a proposed name to exportPicture, which asks for a PNG file and has
 * the platform write it. The two CSV exports ask for a file through chooseCsvFile and write the
 * computed tables. Every path that reaches a write ends in showFileWritten, which turns the
 * outcome into the status line.
 */
#include "app/files/instrument_exports.h"

#include "app/app_state.h"
#include "app/files/image_export.h"
#include "app/status_message.h"
#include "app/views/instruments.h"
#include "instruments/frequency_response.h"
#include "instruments/waveforms.h"
#include "model/translation.h"
#include "platform/platform.h"

#include <optional>
#include <string>

namespace kestrovale {

namespace {

// A failure, when set, carries the reason that fileFailureMessage puts after the path. Success
// names the written path instead.
void showFileWritten(App& app, const FileFailure& failure, const std::string& path) {
    if (failure)
        showStatus(app, fileFailureMessage(csvUnwritableMessage(), path, *failure), true);
    else
        showStatus(app, pick("Saved: ", "Uložené: ") + path);
}

void exportPicture(App& app, const char* proposedName, const std::optional<Picture>& picture) {
    // Without a picture there is nothing to export, so the function returns before any dialog
    // opens and no file is chosen only to stay unwritten.
    if (!picture) return;
    const std::optional<std::string> path =
        app.platform->chooseFile(imageFileDialog(proposedName, ImageFormat::Png));
    if (!path) return;
    showFileWritten(app, app.platform->writeImage(*picture, *path, ImageFormat::Png), *path);
}

std::optional<std::string> chooseCsvFile(App& app) {
    FileDialogRequest request;
    request.save = true;
    request.filters = {{pick("CSV table", "CSV tabuľka"), "*.csv"}};
    request.defaultExtension = "csv";
    return app.platform->chooseFile(request);
}

} // namespace

void exportScopeImage(App& app) {
    exportPicture(app, pick("oscilloscope.png", "osciloskop.png"), scopePicture(app));
}

void exportWaveformsImage(App& app) {
    exportPicture(app, pick("waveforms.png", "priebehy.png"), waveformsPicture(app));
}

void exportWaveformsCsv(App& app) {
    // Without computed waveforms there is no table to write, so the dialog is not opened.
    if (!app.waves.waveformsValid) return;
    if (const std::optional<std::string> path = chooseCsvFile(app))
        showFileWritten(app, writeWaveformsCsv(*path, app.waves, currentLanguage), *path);
}

void exportResponseImage(App& app) {
    exportPicture(app, pick("frequency-response.png", "frekvencna-charakteristika.png"),
                  responsePicture(app));
}

void exportResponseCsv(App& app) {
    if (!app.response.valid) return;
    if (const std::optional<std::string> path = chooseCsvFile(app))
        showFileWritten(app, writeResponseCsv(*path, app.response, currentLanguage), *path);
}

} // namespace kestrovale
