// `format FILE [-o OUT] [--force]`: read a circuit as Open does and write it back as Save does.

#include "cli/cli_document.h"
#include "cli/commands.h"
#include "model/translation.h"

#include <iostream>

namespace kestrovale::cli {

// Reads the arguments, loads the input, refuses one risky self-overwrite, then writes the
// normalised text to standard output or through writeFileAtomically.
int runFormat(const Arguments& args) {
    std::string input, output;
    bool force = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A later -o replaces an earlier one.
        if (args[i] == "-o" || args[i] == "--output") {
            if (i + 1 >= args.size()) return usageError("format: -o needs a file name");
            output = args[++i];
        } else if (args[i] == "--force") {
            force = true;
        } else if (input.empty() && (args[i].empty() || args[i][0] != '-' || args[i] == "-")) {
            input = args[i];
        } else {
            return usageError("format: unexpected argument " + args[i]);
        }
    }
    if (input.empty()) return usageError("format: no input file given");

    const std::optional<LoadedDocument> document = loadDocumentOrReport(input);
    if (!document) return ExitUsage;
    // No -o, or "-o -", writes to standard output, which never touches the input file.
    const bool toStandardOutput = output.empty() || output == "-";
    // The replacement characters would take the place of the file's own bytes for good.
    if (!document->validUtf8 && !toStandardOutput && !force && sameFile(input, output))
        return reportFailure(ExitUsage,
                             pick("format: not writing over the file it read, which is not valid UTF-8; "
                                  "--force writes it anyway",
                                  "format: súbor, ktorý nie je platný text UTF-8, sa neprepíše; "
                                  "--force ho prepíše aj tak"));
    // Built from the loaded elements and settings, so the output has the form Save writes.
    const std::string text = documentText(document->circuit.elements, document->settings);
    if (toStandardOutput) {
        std::cout << text << std::flush;
        // The stream state after the flush reports whether writing failed.
        return std::cout ? ExitOk
                         : reportFailure(ExitFailed, pick("format: the standard output could not be written",
                                                          "format: na štandardný výstup sa nedalo zapísať"));
    }
    // A returned failure tests true and names its reason, and the exit code is ExitFailed.
    if (const FileFailure failure = writeFileAtomically(output, text))
        return reportFailure(ExitFailed, fileFailureMessage(unwritableFileMessage(), output, *failure));
    return ExitOk;
}

} // namespace kestrovale::cli
