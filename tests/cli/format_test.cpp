/*
 * Runs the `format` command of kestrovale-cli and checks that it rewrites a stored circuit in the
 * form a save produces, to standard output or to the file given with -o. Further tests cover a
 * byte-order mark, lone-CR line ends, escaped labels, and how scope lines are kept or dropped.
 * Each failure must exit with its code and print a message that starts "kestrovale-cli: ", with
 * nothing on standard output. "-" stands for standard input and output, and a file that is not
 * UTF-8 may only be written over itself with --force.
 */
#include "support/run_cli.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace kestrovale {
namespace {

using test::readFile;
using test::runCli;

class FormatCommand : public ::testing::Test {
protected:
    test::ScratchFolder scratch;
};

// rc_saved.kesv holds the exact bytes expected from formatting rc_stored.kesv.
TEST_F(FormatCommand, WritesTheStoredExampleAsSaveDoes) {
    const auto result = runCli({"format", KESTROVALE_TEST_DATA "/rc_stored.kesv"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, readFile(KESTROVALE_TEST_DATA "/rc_saved.kesv"));
}

TEST_F(FormatCommand, OutputFileAndByteOrderMark) {
    // A byte-order mark is put before the stored circuit; the output must equal the saved form, so
    // the mark is not written back.
    const std::string input = scratch.write("in.kesv", "\xEF\xBB\xBF" + readFile(KESTROVALE_TEST_DATA "/rc_stored.kesv"));
    const std::string output = scratch.path("out.kesv");
    const auto result = runCli({"format", input, "-o", output});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readFile(output), readFile(KESTROVALE_TEST_DATA "/rc_saved.kesv"));
}

// The label is a"b\c, a line break, then d, stored with escapes; formatting the output a second
// time must change nothing, which proves the escapes are read and written symmetrically.
TEST_F(FormatCommand, LabelWithQuoteBackslashAndLineBreakSurvives) {
    const std::string input = scratch.write("label.kesv", "Kestrovale 1\nR 0 0 4 0 0 0 1 \"a\\\"b\\\\c\\nd\" r=1\n");
    const auto once = runCli({"format", input});
    ASSERT_EQ(once.exitCode, 0) << once.err;
    EXPECT_NE(once.out.find("R 0 0 4 0 0 0 1 \"a\\\"b\\\\c\\nd\" r=1\n"), std::string::npos) << once.out;
    const auto twice = runCli({"format", scratch.write("again.kesv", once.out)});
    EXPECT_EQ(twice.out, once.out);
}

// With id % 4, ids 1 to 8 get quantities 1, 2, 3, 0, 1, 2, 3, 0, so ids 3 and 7 drop out, and the
// six that remain fill the limit before the extra lines are reached; the time division line is
// written ahead of them.
TEST_F(FormatCommand, WritesTheScopeLinesOpenKeeps) {
    std::string text = "Kestrovale 1\n";
    for (int id = 1; id <= 8; ++id)
        text += "$ scope " + std::to_string(id) + " " + std::to_string(id % 4) + "\n";
    text += "$ scope 1 1\n$ scope 2 1\n";
    for (int id = 1; id <= 8; ++id) text += "R 0 0 4 0 0 0 " + std::to_string(id) + " \"\" r=1\n";
    const auto result = runCli({"format", scratch.write("scopes.kesv", text)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Quantity 3 is unknown, 1 1 comes again, and 2 1 would be a seventh trace.
    EXPECT_NE(result.out.find("$ tdiv 0.01\n$ scope 1 1\n$ scope 2 2\n$ scope 4 0\n$ scope 5 1\n$ scope 6 2\n"
                              "$ scope 8 0\nR "),
              std::string::npos)
        << result.out;
}

struct FailureCase {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
};

// The huge file only needs to pass 64 MB in size, and resize_file extends the empty file without
// writing any data; a failed save exits 1, and every other failure here exits 2.
TEST_F(FormatCommand, Failures) {
    const std::string missing = scratch.path("missing.kesv");
    const std::string invalid = scratch.write("bad.kesv", "hello\n");
    scratch.write("huge.kesv", "");
    std::filesystem::resize_file(scratch.path("huge.kesv"), 65 * 1024 * 1024);
    const FailureCase cases[] = {
        {{"format", missing},
         2,
         "The file could not be opened: " + missing + ": No such file or directory\n"},
        {{"format", scratch.path("huge.kesv")},
         2,
         "The file could not be opened: " + scratch.path("huge.kesv") + ": larger than 64 MB\n"},
        {{"format", "/dev/zero"}, 2, "The file could not be opened: /dev/zero: not a regular file\n"},
        {{"format", invalid}, 2, "The file is not a valid Kestrovale circuit.\n"},
        {{"format"}, 2, "no input file"},
        {{"format", invalid, "-o"}, 2, "needs a file name"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"format", KESTROVALE_TEST_DATA "/rc_stored.kesv", "-o", scratch.path("no/dir/x.kesv")},
         1,
         "The file could not be saved. " + scratch.path("no/dir/x.kesv") + ": No such file or directory\n"},
    };
    for (const FailureCase& c : cases) {
        const auto result = runCli(c.arguments);
        // The last argument names the case in a failure message.
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.back();
        EXPECT_EQ(result.err.rfind("kestrovale-cli: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(FormatCommand, DashReadsStandardInputAndWritesStandardOutput) {
    const std::string stored = readFile(KESTROVALE_TEST_DATA "/rc_stored.kesv");
    // The second argument is fed to the CLI as standard input.
    const auto result = runCli({"format", "-", "-o", "-"}, stored);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, readFile(KESTROVALE_TEST_DATA "/rc_saved.kesv"));
}

// Old Mac files end their lines in a lone CR; read as one line they would be written back empty.
TEST_F(FormatCommand, LinesEndingInALoneCrAreKeptInPlace) {
    std::string stored = readFile(KESTROVALE_TEST_DATA "/rc_stored.kesv");
    // Every LF becomes a CR, so the file has no LF left; formatting it over itself must give the
    // same saved form.
    std::ranges::replace(stored, '\n', '\r');
    const std::string file = scratch.write("mac.kesv", stored);
    const auto result = runCli({"format", file, "-o", file});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFile(file), readFile(KESTROVALE_TEST_DATA "/rc_saved.kesv"));
}

TEST_F(FormatCommand, AFileThatIsNotUtf8IsNotWrittenOverItselfUnlessForced) {
    // Byte 0xE9 stands alone, which is not valid UTF-8.
    const std::string original = "Kestrovale 1\nR 0 0 4 0 0 0 1 \"R\xE9\" r=1\n";
    const std::string file = scratch.write("latin1.kesv", original);
    const std::string warning =
        "kestrovale-cli: " + file +
        ": The file is not valid UTF-8: characters that could not be read are shown as \uFFFD.\n";

    // Written over itself, the file would lose the unreadable byte for good, so the run exits 2,
    // suggests --force, and leaves the file untouched.
    const auto refused = runCli({"format", file, "-o", file});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err.rfind(warning, 0), 0u) << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(readFile(file), original);

    // Writing to another file goes ahead with only the warning, and the unreadable byte becomes
    // U+FFFD in the copy.
    const auto elsewhere = runCli({"format", file, "-o", scratch.path("copy.kesv")});
    EXPECT_EQ(elsewhere.exitCode, 0);
    EXPECT_EQ(elsewhere.err, warning);
    EXPECT_NE(readFile(scratch.path("copy.kesv")).find("\"R\uFFFD\""), std::string::npos);

    // With --force the file is written over, and ends up equal to the copy made above.
    const auto forced = runCli({"format", file, "-o", file, "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(readFile(file), readFile(scratch.path("copy.kesv")));
}

// Help must list the format command, version output starts with the program name, and a call with
// no arguments is a usage error.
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
