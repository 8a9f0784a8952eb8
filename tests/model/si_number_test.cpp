/*
 * Pins down how numbers are turned into text and back. parseValue reads typed values with SI
 * prefixes and letters inside the number. formatQuantity and formatEditValue write values for
 * display and for editing. formatGeneral, formatFixed and readFiniteNumber are locale-free
 * counterparts of printf and strtod, and sanitizeUtf8 and codePointCount handle UTF-8. The edit
 * format and parseValue are tied by a round trip: text from formatEditValue reads back as the
 * value rounded to six significant digits, and its text for non-finite values is refused.
 */
#include "model/si_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace kestrovale {
namespace {

// Non-finite inputs, which formatting shows as a dash and parsing must refuse.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// value is compared only when ok is true; failing cases carry 0 as a placeholder.
struct ParseCase {
    const char* input;
    bool ok;
    double value;
};

// Google Test calls this to name each parameter in failure output, showing the input string in
// quotes instead of raw struct bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.input << '"';
}

class ParseValueTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseValueTest, ReadsTypedValue) {
    const ParseCase& c = GetParam();
    // Sentinel that a failed parse must leave in out, showing that parseValue writes nothing on
    // failure.
    constexpr double kUntouched = -123.25;
    double out = kUntouched;
    // ASSERT stops the case here so a wrong success or failure is not followed by a misleading
    // value check.
    ASSERT_EQ(parseValue(c.input, out), c.ok);
    if (c.ok)
        EXPECT_DOUBLE_EQ(out, c.value);
    else
        EXPECT_EQ(out, kUntouched);
}

// Worked rules from these cases: a prefix between digits acts as the decimal point ("4k7" is
// 4.7e3); R is a multiplier of 1 ("1R5" is 1.5); upper M is mega and lower m milli, but "meg" in
// any case is mega; a comma is a decimal point ("1,000" is 1); spaces are skipped ("1 000" is
// 1000); "1E-3k" is 1e-3 times 1e3, which is 1; a prefix with nothing before it ("R47", "k")
// fails; underflow reads as 0, but overflow fails even when a prefix causes it ("1e306k").
constexpr ParseCase kParseCases[] = {
    {"4.7k", true, 4700},
    {"4k7", true, 4700},
    {"4K7", true, 4700},
    {"2M2", true, 2.2e6},
    {"1R5", true, 1.5},
    {"1r5", true, 1.5},
    {"-4k7", true, -4700},
    {"4n7F", true, 4.7e-9},
    {"100n", true, 1e-7},
    {"2.2M", true, 2.2e6},
    {"2,2M", true, 2.2e6},
    {"10u", true, 1e-5},
    {"10\u00B5", true, 1e-5},
    {"10\u03BC", true, 1e-5},
    {"4\u00B57", true, 4.7e-6},
    // Greek mu is a suffix but not an infix letter: 4 is read, "μ7" is the suffix.
    {"4\u03BC7", true, 4e-6},
    {"1m", true, 0.001},
    {"1M", true, 1e6},
    {"1meg", true, 1e6},
    {"1MEG", true, 1e6},
    {"1Meg\u03A9", true, 1e6},
    {"1me", true, 0.001},
    {"4.7 k\u03A9", true, 4700},
    {"10 V", true, 10},
    {"1F", true, 1},
    {"1f", true, 1e-15},
    {"1p", true, 1e-12},
    {"1G", true, 1e9},
    {"1T", true, 1e12},
    {"1g", true, 1},
    {"1t", true, 1},
    {"1e3", true, 1000},
    {"1e", true, 1},
    {"1E-3k", true, 1},
    {"1,000", true, 1},
    {"1 000", true, 1000},
    {"\t4 k 7", true, 4700},
    {"1G5", true, 1e9},
    {"1k5.3", true, 1000},
    {"1k2k3", true, 1200},
    {"12k", true, 12000},
    {"+5", true, 5},
    {".5k", true, 500},
    {"1.2.3", true, 1.2},
    {"-0", true, 0},
    {"0x10", true, 16},
    {"1e-400", true, 0},
    {"R47", false, 0},
    {"k", false, 0},
    {"", false, 0},
    {"   ", false, 0},
    {" \t ", false, 0},
    {".", false, 0},
    {"-", false, 0},
    {"inf", false, 0},
    {"-infinity", false, 0},
    {"nan", false, 0},
    {"1e400", false, 0},
    {"1e306k", false, 0},
};

