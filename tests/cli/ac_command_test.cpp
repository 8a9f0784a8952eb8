// `kestrovale-cli ac`: its summary, table and refusals; and its agreement with ngspice, which runs
// the netlist `export-spice --ac` writes, within 0.1 dB and 1° at every point of the sweep, for the
// examples and a set of teaching circuits.

#include "instruments/frequency_response.h"
#include "io/circuit_text.h"
#include "io/document.h"
#include "instruments/waveforms.h"
#include "io/spice_netlist.h"
#include "sim/netlist.h"
#include "support/files.h"
#include "support/ngspice.h"
#include "support/run_cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>

namespace kestrovale {
namespace {

namespace fs = std::filesystem;
using test::Netlist;
using test::readFile;
using test::runCli;

class AcCommand : public ::testing::Test {
  protected:
    test::ScratchFolder scratch;
};

// The resonance example's summary carries the peak, both −3 dB frequencies, the bandwidth and Q,
// where Q is the peak frequency over the bandwidth (1.59 kHz / 159 Hz = 10); the notice gives the
// default sweep, and 301 points over the six decades from 1 Hz to 1 MHz is 50 per decade plus the
// last point.
TEST_F(AcCommand, PrintsPeaksCutoffsAndTheNotice) {
    const auto result = runCli({"ac", KESTROVALE_EXAMPLES "/rlc_resonance.kesv"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find(
                  "A1: peak -20.00 dB at 1.59 kHz; −3 dB at 1.51 kHz and 1.67 kHz; B = 159 Hz, Q = 10\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Frequency response computed: 1 Hz … 1 MHz, 301 points (input G1)"),
              std::string::npos);

    // A flat response has no cutoffs, so the line says instead that the output stays within 3 dB
    // of its peak over the whole range; asking for Slovak shows the wording follows --lang.
    const auto flat = runCli({"ac", KESTROVALE_EXAMPLES "/inverting_amplifier.kesv", "--lang", "sk"});
    EXPECT_NE(flat.out.find("Uvýst: U: v celom rozsahu do 3 dB pod vrcholom 20.00 dB"), std::string::npos)
        << flat.out;
}

// The Waveforms table's conventions: byte-order mark, ';', CRLF, a decimal comma in Slovak; two
// columns per output.
TEST_F(AcCommand, WritesTheTableInTheLanguageAsked) {
    // --points counts points per decade, as the `.ac dec` line of the export shows: the one decade
    // from 1 kHz to 10 kHz at two per decade gives rows at 1000, 3162.28 (10^3.5) and 10000 Hz, so
    // the table has four CRLF-ended lines with the header.
    const std::string csv = scratch.path("rlc.csv");
    const auto result = runCli({"ac", KESTROVALE_EXAMPLES "/rlc_resonance.kesv", "--from", "1k", "--to",
                                "10k", "--points", "2", "--csv", csv, "--lang", "sk"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string table = readFile(csv);
    // rfind(…, 0) == 0 tests that the table starts with these bytes: the byte-order mark, a gain
    // and a phase column for each of A1, V1 and G1: U, and the first row written with decimal
    // commas.
    EXPECT_EQ(table.rfind("\xEF\xBB\xBF"
                          "f [Hz];A1: |H| [dB];A1: φ [°];V1: |H| [dB];V1: φ [°];G1: U: |H| [dB];"
                          "G1: U: φ [°]\r\n1000;-39,7212;84,0729;",
                          0),
              0u)
        << table;
    EXPECT_NE(table.find("\r\n3162,28;"), std::string::npos);
    EXPECT_EQ(std::ranges::count(table, '\n'), 4);
}

// Exit code 2 is expected for bad arguments and for files that cannot be opened, and 1 for a
// circuit or range the analysis cannot use: a sweep ending at 0.5 Hz, or a circuit of a resistor
// and a voltmeter with no source to drive it.
TEST_F(AcCommand, RefusesWhatItCannotDo) {
    const std::string rlc = KESTROVALE_EXAMPLES "/rlc_resonance.kesv";
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"ac"}, 2, "no input file"},
        {{"ac", rlc, "--points", "0"}, 2, "--points"},
        {{"ac", rlc, "--from", "fast"}, 2, "--from"},
        {{"ac", rlc, "--input", "G7"}, 2, "no source named G7"},
        {{"ac", rlc, "--to", "0.5"}, 1, "The frequency range"},
        {{"ac", scratch.path("missing.kesv")}, 2, "could not be opened"},
        {{"ac", scratch.write("undriven.kesv",
                              "Kestrovale 1\nR 0 0 4 0 0 0 1 \"R1\" r=1\nVM 0 0 4 0 0 0 2 \"V1\"\n")},
         1,
         "No input source"},
        {{"export-spice", rlc, scratch.path("x.cir"), "--from", "10"}, 2, "go with --ac"},
    };
    // Each refusal must exit with its code and name its reason on standard error; the last case
    // shows that the sweep options are refused by export-spice unless --ac is also given.
    for (const auto& c : cases) {
        const auto result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

// The --ac export gives the driven source DC 0 and AC magnitude 1, so each vector ngspice saves is
// the transfer function itself; the sweep becomes one `.ac dec` line with the per-decade count and
// range asked, and no `.tran` line is written.
TEST_F(AcCommand, ExportDrivesTheChosenInputAndSweepsInsteadOfStepping) {
    const std::string out = scratch.path("amp.cir");
    const auto result = runCli({"export-spice", KESTROVALE_EXAMPLES "/inverting_amplifier.kesv", out, "--ac",
                                "--from", "10", "--to", "100k", "--points", "20"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string netlist = readFile(out);
    EXPECT_NE(netlist.find("VG1 1 0 DC 0 AC 1\n"), std::string::npos) << netlist;
    EXPECT_NE(netlist.find("\n.ac dec 20 10 100000\n"), std::string::npos);
    EXPECT_EQ(netlist.find(".tran"), std::string::npos);
}

// ---- Against ngspice ---------------------------------------------------------------------

// Our table: the frequencies and every column by its header.
struct Table {
    // Values of the first column, one per data row.
    std::vector<double> frequencies;
    // Keyed by the header text, so "A1: |H| [dB]" finds that output's gains; each vector is as
    // long as frequencies.
    std::map<std::string, std::vector<double>> columns;
};

// The first three bytes are dropped as the byte-order mark the writer puts first; the CR that
// getline leaves from CRLF is stripped, fields split on ';', the first row becomes the headers,
// and every later row adds its frequency and one value to each named column.
Table readTable(const std::string& csv) {
    Table table;
    std::istringstream lines(csv.substr(3)); // after the byte-order mark
    std::vector<std::string> headers;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        std::vector<std::string> row;
        for (std::string field; std::getline(fields, field, ';');)
            row.push_back(field);
        if (headers.empty()) {
            headers = row;
            continue;
        }
        table.frequencies.push_back(test::readDouble(row.at(0)));
        for (std::size_t c = 1; c < row.size(); ++c)
            table.columns[headers.at(c)].push_back(test::readDouble(row[c]));
    }
    return table;
}

// What ngspice computed for one output of our analysis: the column the netlist saves it in.
std::vector<std::complex<double>>
spiceOutput(const SpiceNetlist& netlist, const std::map<std::string, std::vector<std::complex<double>>>& spice,
            const ResponseTrace& trace) {
    // Our netlist names each saved column as the trace name followed by its unit in brackets, so
    // this header finds the column that belongs to the trace.
    const std::string header = trace.name + " [" + quantityUnit(trace.quantity) + "]";
    const auto column = std::ranges::find(netlist.columns, header, &SpiceColumn::name);
    EXPECT_NE(column, netlist.columns.end()) << header;
    // A missing column has already failed the expectation above; an empty result makes the
    // caller's comparison loop run zero times.
    if (column == netlist.columns.end()) return {};
    // The vector name is looked up in lower case, the same form in which the frequency vector is
    // looked up.
    return spice.at(test::lowered(column->vector));
}

// Below this both sides are silence, where only rounding speaks.
constexpr double silence = -160;

// Compares every output at every point; returns the number of outputs compared.
int compareWithNgspice(const std::string& circuit, const test::ScratchFolder& scratch) {
    const std::string stem = fs::path(circuit).stem().string();
    const std::string netlistPath = scratch.path(stem + ".cir"), rawPath = scratch.path(stem + ".raw");
    const std::string logPath = scratch.path(stem + ".log"), csvPath = scratch.path(stem + ".csv");
    const auto exported = runCli({"export-spice", circuit, netlistPath, "--ac"});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    // When the export reports parts that were left out, ngspice would simulate a different
    // circuit, so the circuit counts zero outputs and is not compared.
    if (exported.err.find("left out") != std::string::npos) return 0;
    EXPECT_TRUE(test::runNgspice(netlistPath, rawPath, logPath)) << readFile(logPath);
    const auto spice = test::rawVectors(readFile(rawPath));
    const auto ours = runCli({"ac", circuit, "--csv", csvPath});
    EXPECT_EQ(ours.exitCode, 0) << ours.err;
    const Table table = readTable(readFile(csvPath));

    std::string bytes;
    EXPECT_FALSE(readDocumentFile(circuit, bytes));
    std::optional<LoadedDocument> document = parseDocument(bytes, defaultTimeBaseIndex);
    Sim sim;
    sim.circuit = std::move(document->circuit);
    FrequencyResponse response;
    std::string message;
    EXPECT_TRUE(runFrequencyResponse(sim, response, {{}, document->settings.scopeTraces, {}}, message))
        << message;
    SpiceRun run;
    run.traces = document->settings.scopeTraces;
    run.ac = SpiceAcSweep{responseInput(sim, 0), {}};
    const SpiceNetlist netlist = spiceNetlist(sim, run, "");

    const std::vector<std::complex<double>>& frequencies = spice.at("frequency");
    // The frequencies must match to within one part in 100 000, which is 0.01 Hz at 1 kHz; that is
    // looser than the six significant digits in which the table writes them (3162,28).
    EXPECT_EQ(frequencies.size(), table.frequencies.size());
    for (std::size_t i = 0; i < frequencies.size() && i < table.frequencies.size(); ++i)
        EXPECT_NEAR(frequencies[i].real(), table.frequencies[i], 1e-5 * table.frequencies[i]);
    for (const ResponseTrace& trace : response.traces) {
        const std::vector<std::complex<double>> theirs = spiceOutput(netlist, spice, trace);
        const std::vector<double>& gain = table.columns.at(trace.name + ": |H| [dB]");
        const std::vector<double>& phase = table.columns.at(trace.name + ": φ [°]");
        // Bounded by both lengths, so a missing or short ngspice vector only shortens the
        // comparison.
        for (std::size_t i = 0; i < gain.size() && i < theirs.size(); ++i) {
            const double theirGain = 20 * std::log10(std::abs(theirs[i]));
            // A point is skipped only when both sides are below −160 dB (a magnitude of 1e-8);
            // !(>=) is also true when ngspice's magnitude is 0, whose log10 is −∞, so silence on
            // one side only is still compared.
            if (gain[i] < silence && !(theirGain >= silence)) continue;
            const double theirPhase = std::arg(theirs[i]) * 180 / std::numbers::pi;
            EXPECT_NEAR(gain[i], theirGain, 0.1) << trace.name << " at " << table.frequencies[i] << " Hz";
            // std::remainder wraps the difference into ±180°, so 179° against −179° counts as 2°
            // apart, not 358°.
            EXPECT_NEAR(std::remainder(phase[i] - theirPhase, 360.0), 0, 1)
                << trace.name << " at " << table.frequencies[i] << " Hz";
        }
    }
    return int(response.traces.size());
}

// A generator from ground to "in", named G1.
void generator(Netlist& n) {
    n.add(KindAC, {"0", "in"}, {{"amp", 1}}).label = "G1";
}

// The single output, a voltmeter named Vout from the node to ground.
void output(Netlist& n, const std::string& node) {
    n.add(KindVoltmeter, {node, "0"}).label = "Vout";
}

// Corner at 1/(2π·4700 Ω·100 nF) ≈ 339 Hz.
void rcLowPass(Netlist& n) {
    generator(n);
    n.add(KindResistor, {"in", "out"}, {{"r", 4700}});
    n.add(KindCapacitor, {"out", "0"}, {{"c", 100e-9}});
    output(n, "out");
}

// The same 339 Hz corner as the low-pass, with the parts swapped.
void rcHighPass(Netlist& n) {
    generator(n);
    n.add(KindCapacitor, {"in", "out"}, {{"c", 100e-9}});
    n.add(KindResistor, {"out", "0"}, {{"r", 4700}});
    output(n, "out");
}

// The resistor's voltage peaks at resonance; the ammeter reads the loop's admittance.
void rlcBandPass(Netlist& n) {
    generator(n);
    n.add(KindInductor, {"in", "a"}, {{"l", 0.1}});
    n.add(KindCapacitor, {"a", "b"}, {{"c", 100e-9}});
    n.add(KindAmmeter, {"b", "out"}).label = "A1";
    n.add(KindResistor, {"out", "0"}, {{"r", 100}});
    output(n, "out");
}

// A series RC into a parallel RC: a third of the input, in phase, at 1/(2πRC).
void wienBridgeNetwork(Netlist& n) {
    generator(n);
    n.add(KindResistor, {"in", "a"}, {{"r", 10000}});
    n.add(KindCapacitor, {"a", "out"}, {{"c", 10e-9}});
    n.add(KindResistor, {"out", "0"}, {{"r", 10000}});
    n.add(KindCapacitor, {"out", "0"}, {{"c", 10e-9}});
    output(n, "out");
}

// R–2C–R and C–R/2–C: a notch at 1/(2πRC).
void twinTNotch(Netlist& n) {
    generator(n);
    n.add(KindResistor, {"in", "a"}, {{"r", 10000}});
    n.add(KindResistor, {"a", "out"}, {{"r", 10000}});
    n.add(KindCapacitor, {"a", "0"}, {{"c", 20e-9}});
    n.add(KindCapacitor, {"in", "b"}, {{"c", 10e-9}});
    n.add(KindCapacitor, {"b", "out"}, {{"c", 10e-9}});
    n.add(KindResistor, {"b", "0"}, {{"r", 5000}});
    n.add(KindResistor, {"out", "0"}, {{"r", 1e6}});
    output(n, "out");
}

// A common-source stage biased by a divider, its source resistor bypassed, AC-coupled both ways.
void mosfetStage(Netlist& n) {
    generator(n);
    n.add(KindRail, {"vdd"}, {{"v", 12}});
    n.add(KindCapacitor, {"in", "g"}, {{"c", 1e-6}});
    n.add(KindResistor, {"vdd", "g"}, {{"r", 1e6}});
    n.add(KindResistor, {"g", "0"}, {{"r", 330e3}});
    n.add(KindNMOS, {"g", "d", "s"});
    n.add(KindResistor, {"vdd", "d"}, {{"r", 1000}});
    n.add(KindResistor, {"s", "0"}, {{"r", 220}});
    n.add(KindCapacitor, {"s", "0"}, {{"c", 100e-6}});
    n.add(KindCapacitor, {"d", "out"}, {{"c", 1e-6}});
    n.add(KindResistor, {"out", "0"}, {{"r", 10000}});
    output(n, "out");
}

// 1 mA through the diode sets its slope; the signal comes in through 1 kΩ and 10 µF.
void diodeOnACurrentSource(Netlist& n) {
    generator(n);
    n.add(KindResistor, {"in", "a"}, {{"r", 1000}});
    n.add(KindCapacitor, {"a", "d"}, {{"c", 10e-6}});
    n.add(KindCurrentSource, {"0", "d"}, {{"i", 1e-3}});
    n.add(KindDiode, {"d", "0"});
    output(n, "d");
}

// The examples are read from their folder, and the teaching circuits are built, turned into
// circuit text and written to scratch, so the CLI reads both kinds as files.
std::vector<std::string> circuitsToCompare(const test::ScratchFolder& scratch) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(KESTROVALE_EXAMPLES))
        if (entry.path().extension() == ".kesv") files.push_back(entry.path().string());
    const struct {
        const char* name;
        void (*build)(Netlist&);
    } teaching[] = {{"rc_low_pass", rcLowPass},
                    {"rc_high_pass", rcHighPass},
                    {"rlc_band_pass", rlcBandPass},
                    {"wien_bridge_network", wienBridgeNetwork},
                    {"twin_t_notch", twinTNotch},
                    {"mosfet_stage", mosfetStage},
                    {"diode_on_a_current_source", diodeOnACurrentSource}};
    for (const auto& circuit : teaching) {
        Netlist n(1e-5);
        circuit.build(n);
        files.push_back(scratch.write(std::string(circuit.name) + ".kesv",
                                      circuitToText(n.sim.circuit.elements, n.sim.dt, false, {})));
    }
    return files;
}

// The test is skipped when ngspice is missing. Circuits whose export leaves parts out add zero, so
// requiring at least 25 compared outputs makes sure that most of the comparison really ran.
TEST_F(AcCommand, NgspiceAgreesAtEveryPointOfEveryCompleteCircuit) {
    if (!test::ngspiceInstalled()) GTEST_SKIP() << "ngspice is not installed; ./test.sh installs it";
    int compared = 0;
    for (const std::string& circuit : circuitsToCompare(scratch)) {
        SCOPED_TRACE(fs::path(circuit).stem().string());
        compared += compareWithNgspice(circuit, scratch);
    }
    EXPECT_GE(compared, 25);
}

} // namespace
} // namespace kestrovale
