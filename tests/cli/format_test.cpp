#include "support/run_cli.h"

#include <gtest/gtest.h>

namespace kestrovale {
namespace {

using test::readFile;
using test::runCli;

class FormatCommand : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("kestrovale-format-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const char* name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
        return (dir / name).string();
    }
};

TEST_F(FormatCommand, WritesTheStoredExampleAsSaveDoes) {
    const auto result = runCli({"format", KESTROVALE_TEST_DATA "/rc_stored.kesv"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, readFile(KESTROVALE_TEST_DATA "/rc_saved.kesv"));
}

TEST_F(FormatCommand, OutputFileAndByteOrderMark) {
    const std::string input = write("in.kesv", "\xEF\xBB\xBF" + readFile(KESTROVALE_TEST_DATA "/rc_stored.kesv"));
    const std::string output = (dir / "out.kesv").string();
    const auto result = runCli({"format", input, "-o", output});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readFile(output), readFile(KESTROVALE_TEST_DATA "/rc_saved.kesv"));
}

TEST_F(FormatCommand, LabelWithQuoteBackslashAndLineBreakSurvives) {
    const std::string input = write("label.kesv", "Kestrovale 1\nR 0 0 4 0 0 0 1 \"a\\\"b\\\\c\\nd\" r=1\n");
    const auto once = runCli({"format", input});
    ASSERT_EQ(once.exitCode, 0) << once.err;
    EXPECT_NE(once.out.find("R 0 0 4 0 0 0 1 \"a\\\"b\\\\c\\nd\" r=1\n"), std::string::npos) << once.out;
    const auto twice = runCli({"format", write("again.kesv", once.out)});
    EXPECT_EQ(twice.out, once.out);
}

struct FailureCase {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
};

TEST_F(FormatCommand, Failures) {
    const std::string missing = (dir / "missing.kesv").string();
    const std::string invalid = write("bad.kesv", "hello\n");
    const FailureCase cases[] = {
        {{"format", missing}, 2, "The file could not be opened: "},
        {{"format", invalid}, 2, "The file is not a valid Kestrovale circuit.\n"},
        {{"format"}, 2, "no input file"},
        {{"format", invalid, "-o"}, 2, "needs a file name"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"format", KESTROVALE_TEST_DATA "/rc_stored.kesv", "-o", (dir / "no/dir/x.kesv").string()}, 1,
         "could not be saved"},
    };
    for (const FailureCase& c : cases) {
        const auto result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.back();
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(Cli, HelpAndVersion) {
    const auto help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("format FILE"), std::string::npos);
    const auto version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("kestrovale-cli ", 0), 0u);
    EXPECT_EQ(runCli({}).exitCode, 2);
}

} // namespace
} // namespace kestrovale
