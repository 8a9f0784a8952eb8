#include "cli/cli_document.h"

#include "instruments/timebase.h"

#include <iostream>

namespace kestrovale::cli {

std::optional<LoadedDocument> loadDocumentOrReport(const std::string& path) {
    std::string bytes;
    if (!readDocumentFile(path, bytes)) {
        std::cerr << unreadableFileMessage() << ' ' << path << '\n';
        return std::nullopt;
    }
    std::optional<LoadedDocument> document = parseDocument(bytes, defaultTimeBaseIndex);
    if (!document) std::cerr << invalidCircuitMessage() << '\n';
    return document;
}

} // namespace kestrovale::cli
