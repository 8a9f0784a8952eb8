/*
 * Shared front end for the subcommands that read a circuit. loadDocumentOrReport reads the file
 * and parses it with the default time base, and prints either a usage failure or a UTF-8 warning
 * on stderr. loadTableInput sets the language first, then moves the parsed circuit and time step
 * into the caller's Sim. parseTableOptions reads the input path, --csv and --lang, and hands any
 * other value-taking option to the command's OwnOptions. overwritesInput turns an output that
 * names the input file into a usage problem.
 */
#include "cli/cli_document.h"

#include "cli/commands.h"
#include "model/timebase.h"
#include "sim/sim.h"

namespace kestrovale::cli {

std::optional<LoadedDocument> loadDocumentOrReport(const std::string& path) {
    std::string bytes;
    // A returned failure tests true. The message names both the path and the reason, and
    // unreadable input exits with ExitUsage.
    if (const FileFailure failure = readDocumentFile(path, bytes)) {
        reportFailure(ExitUsage, fileFailureMessage(unreadableFileMessage(), path, *failure));
        return std::nullopt;
    }
    // An empty result means the bytes are not a circuit. Text that is not valid UTF-8 still loads,
    // with only a warning.
    std::optional<LoadedDocument> document = parseDocument(bytes, defaultTimeBaseIndex);
    if (!document)
        reportFailure(ExitUsage, invalidCircuitMessage());
    else if (!document->validUtf8)
        reportWarning(path + ": " + invalidUtf8Warning());
    return document;
}

std::string overwritesInput(const std::string& input, const std::string& output, const char* option) {
    // An empty output means the option was not given, so there is nothing to clash with.
    if (output.empty() || !sameFile(input, output)) return "";
    return std::string(option) + " " + output + " is the input file, which would be overwritten";
}

std::optional<LoadedDocument> loadTableInput(const TableOptions& options, Sim& sim) {
    // Set before loading, so the load's failure and warning messages come out in the chosen
    // language.
    currentLanguage = options.language;
    std::optional<LoadedDocument> document = loadDocumentOrReport(options.input);
    if (!document) return std::nullopt;
    // The circuit is moved out, so callers must take it from `sim` rather than from the returned
    // document.
    sim.circuit = std::move(document->circuit);
    sim.dt = document->settings.dt;
    return document;
}

std::string parseTableOptions(const Arguments& args, TableOptions& options, const OwnOptions& own) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        const bool takesValue = name == "--csv" || name == "--lang" || own.takes(name);
        if (!takesValue) {
            // A second positional is rejected, and so is a word that starts with a dash. A lone
            // "-" passes because its size is 1, and it reads standard input.
            if (!options.input.empty() || (name.size() > 1 && name[0] == '-'))
                return "unexpected argument " + name;
            options.input = name;
            continue;
        }
        // For example, {"in.kv", "--csv"} stops here with "--csv needs a value".
        if (i + 1 >= args.size()) return name + " needs a value";
        const std::string& value = args[++i];
        if (name == "--csv") {
            options.csv = value;
        } else if (name == "--lang") {
            if (value != "en" && value != "sk") return "--lang takes en or sk";
            options.language = value == "sk" ? Slovak : English;
        } else if (std::string problem = own.read(name, value); !problem.empty()) {
            return problem;
        }
    }
    if (options.input.empty()) return "no input file given";
    // Checked after every argument is read, so a --csv given before the input is still compared.
    return overwritesInput(options.input, options.csv, "--csv");
}

} // namespace kestrovale::cli
