/*
 * Runs the `simulate` command of kestrovale-cli on examples and small inline circuits, and checks
 * the meter lines and the closing notice on standard output. It also checks the CSV table, which
 * starts with a byte-order mark, separates fields with ';', ends lines in CRLF and uses a decimal
 * comma in Slovak. Other tests cover measuring modes, readings that have not settled, warnings at
 * the iteration limit and exact failure messages with exit code 1, while usage problems exit with
 * 2. The table is also written into a named pipe and onto a disk that is full.
 */
#include "support/run_cli.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <sys/stat.h>

namespace kestrovale {
namespace {

using test::readFile;
using test::runCli;

const std::string rcExample = KESTROVALE_EXAMPLES "/rc_charging.kesv";

class SimulateCommand : public ::testing::Test {
protected:
    test::ScratchFolder scratch;
};

// The CSV's rows as fields, the byte-order mark and line ends removed.
std::vector<std::vector<std::string>> csvRows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(csv.substr(3));
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.back(), '\r');
        line.pop_back();
        std::vector<std::string>& row = rows.emplace_back();
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ';');) row.push_back(field);
    }
    return rows;
}

// 2500 steps over 50 ms is a 20 µs step. The run should cross 5·(1 − e⁻¹) ≈ 3.16 V, the level
// reached after one time constant, at 10 ms, within 2 % (0.2 ms).
TEST_F(SimulateCommand, RcExampleChargesToSixtyThreePercentInOneTimeConstant) {
    const std::string csv = scratch.path("out.csv");
    const auto result = runCli({"simulate", rcExample, "--time", "0.05", "--csv", csv});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("\nG1: U = 5 V\nWaveforms computed: 0 … 50 ms  (steps: 2500)\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.rfind("V1: ", 0), 0u) << result.out;

    const auto rows = csvRows(readFile(csv));
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"t [s]", "V1 [V]", "G1: U [V]"}));
    const double target = 5 * (1 - std::exp(-1.0));
    // A crossing of −1 means not found yet, and the loop stops at the first row at or above the
    // target.
    double crossing = -1, previousTime = 0, previousVolts = 0;
    for (std::size_t i = 1; i < rows.size() && crossing < 0; ++i) {
        const double t = std::stod(rows[i][0]), volts = std::stod(rows[i][1]);
        // Linear interpolation between the two rows: from 3.10 V to 3.20 V, the 3.16 V level lies
        // 0.6 of the way through that step.
        if (volts >= target) crossing = previousTime + (t - previousTime) * (target - previousVolts) / (volts - previousVolts);
        previousTime = t, previousVolts = volts;
    }
    EXPECT_NEAR(crossing, 0.01, 0.02 * 0.01);
}

TEST_F(SimulateCommand, SlovakNamesNoticeAndDecimalComma) {
    const std::string csv = scratch.path("out.csv");
    // 2 ms in 1 ms steps gives two data rows, so three rows with the header; the first data row is
    // at 0,001 s, one step in.
    const auto result = runCli({"simulate", rcExample, "--time", "2m", "--step", "1m", "--csv", csv, "--lang", "sk"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Priebehy vypočítané: 0 … 2 ms  (krokov: 2)\n"), std::string::npos) << result.out;
    const auto rows = csvRows(readFile(csv));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][0], "0,001");
    EXPECT_NE(rows[1][1].find(','), std::string::npos);
}

