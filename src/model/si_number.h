#pragma once
// Printing and reading physical values with SI prefixes (4.7 kΩ, 4k7, 100n, 1meg), and the
// UTF-8 hygiene for text that comes from outside.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrovale {

// Display form: mantissa, a space, prefix and unit ("4.7 kΩ"); "—" for a non-finite value.
std::string formatQuantity(double x, std::string_view unit, int digits);

// Edit form without unit or space ("4.7k", "100n", "2.2u"), which parseValue reads back.
std::string formatEditValue(double x);

// Reads a typed value; on failure returns false and leaves `out` unchanged.
bool parseValue(std::string_view text, double& out);

// printf's "%.*g" and "%.*f" as the C locale writes them, whatever the process locale: files,
// labels and every other text the program writes use a decimal point.
std::string formatGeneral(double x, int significantDigits);
std::string formatFixed(double x, int decimals);

// A number at the start of `text` as strtod reads it in the C locale (leading blanks, sign,
// decimal or 0x form, exponent), whatever the process locale; the rest of the text is ignored.
// Nothing when there is no number or it is not finite ("inf", "nan", 1e309): such values never
// enter the model.
std::optional<double> readFiniteNumber(std::string_view text);

// The bytes as valid UTF-8: every invalid sequence becomes U+FFFD.
std::string sanitizeUtf8(std::string_view bytes);
// Whether sanitizeUtf8 would leave the bytes as they are.
bool isValidUtf8(std::string_view bytes);

// Number of code points in valid UTF-8 text (label widths count characters, not bytes).
std::size_t codePointCount(std::string_view utf8);

} // namespace kestrovale