// Runs ReadsTypedValue once for each entry of kParseCases.
INSTANTIATE_TEST_SUITE_P(Inputs, ParseValueTest, ::testing::ValuesIn(kParseCases));

// The prefix is picked after rounding to the given number of significant digits: 999.6 at 3 digits
// rounds to 1000 and shows as "1 kV", while at 4 digits it stays "999.6 V". Magnitudes below femto
// show as 0, values above tera keep T with an exponent mantissa, and non-finite values show an em
// dash.
TEST(FormatQuantity, PicksPrefixAndRoundsMantissa) {
    struct Case {
        double x;
        const char* unit;
        int digits;
        const char* expected;
    };
    const Case cases[] = {
        {4700, "V", 3, "4.7 kV"},
        {-4700, "V", 3, "-4.7 kV"},
        {0.5, "V", 3, "500 mV"},
        {2.2e-6, "V", 3, "2.2 \u00B5V"},
        {999.6, "V", 3, "1 kV"},
        {999.6, "V", 4, "999.6 V"},
        {0.99996, "V", 3, "1 V"},
        {1234567, "V", 3, "1.23 MV"},
        {1234567, "V", 4, "1.235 MV"},
        {0, "V", 3, "0 V"},
        {1e-16, "V", 3, "0 V"},
        {-1e-16, "V", 3, "0 V"},
        {0, "", 3, "0 "},
        {12, "", 3, "12 "},
        {2e-15, "V", 3, "2 fV"},
        {5e15, "V", 3, "5e+03 TV"},
        {4700, "\u03A9", 3, "4.7 k\u03A9"},
        {kInf, "V", 3, "\u2014"},
        {-kInf, "V", 3, "\u2014"},
        {kNaN, "V", 3, "\u2014"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the expected text, so a failing case in the loop can be told
        // apart.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatQuantity(c.x, c.unit, c.digits), c.expected);
    }
}

// Edit text uses ASCII u for micro, no space and no unit, and keeps six significant digits
// (1234567 becomes "1.23457M"). 999999.9 stays under k as "1000k", unlike the display form, and
// anything below femto becomes "0".
TEST(FormatEditValue, WritesAsciiPrefixWithoutSpace) {
    struct Case {
        double x;
        const char* expected;
    };
    const Case cases[] = {
        {4700, "4.7k"},
        {1e-7, "100n"},
        {2.2e-6, "2.2u"},
        {12, "12"},
        {1234567, "1.23457M"},
        {-0.000123456, "-123.456u"},
        {999999.9, "1000k"},
        {5e15, "5000T"},
        {1e20, "1e+08T"},
        {1e-15, "1f"},
        {0, "0"},
        {9e-16, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatEditValue(c.x), c.expected);
    }
}

// "%.5e" keeps one digit before the point and five after, six significant digits in all; for
// example, 1.2345678 prints as "1.23457e+00" and reads back as 1.23457.
double roundedTo6Digits(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.5e", x);
    return std::strtod(buffer, nullptr);
}

TEST(FormatEditValue, ReadsBackAsValueRoundedTo6Digits) {
    // 9.9999996 rounds up to 10 at six digits, which tests the carry into the next prefix.
    const double mantissas[] = {1, 1.5, 2.2, 4.7, 1.2345678, 3.14159265, 6.02214076, 9.9999996};
    for (double m : mantissas) {
        // Powers from -14 to 18 run from inside the femto range to beyond tera. Each value is
        // checked with both signs.
        for (int power = -14; power <= 18; ++power) {
            for (double sign : {1.0, -1.0}) {
                const double x = sign * m * std::pow(10.0, power);
                const std::string text = formatEditValue(x);
                SCOPED_TRACE(text);
                double back = 0;
                ASSERT_TRUE(parseValue(text, back));
                EXPECT_DOUBLE_EQ(back, roundedTo6Digits(x));
            }
        }
    }
}

TEST(FormatEditValue, NonFiniteTextIsRefusedByParse) {
    // Whatever formatEditValue writes for infinity or NaN must not read back as a number.
    for (double x : {kInf, -kInf, kNaN}) {
        double out = 1;
        EXPECT_FALSE(parseValue(formatEditValue(x), out)) << formatEditValue(x);
    }
}

// Files written before must stay byte for byte the same: the locale-free forms match what printf
// writes in the C locale, which this test process keeps.
TEST(LocaleFreeNumbers, MatchPrintfInTheCLocale) {
    // Negative zero, the smallest subnormal, very large values and the exact halves 0.5 and 2.5
    // (ties at zero decimals) are where printf's rounding and spelling are easiest to get wrong.
    const double values[] = {0,     -0.0,   2e-05, 0.00047, 0.1,  1.0 / 3, 999.96, -4700, 123456789,
                             1e300, 5e-324, 1e21,  0.5,     2.5,  kInf,    -kInf,  kNaN};
    // 512 bytes holds "%.2f" of 1e300, which runs to about 300 digits.
    char expected[512];
    for (double x : values) {
        for (int digits : {1, 3, 4, 6, 10, 17}) {
            std::snprintf(expected, sizeof expected, "%.*g", digits, x);
            EXPECT_EQ(formatGeneral(x, digits), expected) << x << " %." << digits << "g";
        }
        for (int decimals : {0, 2}) {
            std::snprintf(expected, sizeof expected, "%.*f", decimals, x);
            EXPECT_EQ(formatFixed(x, decimals), expected) << x << " %." << decimals << "f";
        }
    }
}

// Reads a leading number and ignores what follows (" 2.5e3x" is 2500). It accepts hex floats and
// treats underflow as 0. It refuses overflow, infinity, NaN and text with no number. Unlike
// parseValue, a comma ends the number, so "2,5" reads as 2.
TEST(LocaleFreeNumbers, ReadsOnlyFiniteNumbers) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{" 2.5e3x", 2500}, {"-0x1p-2", -0.25}, {".5", 0.5}, {"1e-400", 0}, {"1e309", std::nullopt},
                 {"inf", std::nullopt}, {"nan", std::nullopt}, {"", std::nullopt}, {"e5", std::nullopt},
                 {"2,5", 2}};
    for (const auto& c : cases) EXPECT_EQ(readFiniteNumber(c.text), c.value) << c.text;
}

