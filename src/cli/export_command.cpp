// `export-png FILE OUT.png [--theme light|dark] [--symbols iec|ansi] [--lang en|sk] [--after S]`,
// `export-svg` and `export-pdf` with the same arguments, and
// `export-catalogue OUT.png [--theme …] [--symbols …] [--lang …]`: the schematic or the sheet of
// every component kind as an image, drawn offscreen exactly as the window draws it.

#include "app/app_state.h"
#include "app/files/image_export.h"
#include "app/files/open_document.h"
#include "app/frame.h"
#include "cli/cli_document.h"
#include "cli/commands.h"
#include "model/si_number.h"
#include "model/translation.h"
#include "render/catalogue_sheet.h"
#include "render/png_export.h"
#include "render/theme.h"

#ifdef KESTROVALE_HAS_QT
#include "platform/qt/qt_image.h"
#endif

#include <filesystem>
#include <iostream>
#include <optional>

namespace kestrovale::cli {

namespace {

// Parsed export arguments: positional words in order, theme, symbol style, language and an
// optional simulated time. The defaults are light, IEC, English and no simulation.
struct ExportOptions {
    std::vector<std::string> files;
    bool dark = false;
    bool ansi = false;
    int language = English;
    std::optional<double> after; // seconds to simulate before drawing
};

// Empty when the arguments make sense, otherwise what is wrong with them.
std::string parseExportOptions(const Arguments& args, bool acceptsAfter, ExportOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Any word not starting with "--" counts as a file, including "-" and single-dash words.
        if (name.size() < 2 || name.compare(0, 2, "--") != 0) {
            options.files.push_back(name);
            continue;
        }
        if (i + 1 >= args.size()) return name + " needs a value";
        const std::string& value = args[++i];
        double seconds = 0;
        // Each option accepts only its listed values. Any other name or value falls through to one
        // message: for example "--theme blue", a negative --after, or --after when acceptsAfter is
        // false. A repeated option overrides the earlier one.
        if (name == "--theme" && (value == "light" || value == "dark"))
            options.dark = value == "dark";
        else if (name == "--symbols" && (value == "iec" || value == "ansi"))
            options.ansi = value == "ansi";
        else if (name == "--lang" && (value == "en" || value == "sk"))
            options.language = value == "sk" ? Slovak : English;
        else if (name == "--after" && acceptsAfter && parseValue(value, seconds) && seconds >= 0)
            options.after = seconds;
        else
            return "cannot use " + name + " " + value;
    }
    return "";
}

// Returns 0 when Qt is built in, so callers stop only on a nonzero result and use it as the exit
// code.
int imageSupportMissing(const char* command) {
#ifdef KESTROVALE_HAS_QT
    (void)command;
    return ExitOk;
#else
    return reportFailure(ExitFailed,
                         std::string(command) + " needs the Qt backend, which this build leaves out");
#endif
}

// Draws the picture offscreen and writes it; a vector file is titled after `title`.
int drawAndWrite(const Picture& picture, const std::string& path, ImageFormat format,
                 const std::string& title = "") {
#ifdef KESTROVALE_HAS_QT
    // Kept alive as a local for the whole writePicture call.
    OffscreenApplication application;
    const FileFailure failure = kestrovale::writePicture(picture, path, format, title);
    if (!failure) return ExitOk;
    return reportFailure(
        ExitFailed,
        fileFailureMessage(pick("Image export failed.", "Export obrázka zlyhal."), path, *failure));
#else
    (void)picture, (void)path, (void)format, (void)title;
    // Both callers return at imageSupportMissing first in this configuration.
    return ExitFailed;
#endif
}

// Language and palette are set process-wide. Only the symbol style goes into the given settings.
void applyOptions(const ExportOptions& options, Settings& settings) {
    currentLanguage = options.language;
    setPalette(options.dark);
    settings.iecSymbols = !options.ansi;
}

// The schematic of FILE, after --after seconds, as an image of the format.
int exportSchematic(const Arguments& args, ImageFormat format) {
    // Messages use "export-" followed by the format's extension.
    const std::string extension = imageExtension(format), command = "export-" + extension;
    ExportOptions options;
    if (const std::string problem = parseExportOptions(args, true, options); !problem.empty())
        return usageError(command + ": " + problem);
    // Exactly two positionals, in the order input then output.
    if (options.files.size() != 2) return usageError(command + " needs FILE and OUT." + extension);
    // Checked before the Qt check and before any loading, so a clash is a usage error even in a
    // build without Qt.
    if (const std::string problem = overwritesInput(options.files[0], options.files[1], ("OUT." + extension).c_str());
        !problem.empty())
        return usageError(command + ": " + problem);
    if (const int missing = imageSupportMissing(command.c_str())) return missing;
    App app;
    // Applied before loading, so the load's messages use the chosen language.
    applyOptions(options, app.settings);
    std::optional<LoadedDocument> document = loadDocumentOrReport(options.files[0]);
    if (!document) return ExitUsage;
    applyLoadedDocument(app, std::move(*document), options.files[0]);
    // Without --after, the schematic is drawn as loaded, with no simulation.
    if (options.after) simulateFor(app, *options.after);
    // Any error left in app.sim stops the export with ExitFailed before anything is drawn.
    if (!app.sim.error.empty()) return reportFailure(ExitFailed, tr(app.sim.error));
    const std::optional<Picture> picture = circuitPicture(app);
    if (!picture)
        return reportFailure(ExitFailed, command + ": " + pick("the circuit is empty", "obvod je prázdny"));
    // Vector files are titled with the input's stem, for example "filter" for
    // "circuits/filter.kv".
    return drawAndWrite(*picture, options.files[1], format, std::filesystem::path(options.files[0]).stem().string());
}

} // namespace

int runExportPng(const Arguments& args) {
    return exportSchematic(args, ImageFormat::Png);
}

int runExportSvg(const Arguments& args) {
    return exportSchematic(args, ImageFormat::Svg);
}

int runExportPdf(const Arguments& args) {
    return exportSchematic(args, ImageFormat::Pdf);
}

// The catalogue takes no input file and no --after, only the output path.
int runExportCatalogue(const Arguments& args) {
    ExportOptions options;
    if (const std::string problem = parseExportOptions(args, false, options); !problem.empty())
        return usageError("export-catalogue: " + problem);
    if (options.files.size() != 1) return usageError("export-catalogue needs OUT.png");
    if (const int missing = imageSupportMissing("export-catalogue")) return missing;
    Settings settings;
    applyOptions(options, settings);
    // cataloguePicture receives true for ANSI, hence the negation. No title is passed.
    return drawAndWrite(cataloguePicture(!settings.iecSymbols), options.files[0], ImageFormat::Png);
}

} // namespace kestrovale::cli
