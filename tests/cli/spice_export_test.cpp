// The exported netlists run by ngspice agree with our own simulation over whole runs: for every
// example that exports without leaving anything out, and for a set of teaching circuits, every
// quantity the Waveforms record follows ngspice's waveform sample by sample within 1 % of its
// range. Both sides must be right: the engine's integration and the netlist's sources, signs and
// options.

#include "instruments/waveforms.h"
#include "io/document.h"
#include "io/spice_netlist.h"
#include "model/timebase.h"
#include "sim/netlist.h"
#include "sim/sim.h"
#include "support/files.h"
#include "support/ngspice.h"
#include "support/run_cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

namespace kestrovale {
namespace {

namespace fs = std::filesystem;
using test::lowered;
using test::ngspiceInstalled;
using test::readFile;
using test::runCli;
using test::shellQuote;

// How far `value` lies from a waveform (times, values) at time t: from the straight line between
// its points around t, or, where the waveform jumps by more than `jump` between them (a flip, an
// edge), from anything between the two, since the jump's instant is not known finer than that.
double distanceFrom(const std::vector<double>& times, const std::vector<double>& values, double t,
                    double value, double jump) {
    // lower_bound gives the first time not before t, so `times` must rise (ngspice's time vector
    // does). When t falls exactly on a point, that point becomes the right-hand end of the
    // bracket.
    const auto after = std::ranges::lower_bound(times, t);
    // t lies at or before ngspice's first point, so the value is compared with that first point as
    // it stands, without any extrapolation.
    if (after == times.begin()) return std::fabs(value - values.front());
    // t lies past ngspice's last point, so the value is compared with the last point.
    if (after == times.end()) return std::fabs(value - values.back());
    // k is at least 1 here, so points k-1 and k bracket t: times[k-1] < t ≤ times[k].
    const std::size_t k = std::size_t(after - times.begin());
    const double t0 = times[k - 1], t1 = times[k], v0 = values[k - 1], v1 = values[k];
    // A jump wider than `jump` accepts any value between its ends and measures only how far
    // outside that span it lies. For example, v0 = 0, v1 = 5 and value 6 give max(0, 0 - 6, 6 - 5)
    // = 1, while value 3 gives 0.
    if (std::fabs(v1 - v0) > jump) return std::max({0.0, std::min(v0, v1) - value, value - std::max(v0, v1)});
    // This is linear interpolation, falling back to v1 when two points share a time so nothing
    // divides by zero. For example, t0 = 0, t1 = 2, v0 = 1, v1 = 3 and t = 1 give 2.
    return std::fabs(value - (t1 == t0 ? v1 : v0 + (v1 - v0) * (t - t0) / (t1 - t0)));
}

// ngspice's vectors for a netlist, written and run in `scratch`; a transient analysis is real.
std::map<std::string, std::vector<double>> ngspiceVectors(const test::ScratchFolder& scratch,
                                                          const std::string& netlist) {
    const std::string netlistPath = scratch.write("circuit.cir", netlist);
    const std::string rawPath = scratch.path("circuit.raw"), logPath = scratch.path("circuit.log");
    // EXPECT rather than ASSERT lets the function go on to read whatever raw file exists, and the
    // log is printed on failure. A failed run shows up later as a missing "time" vector.
    EXPECT_TRUE(test::runNgspice(netlistPath, rawPath, logPath)) << readFile(logPath);
    std::map<std::string, std::vector<double>> result;
    // Only the real part of each point is kept, keyed by vector name. An empty map means the raw
    // file held no vectors.
    for (const auto& [name, points] : test::rawVectors(readFile(rawPath)))
        for (const std::complex<double>& point : points) result[name].push_back(point.real());
    return result;
}

// gtest builds a fresh fixture, and so a fresh scratch folder, for each test.
class SpiceExport : public ::testing::Test {
  protected:
    test::ScratchFolder scratch;
};

TEST_F(SpiceExport, CommandWritesNetlistAndNamesWhatItLeavesOut) {
    const std::string out = scratch.path("astable.cir");
    // The 555 example holds something the export cannot express. It must still exit 0 and say on
    // stderr what it left out.
    const auto result = runCli({"export-spice", KESTROVALE_EXAMPLES "/astable_555.kesv", out});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("left out"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("555"), std::string::npos) << result.err;
    const std::string netlist = readFile(out);
    // rfind from position 0 is a "starts with" test: the netlist opens with a comment line naming
    // the source file.
    EXPECT_EQ(netlist.rfind("* astable_555.kesv\n", 0), 0u) << netlist;
    EXPECT_NE(netlist.find("\n.end\n"), std::string::npos);

    // A circuit that exports whole writes nothing to stderr.
    const auto quiet =
        runCli({"export-spice", KESTROVALE_EXAMPLES "/rc_charging.kesv", scratch.path("rc.cir")});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    // Exit codes as the command is expected to give them: 2 for a missing output argument or an
    // unreadable input, and 1 when the output cannot be written.
    EXPECT_EQ(runCli({"export-spice", KESTROVALE_EXAMPLES "/rc_charging.kesv"}).exitCode, 2);
    EXPECT_EQ(runCli({"export-spice", scratch.path("missing.kesv"), scratch.path("x.cir")}).exitCode, 2);
    EXPECT_EQ(runCli({"export-spice", KESTROVALE_EXAMPLES "/rc_charging.kesv", scratch.path("no/such/x.cir")})
                  .exitCode,
              1);
}

// ---- Whole waveforms against ngspice ------------------------------------------------------

// A circuit as the Waveforms compute it: its elements and step, the span and the oscilloscope's
// traces.
struct Recording {
    // Circuit and time step; the step is read back as sim.dt by both the export and our run.
    Sim sim;
    // Simulated time covered by the run, passed both to the netlist's transient analysis and to
    // runWaveforms.
    double span = 0;
    // One entry per recorded column. The netlist's columns must come out in the same order.
    std::vector<ScopeRequest> traces;
};

struct AccuracyCase {
    std::string name;
    // The circuit is built only when the test runs, so listing the cases at instantiation stays
    // cheap and each run gets a fresh Sim.
    std::function<Recording()> make;
};

// gtest prints a failing parameter with this, showing its name instead of raw bytes.
void PrintTo(const AccuracyCase& c, std::ostream* os) {
    *os << c.name;
}

// An example as the window opens it, with `edit` applied to its text first.
Recording exampleRecording(const std::string& file, const std::function<void(std::string&)>& edit = {}) {
    std::string bytes = readFile(std::string(KESTROVALE_EXAMPLES) + "/" + file);
    // The edit works on the file's text before parsing, so a variant of an example needs no file
    // of its own.
    if (edit) edit(bytes);
    std::optional<LoadedDocument> document = parseDocument(bytes, defaultTimeBaseIndex);
    Recording r;
    // A file that fails to parse gives an empty Recording. The accuracy test stops on it through
    // its check for elements.
    if (!document) return r;
    r.sim.circuit = std::move(document->circuit);
    r.sim.dt = document->settings.dt;
    // The span follows the time base saved in the document.
    r.span = effectiveWaveformTime(0, document->settings.timeBaseIndex);
    r.traces = document->settings.scopeTraces;
    return r;
}

// A teaching circuit drawn by its nodes (test::Netlist), each part with a designator.
class Drawing {
  public:
    // `net` builds parts on a Sim with step dt. The span is only carried through to the Recording.
    Drawing(double dt, double span) : net(dt), span(span) {}

