#pragma once
// Loading a circuit file for a subcommand, with the window's loader and its messages.

#include "cli/commands.h"
#include "io/document.h"
#include "model/translation.h"

#include <functional>
#include <optional>
#include <string>

namespace kestrovale {
class Sim;
}

namespace kestrovale::cli {

// The document, or nothing after printing why on stderr. "-" reads standard input. A text that
// is not valid UTF-8 loads with a warning on stderr.
std::optional<LoadedDocument> loadDocumentOrReport(const std::string& path);

// Usage problem when an output would overwrite the input, else empty.
std::string overwritesInput(const std::string& input, const std::string& output, const char* option);

// What the commands that compute a table share: the input file, --csv OUT and --lang en|sk.
struct TableOptions {
    std::string input;
    std::string csv;
    int language = English;
};

// A command's own options that take a value: whether a name is one, and reading its value (empty
// when it makes sense, otherwise what is wrong with it).
struct OwnOptions {
    std::function<bool(const std::string& name)> takes;
    std::function<std::string(const std::string& name, const std::string& value)> read;
};

// Reads the arguments; empty when they make sense, otherwise what is wrong with them.
std::string parseTableOptions(const Arguments& args, TableOptions& options, const OwnOptions& own);

// Speaks the language asked and puts the input's circuit and time step into `sim`; the document
// with its other settings, or nothing after saying why on stderr.
std::optional<LoadedDocument> loadTableInput(const TableOptions& options, Sim& sim);

} // namespace kestrovale::cli
