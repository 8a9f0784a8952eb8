#include "model/si_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace kestrovale {

namespace {

constexpr int kMinExponent = -5;
constexpr int kMaxExponent = 4;

// Indexed by engineering exponent + 5. The factors are written out rather than computed so that
// x / factor divides by exactly the decimal constant.
constexpr double kFactor[] = {1e-15, 1e-12, 1e-9, 1e-6, 1e-3, 1.0, 1e3, 1e6, 1e9, 1e12};
constexpr const char* kDisplayPrefix[] = {"f", "p", "n", "µ", "m", "", "k", "M", "G", "T"};
constexpr const char* kEditPrefix[] = {"f", "p", "n", "u", "m", "", "k", "M", "G", "T"};

constexpr char32_t kMicroSign = U'\u00B5';
constexpr char32_t kGreekMu = U'\u03BC';
constexpr char32_t kReplacement = U'\uFFFD';

// Clamped in floating point first: converting an out-of-range double (or NaN) to int is undefined.
int engineeringExponent(double magnitude) {
    double e = std::floor(std::log10(magnitude) / 3.0);
    if (!(e >= kMinExponent)) e = kMinExponent;
    if (e > kMaxExponent) e = kMaxExponent;
    return static_cast<int>(e);
}

struct Decoded {
    char32_t codePoint; // kReplacement for an invalid sequence
    std::size_t length; // bytes consumed, at least 1
    bool valid;
};

// One code point at `i`. An invalid sequence is consumed as its maximal well-formed prefix (at least
// one byte), so a truncated character costs one replacement, not one per byte.
Decoded decodeAt(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return {lead, 1, true};

    std::size_t need;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    char32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0; // overlong
        if (lead == 0xED) hi = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90; // overlong
        if (lead == 0xF4) hi = 0x8F; // above U+10FFFF
    } else {
        return {kReplacement, 1, false};
    }

    std::size_t k = i + 1;
    for (std::size_t n = 0; n < need; ++n, ++k) {
        if (k >= s.size() || byte(k) < lo || byte(k) > hi) return {kReplacement, k - i, false};
        cp = (cp << 6) | (byte(k) & 0x3F);
        lo = 0x80;
        hi = 0xBF;
    }
    return {cp, need + 1, true};
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isInfixLetter(char32_t c) {
    switch (c) {
    case U'K':
    case U'M':
    case U'R':
    case U'k':
    case U'm':
    case U'n':
    case U'p':
    case U'r':
    case U'u':
    case kMicroSign:
        return true;
    default:
        return false;
    }
}

double suffixMultiplier(std::string_view suffix) {
    if (suffix.size() >= 3) {
        const auto lower = [&](std::size_t k) { return static_cast<char>(suffix[k] | 0x20); };
        if (lower(0) == 'm' && lower(1) == 'e' && lower(2) == 'g') return 1e6;
    }
    if (suffix.empty()) return 1.0;
    switch (decodeAt(suffix, 0).codePoint) {
    case U'G':
        return 1e9;
    case U'K':
    case U'k':
        return 1e3;
    case U'M':
        return 1e6;
    case U'T':
        return 1e12;
    case U'f':
        return 1e-15;
    case U'm':
        return 1e-3;
    case U'n':
        return 1e-9;
    case U'p':
        return 1e-12;
    case U'u':
    case kMicroSign:
    case kGreekMu:
        return 1e-6;
    default:
        return 1.0;
    }
}

// The 4k7 form: the first infix letter with a digit on both sides becomes a decimal point followed
// by the letter as a suffix ("4k7" -> "4.7k", "1R5" -> "1.5").
std::string rewriteInfix(const std::string& text) {
    if (text.find('.') != std::string::npos) return text;

    struct Char {
        char32_t codePoint;
        std::size_t offset;
        std::size_t length;
    };
    std::vector<Char> chars;
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = decodeAt(text, i);
        chars.push_back({d.codePoint, i, d.length});
        i += d.length;
    }
    const auto digitAt = [&](std::size_t k) {
        return chars[k].codePoint < 0x80 && isDigit(static_cast<char>(chars[k].codePoint));
    };

    for (std::size_t k = 1; k + 1 < chars.size(); ++k) {
        if (!isInfixLetter(chars[k].codePoint) || !digitAt(k - 1) || !digitAt(k + 1)) continue;
        const std::string_view letter(text.data() + chars[k].offset, chars[k].length);
        const std::string_view after = std::string_view(text).substr(chars[k].offset + chars[k].length);
        const std::size_t digitCount =
            static_cast<std::size_t>(std::find_if_not(after.begin(), after.end(), isDigit) - after.begin());

        std::string rebuilt = text.substr(0, chars[k].offset);
        rebuilt += '.';
        rebuilt += after.substr(0, digitCount);
        if (letter != "R" && letter != "r") rebuilt += letter;
        rebuilt += after.substr(digitCount);
        return rebuilt;
    }
    return text;
}

