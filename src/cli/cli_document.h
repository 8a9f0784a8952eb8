#pragma once
// Loading a circuit file for a subcommand, with the window's loader and its messages.

#include "io/document.h"

#include <optional>
#include <string>

namespace kestrovale::cli {

// The document, or nothing after printing why on stderr.
std::optional<LoadedDocument> loadDocumentOrReport(const std::string& path);

} // namespace kestrovale::cli