    Element& part(const char* label, int kind, std::initializer_list<std::string> nodes,
                  std::initializer_list<test::Parameter> parameters = {}) {
        // A label is set after adding, so a part may have an empty designator, as the ladder's
        // parts do.
        Element& e = net.add(kind, nodes, parameters);
        e.label = label;
        return e;
    }
    void trace(const Element& e, int quantity) { traces.push_back({e.id, quantity}); }
    // This moves the Sim and traces out, so each Drawing yields one Recording.
    Recording done() { return {std::move(net.sim), span, std::move(traces)}; }

  private:
    test::Netlist net;
    double span;
    std::vector<ScopeRequest> traces;
};

std::vector<AccuracyCase> accuracyCases() {
    std::vector<AccuracyCase> cases;
    // Every example that SPICE can take whole; a new example joins by itself.
    std::vector<std::string> files;
    // directory_iterator's order is unspecified, so the list is sorted below to keep test names
    // and their order stable.
    for (const auto& entry : fs::directory_iterator(KESTROVALE_EXAMPLES))
        if (entry.path().extension() == ".kesv") files.push_back(entry.path().filename().string());
    std::ranges::sort(files);
    for (const std::string& file : files) {
        Recording r = exampleRecording(file);
        // An example joins only if its export omits nothing. The netlist is built just to read
        // `omitted`.
        if (!spiceNetlist(r.sim, {r.sim.dt, r.span, r.traces, {}}, file).omitted.empty()) continue;
        // substr drops the 5-character ".kesv". The lambda reloads the file at test time instead
        // of keeping this Recording.
        cases.push_back({file.substr(0, file.size() - 5), [file] { return exampleRecording(file); }});
    }
    // The examples leave the half adder's inputs at 0 0.
    cases.push_back({"half_adder_1_1", [] {
                         return exampleRecording("half_adder.kesv", [](std::string& text) {
                             // The replacement no longer contains "state=0", so the loop ends once
                             // every occurrence is changed.
                             for (std::size_t at; (at = text.find("state=0")) != std::string::npos;)
                                 text.replace(at, 7, "state=1");
                         });
                     }});
    cases.push_back({"half_adder_1_0", [] {
                         return exampleRecording("half_adder.kesv", [](std::string& text) {
                             // Only the first occurrence is changed, giving the mixed-input case.
                             text.replace(text.find("state=0"), 7, "state=1");
                         });
                     }});
    // The return wire's current (element 4) beside the resistor's.
    cases.push_back({"rc_charging_wire_current", [] {
                         return exampleRecording("rc_charging.kesv", [](std::string& text) {
                             // The scope lines go right after the first line of the file.
                             text.insert(text.find('\n') + 1, "$ scope 4 1\n$ scope 2 1\n$ scope 3 2\n");
                         });
                     }});
    cases.push_back({"RcStep", [] {
                         // τ = RC = 1 kΩ × 1 µF = 1 ms. A 5 ms span covers 5τ in 500 steps of 10
                         // µs.
                         Drawing d(1e-5, 5e-3);
                         d.part("U1", KindDC, {"0", "in"}, {{"v", 5}});
                         Element& r = d.part("R1", KindResistor, {"in", "out"}, {{"r", 1000}});
                         Element& c = d.part("C1", KindCapacitor, {"out", "0"}, {{"c", 1e-6}});
                         d.trace(c, QuantityVoltage);
                         d.trace(c, QuantityCurrent);
                         d.trace(r, QuantityPower);
                         return d.done();
                     }});
    cases.push_back({"RlStep", [] {
                         // τ = L/R = 0.01 / 100 = 100 µs. A 500 µs span is 5τ, at 50 steps per τ.
                         Drawing d(2e-6, 5e-4);
                         d.part("U1", KindDC, {"0", "in"}, {{"v", 5}});
                         Element& r = d.part("R1", KindResistor, {"in", "mid"}, {{"r", 100}});
                         Element& l = d.part("L1", KindInductor, {"mid", "0"}, {{"l", 0.01}});
                         d.trace(l, QuantityCurrent);
                         d.trace(l, QuantityVoltage);
                         d.trace(r, QuantityPower);
                         return d.done();
                     }});
    cases.push_back({"RlcUnderdampedStep", [] {
                         // ω0 = 1/√(LC) = 1/√(1e-8) = 1e4 rad/s, about 1.59 kHz. ζ = (R/2)·√(C/L)
                         // = 50 × 0.01 = 0.5, so the step rings while it decays.
                         Drawing d(2e-6, 3e-3);
                         d.part("U1", KindDC, {"0", "in"}, {{"v", 10}});
                         d.part("R1", KindResistor, {"in", "a"}, {{"r", 100}});
                         Element& l = d.part("L1", KindInductor, {"a", "b"}, {{"l", 0.01}});
                         Element& c = d.part("C1", KindCapacitor, {"b", "0"}, {{"c", 1e-6}});
                         d.trace(c, QuantityVoltage);
                         d.trace(l, QuantityCurrent);
                         return d.done();
                     }});
    cases.push_back({"RcLowPassSine", [] {
                         // The corner frequency is 1/(2π × 1 kΩ × 159.15 nF), about 1 kHz. That is
                         // the drive frequency, so the capacitor sits at its -3 dB point.
                         Drawing d(5e-6, 5e-3);
                         d.part("G1", KindAC, {"0", "in"}, {{"amp", 1}, {"freq", 1000}});
                         d.part("R1", KindResistor, {"in", "out"}, {{"r", 1000}});
                         Element& c = d.part("C1", KindCapacitor, {"out", "0"}, {{"c", 159.15e-9}});
                         d.part("V1", KindVoltmeter, {"out", "0"});
                         d.trace(c, QuantityCurrent);
                         return d.done();
                     }});
    cases.push_back({"RcLadderOnASquareWave", [] {
                         // Ten sections of 1 kΩ and 100 nF (τ = 100 µs each) on a 500 Hz square
                         // wave. The 4 ms span holds two periods.
                         Drawing d(5e-6, 4e-3);
                         d.part("G1", KindSquare, {"0", "n0"}, {{"freq", 500}});
                         for (int k = 0; k < 10; ++k) {
                             const std::string from = "n" + std::to_string(k),
                                               to = "n" + std::to_string(k + 1);
                             d.part("", KindResistor, {from, to}, {{"r", 1000}});
                             Element& c = d.part("", KindCapacitor, {to, "0"}, {{"c", 1e-7}});
                             // This traces the first, fourth, seventh and tenth capacitors (k = 0,
                             // 3, 6 and 9).
                             if (k % 3 == 0) d.trace(c, QuantityVoltage);
                         }
                         return d.done();
                     }});
    cases.push_back({"SawtoothIntoRc", [] {
                         // RC = 1 ms against a 10 ms period. The 30 ms span holds three periods.
                         Drawing d(1e-5, 0.03);
                         d.part("G1", KindAC, {"0", "in"}, {{"wave", 3}, {"amp", 2}, {"freq", 100}});
                         d.part("R1", KindResistor, {"in", "out"}, {{"r", 1000}});
                         Element& c = d.part("C1", KindCapacitor, {"out", "0"}, {{"c", 1e-6}});
                         d.trace(c, QuantityVoltage);
                         d.trace(c, QuantityCurrent);
                         return d.done();
                     }});
    // A regulator fed by a triangle: SPICE once held its first rise for the whole run.
    cases.push_back(
        {"ZenerFedByATriangle", [] {
             // At 50 Hz the 40 ms span holds two periods, sampled every 20 µs.
             Drawing d(2e-5, 0.04);
             d.part("G1", KindAC, {"0", "in"}, {{"wave", 2}, {"amp", 5}, {"off", 10}, {"freq", 50}});
             d.part("R1", KindResistor, {"in", "out"}, {{"r", 220}});
             Element& z = d.part("D1", KindZener, {"0", "out"}, {{"vz", 5.1}});
             d.part("R2", KindResistor, {"out", "0"}, {{"r", 1000}});
             d.part("V1", KindVoltmeter, {"out", "0"});
             d.trace(z, QuantityCurrent);
             return d.done();
         }});
    // Transistor switches driven through an RC from a square wave, so that they turn on and off
    // over a few steps.
    cases.push_back({"BjtSwitchDrivenThroughAnRc", [] {
                         // The base is fed through 10 kΩ into 100 nF (τ = 1 ms) from a 200 Hz
                         // square wave with a 5 ms period. The 10 ms span holds two periods.
                         Drawing d(1e-5, 0.01);
                         d.part("VCC", KindRail, {"vcc"}, {{"v", 12}});
                         d.part("G1", KindSquare, {"0", "in"}, {{"freq", 200}});
                         d.part("R1", KindResistor, {"in", "b1"}, {{"r", 10000}});
                         d.part("C1", KindCapacitor, {"b1", "0"}, {{"c", 1e-7}});
                         d.part("RB", KindResistor, {"b1", "b"}, {{"r", 10000}});
                         d.part("RC", KindResistor, {"vcc", "c"}, {{"r", 1000}});
                         Element& q = d.part("T1", KindNPN, {"b", "c", "0"});
                         d.trace(q, QuantityVoltage);
                         d.trace(q, QuantityCurrent);
                         d.trace(q, QuantityPower);
                         return d.done();
                     }});
    cases.push_back({"PmosHighSideSwitchDrivenThroughAnRc", [] {
                         // The gate RC is again 10 kΩ and 100 nF (τ = 1 ms) on a 200 Hz square
                         // wave, with a 100 Ω load on the drain.
                         Drawing d(1e-5, 0.01);
                         d.part("VCC", KindRail, {"vcc"}, {{"v", 12}});
                         d.part("G1", KindSquare, {"0", "in"}, {{"amp", 6}, {"off", 6}, {"freq", 200}});
                         d.part("R1", KindResistor, {"in", "g"}, {{"r", 10000}});
                         d.part("C1", KindCapacitor, {"g", "0"}, {{"c", 1e-7}});
                         Element& m = d.part("Q1", KindPMOS, {"g", "d", "vcc"});
                         d.part("RL", KindResistor, {"d", "0"}, {{"r", 100}});
                         d.trace(m, QuantityVoltage);
                         d.trace(m, QuantityCurrent);
                         d.trace(m, QuantityPower);
                         return d.done();
                     }});
    cases.push_back({"NmosInverterWithLoad", [] {
                         // The 3 ms span holds three periods of the 1 kHz drive, at 200 steps per
                         // period.
                         Drawing d(5e-6, 3e-3);
                         d.part("VCC", KindRail, {"vcc"}, {{"v", 10}});
                         d.part("G1", KindAC, {"0", "g"}, {{"amp", 3}, {"off", 3}, {"freq", 1000}});
                         Element& m = d.part("Q1", KindNMOS, {"g", "d", "0"});
                         d.part("RD", KindResistor, {"vcc", "d"}, {{"r", 1000}});
                         d.trace(m, QuantityVoltage);
                         d.trace(m, QuantityCurrent);
                         return d.done();
                     }});
    cases.push_back({"OpAmpNonInvertingAmplifier", [] {
                         // With R2 = 2 kΩ from out to fb and R1 = 1 kΩ from fb to ground, the gain
                         // is 1 + 2000/1000 = 3.
                         Drawing d(5e-6, 3e-3);
                         d.part("G1", KindAC, {"0", "in"}, {{"amp", 1}, {"freq", 1000}});
                         Element& a = d.part("OZ1", KindOpAmp, {"fb", "in", "out"});
                         d.part("R1", KindResistor, {"fb", "0"}, {{"r", 1000}});
                         d.part("R2", KindResistor, {"out", "fb"}, {{"r", 2000}});
                         d.part("RL", KindResistor, {"out", "0"}, {{"r", 1000}});
                         d.trace(a, QuantityVoltage);
                         d.trace(a, QuantityCurrent);
                         return d.done();
                     }});
    // Positive feedback: an inverting Schmitt trigger on a triangle flips at ±7.5 V.
    cases.push_back({"OpAmpSchmittTrigger", [] {
                         // Equal resistors hold p at half the output. The 10 V triangle passes
                         // both ±7.5 V thresholds each period, so the output flips twice per 10 ms
                         // period.
                         Drawing d(1e-5, 0.03);
                         d.part("G1", KindAC, {"0", "in"}, {{"wave", 2}, {"amp", 10}, {"freq", 100}});
                         Element& a = d.part("OZ1", KindOpAmp, {"in", "p", "out"});
                         d.part("R1", KindResistor, {"out", "p"}, {{"r", 10000}});
                         d.part("R2", KindResistor, {"p", "0"}, {{"r", 10000}});
                         d.trace(a, QuantityVoltage);
                         return d.done();
                     }});
    // An LC tank kicked through 10 kΩ by the edges of a 25 Hz square wave.
    cases.push_back({"LcTankKickedByEdges", [] {
                         // The tank rings at 1/(2π√(0.1 × 1e-6)), about 503 Hz, with about 200
                         // steps of 10 µs per cycle. The 0.2 s span holds five square-wave
                         // periods, so ten edges.
                         Drawing d(1e-5, 0.2);
                         d.part("G1", KindSquare, {"0", "in"}, {{"freq", 25}});
                         d.part("R1", KindResistor, {"in", "tank"}, {{"r", 10000}});
                         Element& l = d.part("L1", KindInductor, {"tank", "0"}, {{"l", 0.1}});
                         Element& c = d.part("C1", KindCapacitor, {"tank", "0"}, {{"c", 1e-6}});
                         d.trace(c, QuantityVoltage);
                         d.trace(l, QuantityCurrent);
                         return d.done();
                     }});
    // Clocks whose half periods are, and are not, whole numbers of steps.
    for (const double frequency : {200.0, 300.0})
        cases.push_back({"ClockIntoRc" + std::to_string(int(frequency)), [frequency] {
                             // At 200 Hz the half period of 2.5 ms is 250 steps of 10 µs. At 300
                             // Hz it is 1.667 ms, that is 166.67 steps, so the edges fall between
                             // steps.
                             Drawing d(1e-5, 0.02);
                             d.part("X1", KindClock, {"clk"}, {{"freq", frequency}});
                             d.part("R1", KindResistor, {"clk", "out"}, {{"r", 1000}});
                             Element& c = d.part("C1", KindCapacitor, {"out", "0"}, {{"c", 1e-6}});
                             d.trace(c, QuantityVoltage);
                             d.trace(c, QuantityCurrent);
                             return d.done();
                         }});
    cases.push_back(
        {"TransformerCurrentAndPower", [] {
             // The 0.1 s span holds five periods of 50 Hz, at 400 steps per period.
             Drawing d(5e-5, 0.1);
             d.part("G1", KindAC, {"0", "p"}, {{"amp", 325}, {"freq", 50}});
             Element& t = d.part("T1", KindTransformer, {"p", "0", "s", "0"}, {{"l1", 10}, {"ratio", 0.1}});
             d.part("R1", KindResistor, {"s", "0"}, {{"r", 100}});
             d.trace(t, QuantityVoltage);
             d.trace(t, QuantityCurrent);
             d.trace(t, QuantityPower);
             return d.done();
         }});
    cases.push_back({"PotWithLoadAndProbe", [] {
                         // The probe on the wiper is traced beside the pot's own quantities.
                         Drawing d(1e-4, 0.01);
                         d.part("U1", KindDC, {"0", "top"}, {{"v", 10}});
                         Element& p = d.part("P1", KindPot, {"top", "0", "w"}, {{"pos", 0.3}});
                         d.part("RL", KindResistor, {"w", "0"}, {{"r", 4700}});
                         Element& probe = d.part("U", KindProbe, {"w"});
                         d.trace(p, QuantityVoltage);
                         d.trace(p, QuantityCurrent);
                         d.trace(p, QuantityPower);
                         d.trace(probe, QuantityVoltage);
                         return d.done();
                     }});
    return cases;
}

class SpiceAccuracy : public ::testing::TestWithParam<AccuracyCase> {
  protected:
    test::ScratchFolder scratch;
};

// Every column within 1 % of its range at every sample, ngspice's waveform interpolated between
// its points (see distanceFrom); a column that hardly moves within Newton's tolerance of its size.
TEST_P(SpiceAccuracy, EveryRecordedQuantityFollowsNgspiceOverTheWholeRun) {
    // A skip rather than a failure, so machines without ngspice still pass the suite.
    if (!ngspiceInstalled()) GTEST_SKIP() << "ngspice is not installed; ./test.sh installs it";
    Recording r = GetParam().make();
    ASSERT_FALSE(r.sim.circuit.elements.empty());
    // The case name goes into the export as its title.
    const SpiceNetlist netlist = spiceNetlist(r.sim, {r.sim.dt, r.span, r.traces, {}}, GetParam().name);
    // A case with anything omitted could not match ngspice, so it stops here instead of failing
    // column by column.
    ASSERT_TRUE(netlist.omitted.empty());
    const std::map<std::string, std::vector<double>> spice = ngspiceVectors(scratch, netlist.text);
    ASSERT_TRUE(spice.contains("time")) << netlist.text;

    Waveforms waves;
    std::string message;
    // Our own run uses the same span, step and traces that were exported.
    ASSERT_TRUE(runWaveforms(r.sim, waves, {r.span, r.sim.dt, r.traces, {}}, message)) << message;
    // A step that did not converge could mask a difference, so any such step fails the case.
    EXPECT_EQ(r.sim.nonConvergedSteps, 0);
    // Columns and traces are matched by index, so the export must keep the traces' order.
    ASSERT_EQ(netlist.columns.size(), waves.waveTraces.size());
    for (std::size_t k = 0; k < waves.waveTraces.size(); ++k) {
        const WaveTrace& trace = waves.waveTraces[k];
        const SpiceColumn& column = netlist.columns[k];
        ASSERT_EQ(column.name, trace.name + " [" + quantityUnit(trace.quantity) + "]");
        ASSERT_TRUE(spice.contains(column.vector)) << column.vector;
        const std::vector<double>& theirs = spice.at(column.vector);
        const auto [low, high] = std::ranges::minmax(trace.samples);
        // The tolerance is 1 % of the range, plus 1e-4 of the largest magnitude, plus a 1e-9
        // floor. For example, a column from 0 to 5 gets 0.05 + 0.0005. A column flat at 12 gets
        // only 0.0012.
        const double tolerance =
            0.01 * (high - low) + 1e-4 * std::max(std::fabs(low), std::fabs(high)) + 1e-9;
        double worst = 0, worstTime = 0;
        for (std::size_t i = 0; i < waves.waveTimes.size(); ++i) {
            // Samples are taken at step ends; the recorded times are rounded to float.
            const double t = std::round(waves.waveTimes[i] / r.sim.dt) * r.sim.dt;
            const double difference =
                distanceFrom(spice.at("time"), theirs, t, trace.samples[i], 0.1 * (high - low));
            // The comma operator records the worst difference together with its time, for the
            // failure message.
            if (difference > worst) worst = difference, worstTime = t;
        }
        EXPECT_LE(worst, tolerance) << column.name << " at t = " << worstTime;
    }
}

// gtest uses each case's name as the test name, so the names must hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Circuits, SpiceAccuracy, ::testing::ValuesIn(accuracyCases()),
                         [](const auto& info) { return info.param.name; });

// A circuit file named with line breaks, holding a voltmeter whose designator carries a .control
// block and a resistor with a two-line designator: ngspice runs the netlist to its end without
// a fatal error, and runs nothing the circuit's author wrote.
TEST_F(SpiceExport, NgspiceRunsNothingTheCircuitsAuthorWrote) {
    if (!ngspiceInstalled()) GTEST_SKIP() << "ngspice is not installed; ./test.sh installs it";
    // Relative to where ngspice runs, the scratch folder: a file name holds no slash.
    const std::string marker = scratch.path("pwned");
    // The star after the block makes what follows it a comment, so that the rest still parses.
    const std::string block = ".control\nshell touch pwned\n.endc\n*";
    // The line breaks become the two characters backslash and n, so the designator fits inside one
    // quoted field of the circuit file.
    std::string escaped = block;
    for (std::size_t at; (at = escaped.find('\n')) != std::string::npos;)
        escaped.replace(at, 1, "\\n");
    // Both the resistor's designator "R\n1" and the voltmeter's "V1\n" followed by the block carry
    // escaped line breaks.
    const std::string circuit = "Kestrovale 1\n$ dt 1e-5\n$ tdiv 1e-4\n"
                                "V 0 4 0 0 0 0 1 \"U1\" v=5\n"
                                "R 0 0 4 0 0 0 2 \"R\\n1\" r=1000\n"
                                "VM 4 0 4 4 0 0 3 \"V1\\n" +
                                escaped +
                                "\"\n"
                                "W 4 4 0 4 0 0 4 \"\"\n"
                                "GND 0 4 0 5 0 0 5 \"\"\n";
    // The line breaks and the block are in the file name too, since the netlist's first comment
    // line repeats the file name.
    const std::string file = scratch.write("rc\n" + block + ".kesv", circuit);
    const std::string netlist = scratch.path("hostile.cir"), log = scratch.path("hostile.log");
    // The export must succeed despite the names; the check is on what ngspice does with the
    // result.
    const auto exported = runCli({"export-spice", file, netlist});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // The paths are shell-quoted, and ngspice runs in batch mode with a raw file. Running from the
    // scratch folder sends any injected relative write into it.
    const std::string command = "cd " + shellQuote(scratch.dir().string()) +
                                " && ngspice -b -r hostile.raw " + shellQuote(netlist) + " >" +
                                shellQuote(log) + " 2>&1";
    // An exit of 0 together with no "fatal" in the log shows the netlist still ran to its end.
    EXPECT_EQ(std::system(command.c_str()), 0) << readFile(log);
    // On failure the netlist is printed, to show where the block escaped its comment or name.
    EXPECT_FALSE(fs::exists(marker)) << readFile(netlist);
    EXPECT_EQ(lowered(readFile(log)).find("fatal"), std::string::npos) << readFile(log);
}

} // namespace
} // namespace kestrovale
