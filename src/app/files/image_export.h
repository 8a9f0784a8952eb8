#pragma once
// The schematic as a PNG, SVG or PDF file, from the window's File menu and from
// `kestrovale-cli export-png` alike: what the picture shows is decided here, writing it is the
// platform's.

#include "render/png_export.h"

#include <optional>
#include <string>

namespace kestrovale {

struct App;
struct FileDialogRequest;

// The circuit as the export draws it: its elements, labels, voltage colours and meter readings,
// without grid, selection or current dots. Nothing for an empty circuit.
std::optional<Picture> circuitPicture(const App& app);

// The document's path with the file name's extension replaced by `extension` (added when it
// has none), or "circuit.png" / "obvod.png" (with the extension) for a circuit never saved.
std::string proposedExportName(const std::string& documentPath, const std::string& extension);

FileDialogRequest imageFileDialog(const std::string& proposedName, ImageFormat format);

// File → Export PNG image, Export as SVG, Export as PDF: asks for the file, writes it, and says
// so in the status line or shows the failure. An empty circuit exports nothing.
void exportImage(App& app, ImageFormat format);

} // namespace kestrovale
