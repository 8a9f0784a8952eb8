#pragma once
// Running ngspice on an exported netlist and reading its ASCII raw file, for the tests that
// compare our simulator with it.

#include "support/files.h"
#include "support/run_cli.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kestrovale::test {

inline double readDouble(std::string_view text) {
    double value = NAN;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

inline std::string lowered(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

inline bool ngspiceInstalled() {
    return std::system("command -v ngspice >/dev/null 2>&1") == 0;
}

// Runs ngspice in batch mode; true when it succeeded. Its output goes to `logPath`.
inline bool runNgspice(const std::string& netlistPath, const std::string& rawPath,
                       const std::string& logPath) {
    const std::string command = "SPICE_ASCIIRAWFILE=1 ngspice -b -r " + shellQuote(rawPath) + ' ' +
                                shellQuote(netlistPath) + " >" + shellQuote(logPath) + " 2>&1";
    return std::system(command.c_str()) == 0;
}

// Every vector of an ASCII raw file by lower-case name, point by point; a real analysis has no
// imaginary parts.
inline std::map<std::string, std::vector<std::complex<double>>> rawVectors(const std::string& raw) {
    std::map<std::string, std::vector<std::complex<double>>> result;
    const std::size_t variablesAt = raw.find("Variables:\n"), valuesAt = raw.find("Values:\n");
    if (variablesAt == std::string::npos || valuesAt == std::string::npos) return result;
    std::vector<std::string> names;
    std::istringstream variables(raw.substr(variablesAt + 11, valuesAt - variablesAt - 11));
    for (std::string line; std::getline(variables, line);) {
        std::istringstream fields(line);
        std::string index, name;
        if (fields >> index >> name) names.push_back(lowered(name));
    }
    std::istringstream values(raw.substr(valuesAt + 8));
    const std::vector<std::string> tokens{std::istream_iterator<std::string>(values), {}};
    const std::size_t perPoint = names.size() + 1; // the point's index, then its values
    for (std::size_t at = 0; !names.empty() && at + perPoint <= tokens.size(); at += perPoint)
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& token = tokens[at + 1 + i];
            const std::size_t comma = token.find(',');
            const double re = readDouble(token.substr(0, comma));
            const double im = comma == std::string::npos ? 0.0 : readDouble(token.substr(comma + 1));
            result[names[i]].emplace_back(re, im);
        }
    return result;
}

} // namespace kestrovale::test
