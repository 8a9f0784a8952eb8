/*
 * Tests parseDocument, which reads a circuit and turns its directives into DocumentSettings. Each
 * setting is clamped, and scope traces are filtered by element, quantity and count. Also covered
 * are documentText, which writes the circuit and settings back, the ids Circuit::add hands out,
 * and readDocumentFile's handling of the byte-order mark and of errors. A stored example file and
 * its expected saved form pin the whole load and save path.
 */
#include "io/document.h"
#include "model/timebase.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kestrovale {
namespace {

// Puts a header in front of the directives. On a rejected text it records a failure and returns
// default settings, so the caller's comparisons still run.
DocumentSettings settingsOf(const std::string& directives, int timeBase = defaultTimeBaseIndex) {
    auto document = parseDocument("Kestrovale 1\n" + directives, timeBase);
    EXPECT_TRUE(document.has_value());
    return document ? document->settings : DocumentSettings{};
}

// Reads the stored example with time base 0 and compares what documentText writes with a second
// data file, byte for byte.
TEST(Document, TheStoredRcExampleSavesAsExpected) {
    const std::string stored = test::readFile(KESTROVALE_TEST_DATA "/rc_stored.kesv");
    auto document = parseDocument(stored, 0);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->circuit.elements.size(), 6u);
    EXPECT_EQ(document->circuit.nextElementId, 7);
    EXPECT_EQ(document->settings.dt, 2e-5);
    EXPECT_EQ(document->settings.speed, 0.6);
    // timeBaseIndex is an index into timePerDivisionSteps, so the test checks the time per
    // division it selects.
    EXPECT_EQ(timePerDivisionSteps[document->settings.timeBaseIndex], 0.01);
    EXPECT_EQ(document->settings.scopeTraces, (std::vector<ScopeRequest>{{1, 0}, {3, 0}}));
    EXPECT_EQ(documentText(document->circuit.elements, document->settings),
              test::readFile(KESTROVALE_TEST_DATA "/rc_saved.kesv"));
}

// Without directives, dt and speed take their defaults, and the time base given to parseDocument
// (4 here) is kept.
TEST(Document, DefaultsWithoutDirectives) {
    const DocumentSettings s = settingsOf("", 4);
    EXPECT_EQ(s.dt, 5e-6);
    EXPECT_EQ(s.speed, 0.55);
    EXPECT_EQ(s.timeBaseIndex, 4); // the time base stays as it was
    EXPECT_TRUE(s.scopeTraces.empty());
}

// One or more directive lines, and the dt, speed and time per division expected after clamping.
struct DirectiveCase {
    const char* directive;
    double dt, speed, timePerDivision;
};

// dt of zero, below zero or NaN is ignored, above 1 becomes 1 and below 1e-9 becomes 1e-9. "$dt"
// loses its d to the reader, so it is no dt directive. Speed is clamped to 0 to 1. tdiv picks a
// table step: 0.003 gives 0.002 but 0.0035 gives 0.005, and values past either end give 5 or 1e-6.
// Unknown directives and extra tokens are ignored.
TEST(Document, DirectiveClamps) {
    const DirectiveCase cases[] = {
        {"$ dt 0\n", 5e-6, 0.55, 0.01},      {"$ dt -1\n", 5e-6, 0.55, 0.01},
        {"$ dt 5\n", 1, 0.55, 0.01},         {"$ dt 1e-12\n", 1e-9, 0.55, 0.01},
        {"$ dt nan\n", 5e-6, 0.55, 0.01},    {"$dt 1e-3\n", 5e-6, 0.55, 0.01},
        {"$ speed 2\n", 5e-6, 1, 0.01},      {"$ speed x\n", 5e-6, 0.55, 0.01},
        {"$ speed -1\n", 5e-6, 0, 0.01},     {"$ tdiv 0.003\n", 5e-6, 0.55, 0.002},
        {"$ tdiv 0.0035\n", 5e-6, 0.55, 0.005}, {"$ tdiv 100\n", 5e-6, 0.55, 5},
        {"$ tdiv 0\n", 5e-6, 0.55, 1e-6},   {"$ tdiv\n", 5e-6, 0.55, 0.01},
        {"$ bogus 3\n$ dt 1e-4 extra\n", 1e-4, 0.55, 0.01},
        // Values beyond a double, and infinities, are no numbers: the directive is ignored.
        {"$ dt inf\n", 5e-6, 0.55, 0.01},   {"$ dt 1e309\n", 5e-6, 0.55, 0.01},
        {"$ speed inf\n", 5e-6, 0.55, 0.01}, {"$ speed -1e400\n", 5e-6, 0.55, 0.01},
        {"$ tdiv inf\n", 5e-6, 0.55, 0.01},  {"$ tdiv nan\n", 5e-6, 0.55, 0.01},
    };
    // settingsOf passes the default time base, whose step is the 0.01 expected wherever tdiv is
    // ignored.
    for (const DirectiveCase& c : cases) {
        const DocumentSettings s = settingsOf(c.directive);
        EXPECT_DOUBLE_EQ(s.dt, c.dt) << c.directive;
        EXPECT_DOUBLE_EQ(s.speed, c.speed) << c.directive;
        EXPECT_DOUBLE_EQ(timePerDivisionSteps[s.timeBaseIndex], c.timePerDivision) << c.directive;
    }
}