// Reads a number from the start of `s` with the syntax strtod has in the C locale (leading white
// space, sign, decimal or 0x-hex significand, optional exponent), independent of the process
// locale. Returns the bytes consumed, 0 when there is no number. "inf" and "nan" are not read;
// parseValue would refuse those values anyway.
std::size_t readNumber(std::string_view s, double& value) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

    const auto scan = [&](std::size_t j, bool hex) {
        while (j < s.size() && (hex ? isHexDigit(s[j]) : isDigit(s[j])))
            ++j;
        return j;
    };

    // Significand: digits, optionally a point and more digits, at least one digit in all.
    struct Significand {
        std::size_t begin, intEnd, end;
        bool ok;
    };
    const auto significand = [&](std::size_t begin, bool hex) {
        Significand m{begin, scan(begin, hex), 0, false};
        m.end = m.intEnd;
        if (m.end < s.size() && s[m.end] == '.') m.end = scan(m.end + 1, hex);
        m.ok = m.intEnd > begin || m.end > m.intEnd + 1;
        return m;
    };

    bool hex = i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X');
    Significand m{};
    if (hex) {
        m = significand(i + 2, true);
        if (!m.ok) hex = false; // "0x" without hex digits is the number 0 followed by "x..."
    }
    if (!hex) m = significand(i, false);
    if (!m.ok) return 0;

    std::size_t end = m.end;
    long exponent = 0;
    if (end < s.size() && (hex ? (s[end] | 0x20) == 'p' : (s[end] | 0x20) == 'e')) {
        std::size_t j = end + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
        if (j < s.size() && isDigit(s[j])) {
            for (; j < s.size() && isDigit(s[j]); ++j)
                exponent = std::min(exponent * 10 + (s[j] - '0'), 1'000'000L);
            if (expNegative) exponent = -exponent;
            end = j;
        }
    }

    double magnitude = 0.0;
    const auto result = std::from_chars(s.data() + m.begin, s.data() + end, magnitude,
                                        hex ? std::chars_format::hex : std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) return 0;
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double; strtod gives infinity or zero. Decide by the position
        // of the first non-zero digit, in digits (decimal) or bits (hex) relative to the point.
        const std::string_view whole = s.substr(m.begin, m.intEnd - m.begin);
        const std::size_t firstNonZero = whole.find_first_not_of('0');
        long scale;
        if (firstNonZero != std::string_view::npos) {
            scale = static_cast<long>(whole.size() - firstNonZero);
        } else {
            const std::string_view fraction =
                m.end > m.intEnd ? s.substr(m.intEnd + 1, m.end - m.intEnd - 1) : std::string_view{};
            const std::size_t zeros = fraction.find_first_not_of('0');
            scale = zeros == std::string_view::npos ? 0 : -static_cast<long>(zeros);
        }
        const long order = (hex ? 4 * scale : scale) + exponent;
        magnitude = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    value = negative ? -magnitude : magnitude;
    return end;
}

} // namespace

std::string formatGeneral(double x, int significantDigits) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general,
                                      std::clamp(significantDigits, 0, 40));
    return std::string(buffer, result.ptr);
}

std::string formatFixed(double x, int decimals) {
    decimals = std::clamp(decimals, 0, 40);
    // The whole part of the largest double has 309 digits.
    std::string buffer(std::size_t(std::numeric_limits<double>::max_exponent10 + decimals + 8), '\0');
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed, decimals);
    buffer.resize(std::size_t(result.ptr - buffer.data()));
    return buffer;
}

std::optional<double> readFiniteNumber(std::string_view text) {
    double value = 0.0;
    if (readNumber(text, value) == 0 || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string formatQuantity(double x, std::string_view unit, int digits) {
    if (!std::isfinite(x)) return "—";
    if (std::fabs(x) < 1e-15) return "0 " + std::string(unit);

    int e = engineeringExponent(std::fabs(x));
    std::string mantissa = formatGeneral(x / kFactor[e - kMinExponent], digits);
    double shown = 0.0;
    readNumber(mantissa, shown);
    // Rounding can carry the mantissa to 1000 (999.96 -> "1e+03"); show it with the next prefix.
    if (std::fabs(shown) >= 1000.0 && e < kMaxExponent) {
        ++e;
        mantissa = formatGeneral(x / kFactor[e - kMinExponent], digits);
    }
    return mantissa + ' ' + kDisplayPrefix[e - kMinExponent] + std::string(unit);
}

std::string formatEditValue(double x) {
    // Non-finite values get no prefix; the text ("inf", "nan") is refused by parseValue.
    if (!std::isfinite(x)) return formatGeneral(x, 6);
    if (std::fabs(x) < 1e-15) return "0";

    const int e = engineeringExponent(std::fabs(x));
    return formatGeneral(x / kFactor[e - kMinExponent], 6) + kEditPrefix[e - kMinExponent];
}

bool parseValue(std::string_view text, double& out) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\t') continue;
        compact += c == ',' ? '.' : c;
    }
    if (compact.empty()) return false;

    const std::string rewritten = rewriteInfix(compact);
    double number = 0.0;
    const std::size_t consumed = readNumber(rewritten, number);
    if (consumed == 0) return false;

    const double value = number * suffixMultiplier(std::string_view(rewritten).substr(consumed));
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

std::string sanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Decoded d = decodeAt(bytes, i);
        if (d.valid)
            out.append(bytes.substr(i, d.length));
        else
            out += "\uFFFD";
        i += d.length;
    }
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const Decoded d = decodeAt(bytes, i);
        if (!d.valid) return false;
        i += d.length;
    }
    return true;
}

std::size_t codePointCount(std::string_view utf8) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); i += decodeAt(utf8, i).length)
        ++count;
    return count;
}

} // namespace kestrovale