// mode=1 reads RMS, so a generator with amplitude 10 shows 10/√2 ≈ 7.07 V; mode=2 reads the
// average; the unlabelled ammeter is printed as "Ammeter".
TEST_F(SimulateCommand, MeterLinesUseTheMeasuringMode) {
    const std::string file = scratch.write("ac.kesv", R"(Kestrovale 1
$ dt 0.0001
AC 0 4 0 0 0 0 1 "G1" amp=10 freq=50
GND 0 4 0 5 0 0 2 ""
VM 0 0 0 4 0 0 3 "V1" mode=1
AM 0 0 4 0 0 0 4 "" mode=2
R 4 0 4 4 0 0 5 "R1" r=1000
W 4 4 0 4 0 0 6 ""
)");
    const auto result = runCli({"simulate", file, "--time", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.rfind("V1: 7.07 V RMS\nAmmeter: ", 0), 0u) << result.out;
    EXPECT_NE(result.out.find(" avg.\n"), std::string::npos) << result.out;
}

// RMS and average readings take five of the meters' 0.1 s time constants to settle: a shorter run
// says so on their lines, in the interface language, with the time they have seen.
TEST_F(SimulateCommand, ReadingsThatHaveNotSettledSaySo) {
    // The default run covers only 20 ms of the 500 ms needed, so it reads 28 mA, while a 0.5 s run
    // gives the settled 70.5 mA.
    const std::string rlc = KESTROVALE_EXAMPLES "/rlc_resonance.kesv";
    const auto early = runCli({"simulate", rlc});
    ASSERT_EQ(early.exitCode, 0) << early.err;
    EXPECT_NE(early.out.find("A1: 28 mA RMS (not settled yet: averaged over 20 ms of the 500 ms it needs)\n"),
              std::string::npos)
        << early.out;
    const auto slovak = runCli({"simulate", rlc, "--lang", "sk"});
    EXPECT_NE(slovak.out.find(" RMS (ešte neustálené: priemer za 20 ms z potrebných 500 ms)\n"),
              std::string::npos)
        << slovak.out;
    const auto settled = runCli({"simulate", rlc, "--time", "0.5"});
    ASSERT_EQ(settled.exitCode, 0) << settled.err;
    EXPECT_EQ(settled.out.find("not settled"), std::string::npos) << settled.out;
    EXPECT_NE(settled.out.find("A1: 70.5 mA RMS\n"), std::string::npos) << settled.out;
    // An instantaneous reading needs no time to settle.
    EXPECT_EQ(runCli({"simulate", rcExample}).out.find("not settled"), std::string::npos);
}

// A diode that would have to carry far more current than its model can give: every step ends at
// the Newton iteration limit, which is a warning, not a failure.
TEST_F(SimulateCommand, StepsAtTheIterationLimitAreAWarning) {
    // The rail is set to 1e120 V; 1 ms in 0.1 ms steps is 10 steps, and all 10 must hit the limit.
    const std::string file = scratch.write("overdriven.kesv", R"(Kestrovale 1
VCC 0 0 0 -1 0 0 1 "" v=1e120
R 0 0 4 0 0 0 2 "R1" r=1000
D 4 0 4 4 0 0 3 "D1"
GND 4 4 4 5 0 0 4 ""
VM 4 0 4 4 0 0 5 "V1"
)");
    const struct {
        const char* language;
        const char* warning;
    } cases[] = {
        {"en", "Warning: steps that ended at the Newton iteration limit: 10. The results may be inaccurate; "
               "try a smaller time step.\n"},
        {"sk", "Upozornenie: krokov, ktoré skončili na limite Newtonovej iterácie: 10. Výsledky môžu byť "
               "nepresné; skúste menší časový krok.\n"}};
    for (const auto& c : cases) {
        const auto result = runCli({"simulate", file, "--time", "1m", "--step", "0.1m", "--lang", c.language});
        EXPECT_EQ(result.exitCode, 0) << c.language;
        // The warning alone goes to standard error, while the summary still reaches standard
        // output and ends with the step count, "10)".
        EXPECT_EQ(result.err, std::string("kestrovale-cli: ") + c.warning);
        EXPECT_NE(result.out.find("10)\n"), std::string::npos) << result.out;
    }
}

struct FailureCase {
    const char* name;
    const char* circuit;
    std::vector<std::string> options;
    const char* message;
    // gtest prints the case by its name, not as raw bytes.
    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class SimulateFailure : public SimulateCommand, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SimulateFailure, PrintsTheMessageAndExitsWithOne) {
    const FailureCase c = GetParam();
    // Each case writes its circuit to c.kesv and appends its options; stdout must stay empty, and
    // stderr must hold the message exactly, once.
    std::vector<std::string> args = {"simulate", scratch.write("c.kesv", c.circuit)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto result = runCli(args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "kestrovale-cli: " + std::string(c.message) + "\n");
}

// The wire W joins the same two points as source U1, shorting it, which makes the matrix singular.
constexpr const char* shortedSource = "Kestrovale 1\nV 0 4 0 0 0 0 1 \"U1\"\nW 0 0 0 4 0 0 2 \"\"\n"
                                      "VM 0 0 4 0 0 0 3 \"V1\"\n";

// The instances are named after each case's name field; 1e12 s at the 0.1 s most a step can be is
// 1e13 steps.
INSTANTIATE_TEST_SUITE_P(
    Cli, SimulateFailure,
    ::testing::Values(
        FailureCase{
            "NothingToPlot",
            "Kestrovale 1\nR 0 0 4 0 0 0 1 \"R1\"\n",
            {},
            "Nothing to plot. Add a voltmeter or ammeter, or right-click a component and add a trace to the "
            "oscilloscope."},
        // The step the run takes is at most 0.1 s: a million seconds per step would be ten million steps.
        FailureCase{"TooManyStepsAfterTheStepIsClamped",
                    shortedSource,
                    {"--time", "1e12", "--step", "1e6"},
                    "Too many steps (over 20 million). Increase the calculation step or shorten the time."},
        FailureCase{
            "SingularMatrix",
            shortedSource,
            {},
            "Singular matrix – check for a short-circuited voltage source or parallel voltage sources."},
        FailureCase{"SingularMatrixInSlovak",
                    shortedSource,
                    {"--lang", "sk"},
                    "Singulárna matica – skontrolujte skratovaný zdroj napätia alebo paralelné zdroje."}),
    [](const auto& info) { return std::string(info.param.name); });

// Bad numbers, an unknown language, a --csv with no file name, a missing file, and a table aimed
// at the input itself all exit 2 with the prefix and an empty stdout; the input must still equal
// the example afterwards.
TEST_F(SimulateCommand, UsageProblemsExitWithTwo) {
    const std::string input = scratch.write("in.kesv", readFile(rcExample));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"simulate"},
                                                 {"simulate", rcExample, "--time", "soon"},
                                                 {"simulate", rcExample, "--time", "0"},
                                                 {"simulate", rcExample, "--time", "-1"},
                                                 {"simulate", rcExample, "--step", "0"},
                                                 {"simulate", rcExample, "--step", "-1m"},
                                                 {"simulate", rcExample, "--lang", "de"},
                                                 {"simulate", rcExample, "--csv"},
                                                 {"simulate", scratch.path("missing.kesv")},
                                                 {"simulate", input, "--csv", input}}) {
        const auto result = runCli(args);
        EXPECT_EQ(result.exitCode, 2) << args.back();
        EXPECT_EQ(result.err.rfind("kestrovale-cli: ", 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(readFile(input), readFile(rcExample));
}

TEST_F(SimulateCommand, AStepLongerThanTheTimeRunsOneStep) {
    // The step is not shortened to fit the time: one 20 ms step is taken, so the run ends at 20
    // ms.
    const auto result = runCli({"simulate", "-", "--time", "1m", "--step", "20m"}, readFile(rcExample));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Waveforms computed: 0 … 20 ms  (steps: 1)\n"), std::string::npos)
        << result.out;
}

TEST_F(SimulateCommand, AnUnwritableTableSaysWhyInTheInterfaceLanguage) {
    const std::string csv = scratch.path("no/such/out.csv");
    const auto result = runCli({"simulate", rcExample, "--time", "2m", "--csv", csv, "--lang", "sk"});
    EXPECT_EQ(result.exitCode, 1);
    // The sentence is in Slovak, while the system's reason stays as given.
    EXPECT_EQ(result.err,
              "kestrovale-cli: Súbor sa nepodarilo uložiť. " + csv + ": No such file or directory\n");
}

// The table written into a named pipe reaches the pipe's reader, and the pipe stays a pipe.
TEST_F(SimulateCommand, ATableWrittenIntoAPipeReachesItsReader) {
    const std::string pipe = scratch.path("table.csv");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The reader is opened first and without blocking, so the open neither waits for a writer nor
    // leaves the CLI's open with no reader.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const auto result =
        runCli({"simulate", KESTROVALE_EXAMPLES "/rc_charging.kesv", "--time", "2e-4", "--csv", pipe});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // A single read of up to 4096 bytes; only the start of the table is checked.
    std::string table(4096, '\0');
    const ssize_t got = ::read(reader, table.data(), table.size());
    ::close(reader);
    ASSERT_GT(got, 0);
    table.resize(std::size_t(got));
    EXPECT_EQ(table.rfind("\xEF\xBB\xBFt [s];", 0), 0u) << table;
    struct stat info {};
    // lstat checks the path itself: a pipe replaced by a new regular file would fail here.
    ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(SimulateCommand, AFullDiskKeepsTheOldTable) {
    const std::string csv = scratch.write("out.csv", "the old table");
    const auto result =
        runCli({"simulate", rcExample, "--time", "20m", "--csv", csv}, "", "trap '' XFSZ; ulimit -f 1; ");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "kestrovale-cli: Could not save the file. " + csv + ": File too large\n");
    // After the failed save, the file keeps its old contents.
    EXPECT_EQ(readFile(csv), "the old table");
}

} // namespace
} // namespace kestrovale
