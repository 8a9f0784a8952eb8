// kestrovale-cli: the headless face of the program. It loads and writes circuits with the
// same code as the window.

#include "cli/commands.h"
#include "model/translation.h"

#include <iostream>

namespace kestrovale::cli {

namespace {

// One subcommand: the word typed after the program name, its entry point, and its line in the
// help.
struct Command {
    const char* name;
    int (*run)(const Arguments&);
    const char* synopsis;
};

// Help lists the commands in this order. Dispatch runs the first entry whose name matches.
const Command commands[] = {
    {"format", runFormat, "format FILE [-o OUT] [--force]  read a circuit and write it back normalised"},
    {"simulate", runSimulate,
     "simulate FILE [--time S] [--step S] [--csv OUT] [--lang en|sk]  run and record the meters"},
    {"ac", runAc,
     "ac FILE [--input DESIGNATOR] [--from HZ] [--to HZ] [--points N] [--csv OUT] [--lang en|sk]  the "
     "frequency "
     "response of every meter"},
    {"export-png", runExportPng,
     "export-png FILE OUT.png [--theme light|dark] [--symbols iec|ansi] [--lang en|sk] [--after S]  draw the "
     "schematic, after S simulated seconds"},
    {"export-catalogue", runExportCatalogue,
     "export-catalogue OUT.png [--theme light|dark] [--symbols iec|ansi] [--lang en|sk]  draw every "
     "component kind"},
    {"export-svg", runExportSvg,
     "export-svg FILE OUT.svg [options as export-png]  the schematic as SVG, text as text"},
    {"export-pdf", runExportPdf,
     "export-pdf FILE OUT.pdf [options as export-png]  the schematic on one PDF page"},
    {"export-spice", runExportSpice,
     "export-spice FILE OUT.cir [--ac [--input D] [--from HZ] [--to HZ] [--points N]]  write the circuit as "
     "a "
     "SPICE netlist with a transient analysis, or with the frequency response's .ac sweep"},
};

void printHelp(std::ostream& out) {
    out << "Usage: kestrovale-cli COMMAND [ARGS]\n\nCommands:\n";
    for (const Command& c : commands) out << "  " << c.synopsis << '\n';
    out << "\nOptions:\n  --help     show this help\n  --version  show the version\n"
           "\nFILE \"-\" reads the circuit from standard input; \"-o -\" writes to standard output.\n"
           "format refuses to write a file that is not valid UTF-8 back over itself unless --force.\n"
           "\nExit codes: 0 success, 1 simulation or export failed, 2 usage or unreadable input.\n";
}

} // namespace

// Every usage error ends with "(see --help)" and exits with ExitUsage.
int usageError(const std::string& message) {
    return reportFailure(ExitUsage, message + " (see --help)");
}

// Failures and warnings share one stderr form. A failure only adds the exit code.
int reportFailure(int exitCode, const std::string& message) {
    reportWarning(message);
    return exitCode;
}

void reportWarning(const std::string& message) {
    std::cerr << "kestrovale-cli: " << message << '\n';
}

int runMain(int argc, char** argv) {
    // English until a command applies --lang, so parsing errors and unknown-command messages are
    // in English.
    currentLanguage = English;
    // With no command at all, help goes to stderr and the run counts as a usage error.
    if (argc < 2) {
        printHelp(std::cerr);
        return ExitUsage;
    }
    // --version is recognised only as the first argument.
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        printHelp(std::cout);
        return ExitOk;
    }
    if (first == "--version") {
        std::cout << "kestrovale-cli " << KESTROVALE_VERSION << '\n';
        return ExitOk;
    }
    // Drops the program name and the command word. Each command sees only its own arguments.
    const Arguments rest(argv + 2, argv + argc);
    // --help or -h anywhere after the command wins over running it, even where it would be an
    // option's value. For example, "format in.kv -o --help" prints help and exits 0.
    for (const std::string& arg : rest) {
        if (arg == "--help" || arg == "-h") {
            printHelp(std::cout);
            return ExitOk;
        }
    }
    for (const Command& c : commands)
        if (first == c.name) return c.run(rest);
    // Any other first word, such as "--lang", is an unknown command.
    return usageError("unknown command " + first);
}

} // namespace kestrovale::cli

int main(int argc, char** argv) { return kestrovale::cli::runMain(argc, argv); }
