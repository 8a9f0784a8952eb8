#pragma once
// Subcommands of kestrovale-cli. Each takes the arguments after its name and returns the exit
// code: 0 success, 1 simulation or export failed, 2 usage or unreadable input.

#include <string>
#include <vector>

namespace kestrovale::cli {

using Arguments = std::vector<std::string>;

enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

int runFormat(const Arguments& args);
int runSimulate(const Arguments& args);
int runAc(const Arguments& args);
int runExportPng(const Arguments& args);
int runExportSvg(const Arguments& args);
int runExportPdf(const Arguments& args);
int runExportCatalogue(const Arguments& args);
int runExportSpice(const Arguments& args);

// Prints one line on stderr and returns ExitUsage.
int usageError(const std::string& message);
// Prints "kestrovale-cli: " and the message on stderr and returns `exitCode`.
int reportFailure(int exitCode, const std::string& message);
// A warning on stderr; the command goes on.
void reportWarning(const std::string& message);

} // namespace kestrovale::cli
