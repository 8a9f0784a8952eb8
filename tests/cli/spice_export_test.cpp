// The exported netlists run by ngspice agree with our own simulation: for every example that
// exports without leaving anything out, every meter's final value lies within 1 % of the largest
// value it showed during the run.

#include "io/document.h"
#include "io/spice_netlist.h"
#include "model/timebase.h"
#include "sim/sim.h"
#include "support/files.h"
#include "support/run_cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>

namespace kestrovale {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::runCli;
using test::shellQuote;

double readDouble(std::string_view text) {
    double value = NAN;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string lowered(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The last point of every vector of an ASCII raw file, by lower-case name.
std::map<std::string, double> finalValues(const std::string& raw) {
    std::map<std::string, double> result;
    const std::size_t variablesAt = raw.find("Variables:\n"), valuesAt = raw.find("Values:\n");
    if (variablesAt == std::string::npos || valuesAt == std::string::npos) return result;
    std::vector<std::string> names;
    std::istringstream variables(raw.substr(variablesAt + 11, valuesAt - variablesAt - 11));
    for (std::string line; std::getline(variables, line);) {
        std::istringstream fields(line);
        std::string index, name;
        if (fields >> index >> name) names.push_back(lowered(name));
    }
    std::istringstream values(raw.substr(valuesAt + 8));
    std::vector<std::string> tokens{std::istream_iterator<std::string>(values), {}};
    const std::size_t perPoint = names.size() + 1; // the point's index, then its values
    if (names.empty() || tokens.size() < perPoint) return result;
    const std::size_t last = (tokens.size() / perPoint - 1) * perPoint;
    for (std::size_t i = 0; i < names.size(); ++i)
        result[names[i]] = readDouble(tokens[last + 1 + i]);
    return result;
}

// Each column of `simulate`'s CSV by its header: the final value and the largest magnitude.
struct Column {
    double last = 0;
    double largest = 0;
};

std::map<std::string, Column> csvColumns(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(csv.substr(3)); // after the byte-order mark
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string>& row = rows.emplace_back();
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ';');)
            row.push_back(field);
    }
    std::map<std::string, Column> columns;
    for (std::size_t c = 1; !rows.empty() && c < rows[0].size(); ++c) {
        Column& column = columns[rows[0][c]];
        for (std::size_t r = 1; r < rows.size(); ++r) {
            column.last = readDouble(rows[r][c]);
            column.largest = std::max(column.largest, std::fabs(column.last));
        }
    }
    return columns;
}

bool ngspiceInstalled() {
    return std::system("command -v ngspice >/dev/null 2>&1") == 0;
}

class SpiceExport : public ::testing::Test {
  protected:
    test::ScratchFolder scratch;
};

TEST_F(SpiceExport, CommandWritesNetlistAndNamesWhatItLeavesOut) {
    const std::string out = scratch.path("astable.cir");
    const auto result = runCli({"export-spice", KESTROVALE_EXAMPLES "/astable_555.kesv", out});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("left out"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("555"), std::string::npos) << result.err;
    const std::string netlist = readFile(out);
    EXPECT_EQ(netlist.rfind("* astable_555.kesv\n", 0), 0u) << netlist;
    EXPECT_NE(netlist.find("\n.end\n"), std::string::npos);

    const auto quiet =
        runCli({"export-spice", KESTROVALE_EXAMPLES "/rc_charging.kesv", scratch.path("rc.cir")});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(runCli({"export-spice", KESTROVALE_EXAMPLES "/rc_charging.kesv"}).exitCode, 2);
    EXPECT_EQ(runCli({"export-spice", scratch.path("missing.kesv"), scratch.path("x.cir")}).exitCode, 2);
    EXPECT_EQ(runCli({"export-spice", KESTROVALE_EXAMPLES "/rc_charging.kesv", scratch.path("no/such/x.cir")})
                  .exitCode,
              1);
}

// What a voltmeter, an ammeter and a one-pin part's voltage on the oscilloscope read at the end
// of the ngspice run, under the names `simulate`'s CSV gives their columns.
std::map<std::string, double> spiceReadings(const std::string& example,
                                            const std::map<std::string, double>& spice) {
    std::string bytes;
    EXPECT_FALSE(readDocumentFile(example, bytes));
    std::optional<LoadedDocument> document = parseDocument(bytes, defaultTimeBaseIndex);
    if (!document) return {};
    Sim sim;
    sim.circuit = std::move(document->circuit);
    const SpiceNetlist netlist = spiceNetlist(sim, {}, "");
    const auto nodeVoltage = [&](int node) {
        return node == 0 ? 0.0 : spice.at("v(" + lowered(netlist.nodeNames[std::size_t(node)]) + ")");
    };
    std::map<std::string, double> readings;
    for (const ElementPtr& e : sim.circuit.elements) {
        if (e->kind == KindVoltmeter)
            readings[e->label + " [V]"] = nodeVoltage(e->nodes[0]) - nodeVoltage(e->nodes[1]);
        if (e->kind == KindAmmeter)
            readings[e->label + " [A]"] = spice.at("i(" + lowered(spiceElementName('V', *e)) + ")");
    }
    for (const ScopeRequest& trace : document->settings.scopeTraces) {
        const Element* e = sim.findElementById(trace.elementId);
        if (e && e->pinCount() == 1 && trace.quantity == QuantityVoltage)
            readings[e->label + ": U [V]"] = nodeVoltage(e->nodes[0]);
    }
    return readings;
}

