/*
 * Tests that turn document text into a circuit and settings, and settings back into text, and that
 * read and write document files. parseDocument takes the text and a time base index and returns an
 * optional document. documentText writes the elements and settings back out. readDocumentFile and
 * writeDocumentFile work on disk, inside a temporary folder that the DocumentFiles fixture makes
 * for each test and removes afterwards.
 */
#include "app/document.h"
#include "instruments/timebase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kestrovale {
namespace {

// Binary mode keeps line endings untranslated, so saved text compares byte for byte with the
// expected file.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Prefixes the header so each case only varies the directives; a failed parse is recorded as a
// test failure but still returns default settings, so the caller's checks run.
DocumentSettings settingsOf(const std::string& directives, int timeBase = defaultTimeBaseIndex) {
    auto document = parseDocument("Kestrovale 1\n" + directives, timeBase);
    EXPECT_TRUE(document.has_value());
    return document ? document->settings : DocumentSettings{};
}

// The saved text is compared with a second file, rc_saved, so saving need not reproduce the stored
// text exactly.
TEST(Document, TheStoredRcExampleSavesAsExpected) {
    const std::string stored = readAll(KESTROVALE_TEST_DATA "/rc_stored.kesv");
    auto document = parseDocument(stored, 0);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->circuit.elements.size(), 6u);
    EXPECT_EQ(document->circuit.nextElementId, 7);
    EXPECT_EQ(document->settings.dt, 2e-5);
    EXPECT_EQ(document->settings.speed, 0.6);
    EXPECT_EQ(timePerDivisionSteps[document->settings.timeBaseIndex], 0.01);
    EXPECT_EQ(document->settings.scopeTraces, (std::vector<ScopeRequest>{{1, 0}, {3, 0}}));
    EXPECT_EQ(documentText(document->circuit.elements, document->settings),
              readAll(KESTROVALE_TEST_DATA "/rc_saved.kesv"));
}

TEST(Document, DefaultsWithoutDirectives) {
    const DocumentSettings s = settingsOf("", 4);
    EXPECT_EQ(s.dt, 5e-6);
    EXPECT_EQ(s.speed, 0.55);
    EXPECT_EQ(s.timeBaseIndex, 4); // the time base stays as it was
    EXPECT_TRUE(s.scopeTraces.empty());
}

// One directive line and the settings it should leave; the time per division is checked through
// timePerDivisionSteps, not as a raw index.
struct DirectiveCase {
    const char* directive;
    double dt, speed, timePerDivision;
};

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
    };
    // Each expectation streams its directive, so a failure names the case that broke.
    for (const DirectiveCase& c : cases) {
        const DocumentSettings s = settingsOf(c.directive);
        EXPECT_DOUBLE_EQ(s.dt, c.dt) << c.directive;
        EXPECT_DOUBLE_EQ(s.speed, c.speed) << c.directive;
        EXPECT_DOUBLE_EQ(timePerDivisionSteps[s.timeBaseIndex], c.timePerDivision) << c.directive;
    }
}

// A scope line with one integer or a non-number is dropped; a third number after two integers is
// ignored.
TEST(Document, ScopeLinesNeedTwoIntegers) {
    const DocumentSettings s = settingsOf("$ scope 4 1\n$ scope 5\n$ scope x 1\n$ scope 6 2 9\n");
    EXPECT_EQ(s.scopeTraces, (std::vector<ScopeRequest>{{4, 1}, {6, 2}}));
}

// A negative id still gives 1 as the next id, and the largest int gives itself rather than
// wrapping past it.
TEST(Document, NextIdFollowsTheLargestId) {
    auto document = parseDocument("R 0 0 4 0 0 0 -5 \"\"\n", 12);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->circuit.nextElementId, 1);
    document = parseDocument("R 0 0 4 0 0 0 2147483647 \"\"\n", 12);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->circuit.nextElementId, 2147483647);
}

TEST(Document, RejectedTextGivesNothing) { EXPECT_FALSE(parseDocument("not a circuit", 12).has_value()); }

class DocumentFiles : public ::testing::Test {
protected:
    // Joining the random seed and the test name keeps each test, and runs with different seeds, in
    // separate folders.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("kestrovale-doc-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
};

// The mark is stripped only when all three bytes are there; a file holding just two of them comes
// back unchanged.
TEST_F(DocumentFiles, ReadDropsTheByteOrderMark) {
    std::ofstream(path("bom.kesv"), std::ios::binary) << "\xEF\xBB\xBFKestrovale 1\n";
    std::string bytes;
    ASSERT_TRUE(readDocumentFile(path("bom.kesv"), bytes));
    EXPECT_EQ(bytes, "Kestrovale 1\n");
    std::ofstream(path("short"), std::ios::binary) << "\xEF\xBB";
    ASSERT_TRUE(readDocumentFile(path("short"), bytes));
    EXPECT_EQ(bytes, "\xEF\xBB");
}

// A missing file and a folder both fail and leave the output string as it was.
TEST_F(DocumentFiles, UnreadablePathsFail) {
    std::string bytes = "unchanged";
    EXPECT_FALSE(readDocumentFile(path("missing.kesv"), bytes));
    EXPECT_FALSE(readDocumentFile(dir.string(), bytes));
    EXPECT_EQ(bytes, "unchanged");
}

// Exactly one entry in the folder shows that no temporary file is left beside the replaced one.
TEST_F(DocumentFiles, WriteReplacesAndLeavesNoTemporary) {
    std::ofstream(path("c.kesv")) << "old";
    ASSERT_TRUE(writeDocumentFile(path("c.kesv"), "new\n"));
    EXPECT_EQ(readAll(path("c.kesv")), "new\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// A missing parent folder and a target that is a folder both fail, and the folder's contents
// survive.
TEST_F(DocumentFiles, FailedWriteKeepsTheOldFile) {
    EXPECT_FALSE(writeDocumentFile(path("no/such/folder/c.kesv"), "x"));
    std::filesystem::create_directory(path("target"));
    std::ofstream(path("target/inside")) << "keep";
    EXPECT_FALSE(writeDocumentFile(path("target"), "x")); // a folder cannot be replaced by a file
    EXPECT_EQ(readAll(path("target/inside")), "keep");
}

} // namespace
} // namespace kestrovale
