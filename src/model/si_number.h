#pragma once
// Printing and reading physical values with SI prefixes (4.7 kΩ, 4k7, 100n, 1meg), and the
// UTF-8 hygiene for text that comes from outside.

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrovale {

// Display form: mantissa, a space, prefix and unit ("4.7 kΩ"); "—" for a non-finite value.
std::string formatQuantity(double x, std::string_view unit, int digits);

// Edit form without unit or space ("4.7k", "100n", "2.2u"), which parseValue reads back.
std::string formatEditValue(double x);

// Reads a typed value; on failure returns false and leaves `out` unchanged.
bool parseValue(std::string_view text, double& out);

// The bytes as valid UTF-8: every invalid sequence becomes U+FFFD.
std::string sanitizeUtf8(std::string_view bytes);

// Number of code points in valid UTF-8 text (label widths count characters, not bytes).
std::size_t codePointCount(std::string_view utf8);

} // namespace kestrovale