// The examples, and the half adder with its inputs at 1 1 and 1 0, whose gates the examples
// leave at 0 0.
std::vector<std::string> circuitsToCompare(const test::ScratchFolder& scratch) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(KESTROVALE_EXAMPLES))
        if (entry.path().extension() == ".kesv") files.push_back(entry.path().string());
    const std::string adder = readFile(KESTROVALE_EXAMPLES "/half_adder.kesv");
    std::string both = adder, one = adder;
    for (std::size_t at; (at = both.find("state=0")) != std::string::npos;)
        both.replace(at, 7, "state=1");
    one.replace(one.find("state=0"), 7, "state=1");
    files.push_back(scratch.write("adder_1_1.kesv", both));
    files.push_back(scratch.write("adder_1_0.kesv", one));
    return files;
}

TEST_F(SpiceExport, NgspiceAgreesWithOurSimulationOnEveryCompleteCircuit) {
    if (!ngspiceInstalled()) GTEST_SKIP() << "ngspice is not installed; ./test.sh installs it";
    int compared = 0;
    for (const std::string& circuit : circuitsToCompare(scratch)) {
        const std::string stem = fs::path(circuit).stem().string();
        SCOPED_TRACE(stem);
        const std::string netlistPath = scratch.path(stem + ".cir"), rawPath = scratch.path(stem + ".raw");
        const std::string logPath = scratch.path(stem + ".log"), csvPath = scratch.path(stem + ".csv");
        const auto exported = runCli({"export-spice", circuit, netlistPath});
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        if (exported.err.find("left out") != std::string::npos) continue;

        const std::string command = "SPICE_ASCIIRAWFILE=1 ngspice -b -r " + shellQuote(rawPath) + ' ' +
                                    shellQuote(netlistPath) + " >" + shellQuote(logPath) + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << readFile(logPath);
        const std::map<std::string, double> spice = finalValues(readFile(rawPath));
        ASSERT_FALSE(spice.empty()) << readFile(logPath);

        const auto simulated = runCli({"simulate", circuit, "--csv", csvPath});
        ASSERT_EQ(simulated.exitCode, 0) << simulated.err;
        const std::map<std::string, Column> ours = csvColumns(readFile(csvPath));
        for (const auto& [column, theirs] : spiceReadings(circuit, spice)) {
            ASSERT_TRUE(ours.contains(column)) << column;
            const Column& mine = ours.at(column);
            EXPECT_NEAR(theirs, mine.last, 0.01 * mine.largest + 1e-9) << column;
            ++compared;
        }
    }
    EXPECT_GE(compared, 15);
}

// A circuit file named with line breaks, holding a voltmeter whose designator carries a .control
// block and a resistor with a two-line designator: ngspice runs the netlist to its end without
// a fatal error, and runs nothing the circuit's author wrote.
TEST_F(SpiceExport, NgspiceRunsNothingTheCircuitsAuthorWrote) {
    if (!ngspiceInstalled()) GTEST_SKIP() << "ngspice is not installed; ./test.sh installs it";
    // Relative to where ngspice runs, the scratch folder: a file name holds no slash.
    const std::string marker = scratch.path("pwned");
    // The star after the block makes what follows it a comment, so that the rest still parses.
    const std::string block = ".control\nshell touch pwned\n.endc\n*";
    std::string escaped = block;
    for (std::size_t at; (at = escaped.find('\n')) != std::string::npos;)
        escaped.replace(at, 1, "\\n");
    const std::string circuit = "Kestrovale 1\n$ dt 1e-5\n$ tdiv 1e-4\n"
                                "V 0 4 0 0 0 0 1 \"U1\" v=5\n"
                                "R 0 0 4 0 0 0 2 \"R\\n1\" r=1000\n"
                                "VM 4 0 4 4 0 0 3 \"V1\\n" +
                                escaped +
                                "\"\n"
                                "W 4 4 0 4 0 0 4 \"\"\n"
                                "GND 0 4 0 5 0 0 5 \"\"\n";
    const std::string file = scratch.write("rc\n" + block + ".kesv", circuit);
    const std::string netlist = scratch.path("hostile.cir"), log = scratch.path("hostile.log");
    const auto exported = runCli({"export-spice", file, netlist});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const std::string command = "cd " + shellQuote(scratch.dir().string()) +
                                " && ngspice -b -r hostile.raw " + shellQuote(netlist) + " >" +
                                shellQuote(log) + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << readFile(log);
    EXPECT_FALSE(fs::exists(marker)) << readFile(netlist);
    EXPECT_EQ(lowered(readFile(log)).find("fatal"), std::string::npos) << readFile(log);
}

} // namespace
} // namespace kestrovale
