#pragma once
// Loading a circuit file for a subcommand, with the window's loader and its messages.

#include "io/document.h"

#include <optional>
#include <string>

namespace kestrovale::cli {

// The document, or nothing after printing why on stderr. "-" reads standard input. A text that
// is not valid UTF-8 loads with a warning on stderr.
std::optional<LoadedDocument> loadDocumentOrReport(const std::string& path);

// Usage problem when an output would overwrite the input, else empty.
std::string overwritesInput(const std::string& input, const std::string& output, const char* option);

} // namespace kestrovale::cli
