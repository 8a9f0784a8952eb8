// `format FILE [-o OUT]`: read a circuit as Open does and write it back as Save does.

#include "cli/cli_document.h"
#include "cli/commands.h"

#include <iostream>

namespace kestrovale::cli {

int runFormat(const Arguments& args) {
    std::string input, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" || args[i] == "--output") {
            if (i + 1 >= args.size()) return usageError("format: -o needs a file name");
            output = args[++i];
        } else if (input.empty() && (args[i].empty() || args[i][0] != '-' || args[i] == "-")) {
            input = args[i];
        } else {
            return usageError("format: unexpected argument " + args[i]);
        }
    }
    if (input.empty()) return usageError("format: no input file given");

    const std::optional<LoadedDocument> document = loadDocumentOrReport(input);
    if (!document) return ExitUsage;
    const std::string text = documentText(document->circuit.elements, document->settings);
    if (output.empty()) {
        std::cout << text << std::flush;
        return std::cout ? ExitOk : ExitFailed;
    }
    if (!writeDocumentFile(output, text)) {
        std::cerr << unwritableFileMessage() << ' ' << output << '\n';
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace kestrovale::cli
