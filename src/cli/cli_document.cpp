#include "cli/cli_document.h"

#include "cli/commands.h"
#include "model/timebase.h"

namespace kestrovale::cli {

std::optional<LoadedDocument> loadDocumentOrReport(const std::string& path) {
    std::string bytes;
    if (const FileFailure failure = readDocumentFile(path, bytes)) {
        reportFailure(ExitUsage, fileFailureMessage(unreadableFileMessage(), path, *failure));
        return std::nullopt;
    }
    std::optional<LoadedDocument> document = parseDocument(bytes, defaultTimeBaseIndex);
    if (!document)
        reportFailure(ExitUsage, invalidCircuitMessage());
    else if (!document->validUtf8)
        reportWarning(path + ": " + invalidUtf8Warning());
    return document;
}

std::string overwritesInput(const std::string& input, const std::string& output, const char* option) {
    if (output.empty() || !sameFile(input, output)) return "";
    return std::string(option) + " " + output + " is the input file, which would be overwritten";
}

} // namespace kestrovale::cli
