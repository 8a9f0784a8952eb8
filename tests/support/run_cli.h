#pragma once
// Runs kestrovale-cli as a user would and captures what it prints.

#include "support/files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kestrovale::test {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string shellQuote(const std::string& s) {
    std::string quoted = "'";
    for (char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// `arguments` are passed to the program one by one, quoted for the shell; standard input comes
// from `input` (nothing when empty), and `shellPrefix` runs before the program in the same shell.
inline CliResult runCli(const std::vector<std::string>& arguments, const std::string& input = "",
                        const std::string& shellPrefix = "") {
    const auto scratch = std::filesystem::temp_directory_path() /
                         ("kestrovale-cli-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    std::filesystem::create_directories(scratch);
    std::ofstream(scratch / "in", std::ios::binary) << input;
    std::string command = shellPrefix + shellQuote(KESTROVALE_CLI);
    for (const std::string& a : arguments) command.append(" ").append(shellQuote(a));
    command.append(" >").append(shellQuote((scratch / "out").string()));
    command.append(" 2>").append(shellQuote((scratch / "err").string()));
    command.append(" <").append(shellQuote((scratch / "in").string()));
    const int status = std::system(command.c_str());
    CliResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(scratch / "out");
    result.err = readFile(scratch / "err");
    std::filesystem::remove_all(scratch);
    return result;
}

} // namespace kestrovale::test