// Eight resistors with ids 1 to 8, then the given directives.
DocumentSettings settingsWithElements(const std::string& directives) {
    std::string elements;
    for (int id = 1; id <= 8; ++id) elements += "R 0 0 4 0 0 0 " + std::to_string(id) + " \"\"\n";
    return settingsOf(elements + directives);
}

// A scope line needs two integers, an element id and a quantity; a third token is ignored, and a
// single number or a non-number drops the line.
TEST(Document, ScopeLinesNeedTwoIntegers) {
    const DocumentSettings s = settingsWithElements("$ scope 4 1\n$ scope 5\n$ scope x 1\n$ scope 6 2 9\n");
    EXPECT_EQ(s.scopeTraces, (std::vector<ScopeRequest>{{4, 1}, {6, 2}}));
}

// Quantities 0 to 2 are kept and others dropped, repeated pairs keep their first place, and at
// most six pairs are kept. A pair naming a missing id is counted toward the six before it is
// removed, which leaves five.
TEST(Document, ScopeLinesKeepWhatTheOscilloscopeShows) {
    const struct {
        const char* what;
        const char* lines;
        std::vector<ScopeRequest> kept;
    } cases[] = {
        {"duplicates merged", "$ scope 1 0\n$ scope 2 1\n$ scope 1 0\n", {{1, 0}, {2, 1}}},
        {"unknown quantities dropped", "$ scope 1 3\n$ scope 2 -1\n$ scope 3 2\n", {{3, 2}}},
        {"at most six",
         "$ scope 1 0\n$ scope 2 0\n$ scope 3 0\n$ scope 4 0\n$ scope 5 0\n$ scope 6 0\n$ scope 7 0\n",
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}},
        // A missing element takes its place among the six, and is then let go.
        {"missing element",
         "$ scope 99 0\n$ scope 1 0\n$ scope 2 0\n$ scope 3 0\n$ scope 4 0\n$ scope 5 0\n$ scope 6 0\n",
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
    };
    for (const auto& c : cases) EXPECT_EQ(settingsWithElements(c.lines).scopeTraces, c.kept) << c.what;
}

// A text with an element but no header is accepted, and a negative largest id still gives 1 as the
// next id.
TEST(Document, NextIdFollowsTheLargestId) {
    auto document = parseDocument("R 0 0 4 0 0 0 -5 \"\"\n", 12);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->circuit.nextElementId, 1);
}

// With 2147483647 already taken, add does not count past it; it fills the smallest free ids, 2, 4
// and 5.
TEST(Document, ElementsAddedAfterTheLargestIdGetFreeIds) {
    auto document =
        parseDocument("R 0 0 4 0 0 0 2147483647 \"\"\nR 0 0 4 0 0 0 1 \"\"\nR 0 0 4 0 0 0 3 \"\"\n", 12);
    ASSERT_TRUE(document.has_value());
    Circuit& circuit = document->circuit;
    for (int i = 0; i < 3; ++i) circuit.add(createElement(KindResistor));
    std::vector<int> ids;
    for (const ElementPtr& e : circuit.elements) ids.push_back(e->id);
    EXPECT_EQ(ids, (std::vector<int>{2147483647, 1, 3, 2, 4, 5}));
}

TEST(Document, RejectedTextGivesNothing) { EXPECT_FALSE(parseDocument("not a circuit", 12).has_value()); }

// Each test gets its own scratch folder for the files it writes.
class DocumentFiles : public ::testing::Test {
protected:
    test::ScratchFolder scratch;
};

// Success is a falsy result. Three leading BOM bytes are removed, but a file holding only two of
// them is returned unchanged.
TEST_F(DocumentFiles, ReadDropsTheByteOrderMark) {
    std::ofstream(scratch.path("bom.kesv"), std::ios::binary) << "\xEF\xBB\xBFKestrovale 1\n";
    std::string bytes;
    ASSERT_FALSE(readDocumentFile(scratch.path("bom.kesv"), bytes));
    EXPECT_EQ(bytes, "Kestrovale 1\n");
    std::ofstream(scratch.path("short"), std::ios::binary) << "\xEF\xBB";
    ASSERT_FALSE(readDocumentFile(scratch.path("short"), bytes));
    EXPECT_EQ(bytes, "\xEF\xBB");
}

// Failures return the system's reason as text and leave the caller's buffer untouched.
TEST_F(DocumentFiles, UnreadablePathsSayWhy) {
    std::string bytes = "unchanged";
    EXPECT_EQ(readDocumentFile(scratch.path("missing.kesv"), bytes), "No such file or directory");
    EXPECT_EQ(readDocumentFile(scratch.dir().string(), bytes), "Is a directory");
    EXPECT_EQ(bytes, "unchanged");
}

// Invalid UTF-8 does not reject the document; validUtf8 turns false and the bad byte becomes
// U+FFFD.
TEST(Document, InvalidUtf8IsReadButNoticed) {
    const auto valid = parseDocument("Kestrovale 1\nR 0 0 4 0 0 0 1 \"Ω1\"\n", 12);
    ASSERT_TRUE(valid.has_value());
    EXPECT_TRUE(valid->validUtf8);
    const auto invalid = parseDocument("Kestrovale 1\nR 0 0 4 0 0 0 1 \"R\xFF\"\n", 12);
    ASSERT_TRUE(invalid.has_value());
    EXPECT_FALSE(invalid->validUtf8);
    EXPECT_EQ(invalid->circuit.elements[0]->label, "R\uFFFD");
}

} // namespace
} // namespace kestrovale