// A truncated but otherwise valid sequence becomes one U+FFFD, while each byte of a sequence that
// can never be valid (overlong, surrogate, above U+10FFFF) becomes its own U+FFFD.
TEST(SanitizeUtf8, ReplacesEachInvalidSequence) {
    const std::string fffd = "\uFFFD";
    struct Case {
        std::string input;
        std::string expected; // empty: the input itself
    };
    const Case cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"\u017D\u013Et\u00E1 \u00B7 4.7 k\u03A9 Q\u0305 \u2192 \U0001F600", ""}, // valid: unchanged
        {"\xF4\x8F\xBF\xBF", ""},                                                 // U+10FFFF: valid
        {"a\x80z", "a" + fffd + "z"},                                             // stray continuation byte
        {"\xFF", fffd},                                                           // never a lead byte
        {"\xC0\xAF", fffd + fffd},                                                // overlong '/'
        {"\xE0\x80\xAF", fffd + fffd + fffd},                                     // overlong 3-byte form
        {"\xED\xA0\x80", fffd + fffd + fffd},                                     // surrogate D800
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},                          // above U+10FFFF
        {"\xF5\x80", fffd + fffd},                                                // lead byte past U+10FFFF
        {"a\xE2\x82", "a" + fffd},                   // truncated at the end: one replacement
        {"\xE2\x82Z\xE2\x82\xAC", fffd + "Z\u20AC"}, // truncated before other characters
        {"\xF0\x9F\x98x", fffd + "x"},
    };
    for (const Case& c : cases) {
        // An empty expected means the input must come back unchanged, which also covers the empty
        // input.
        const std::string& expected = c.expected.empty() ? c.input : c.expected;
        const std::string out = sanitizeUtf8(c.input);
        EXPECT_EQ(out, expected) << ::testing::PrintToString(c.input);
        // Sanitizing a second time must change nothing.
        EXPECT_EQ(sanitizeUtf8(out), out);
    }
}

// A combining mark such as the overline after Q counts on its own, and a four-byte emoji counts
// once.
TEST(CodePointCount, CountsCharactersNotBytes) {
    struct Case {
        const char* text;
        std::size_t count;
    };
    const Case cases[] = {
        {"", 0},        {"R1", 2},     {"4.7 k\u03A9", 6}, {"2.2 \u00B5F", 6},
        {"Q\u0305", 2}, {"\u2014", 1}, {"\U0001F600!", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codePointCount(c.text), c.count) << c.text;
}

} // namespace
} // namespace kestrovale
