/*
 * Formats the numbers and text fields of the semicolon-separated tables: six significant digits
 * through formatGeneral, with a comma on request, and quoting for text that would break a row.
 */
#include "instruments/csv_table.h"

#include "model/si_number.h"

#include <algorithm>

namespace kestrovale {

std::string csvNumber(double value, bool decimalComma) {
    std::string text = formatGeneral(value, 6);
    if (decimalComma) std::ranges::replace(text, '.', ',');
    return text;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace kestrovale
