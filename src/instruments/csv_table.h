#pragma once
// The pieces of the instruments' CSV tables: each begins with a UTF-8 byte-order mark, separates
// fields with ';' and ends lines with "\r\n"; numbers are "%.6g" with a decimal comma in Slovak.

#include <string>

namespace kestrovale {

// The byte-order mark that opens every table.
inline constexpr const char* csvByteOrderMark = "\xEF\xBB\xBF";

// "%.6g", with a decimal comma when asked.
std::string csvNumber(double value, bool decimalComma);

// A field holding the separator, a quote or a line break is quoted, so no column shifts.
std::string csvField(const std::string& text);

} // namespace kestrovale
