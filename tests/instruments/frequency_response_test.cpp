// The frequency response against hand analysis, its messages, and every example.

#include "instruments/frequency_response.h"

#include "io/circuit_text.h"
#include "model/translation.h"
#include "sim/example_fixture.h"
#include "sim/netlist.h"
#include "sim/sim_fixture.h"
#include "support/ladder_circuit.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace kestrovale {
namespace {

using test::Netlist;
constexpr double pi = std::numbers::pi;

double dB(double ratio) {
    return 20 * std::log10(ratio);
}

// The response of `sim` over `sweep`, which must compute.
FrequencyResponse respond(Sim& sim, const ResponseSweep& sweep = {}) {
    FrequencyResponse response;
    std::string message;
    EXPECT_TRUE(runFrequencyResponse(sim, response, {sweep, {}, {}}, message)) << message;
    return response;
}

// The gain and phase of the first output at exactly f.
struct Point {
    double gain, phase;
};

Point respondAt(Sim& sim, double f) {
    const FrequencyResponse response = respond(sim, {f, f * 1.0001, 1, 0});
    EXPECT_EQ(response.frequencies.size(), 1u);
    return {response.traces.at(0).gain.at(0), response.traces.at(0).phase.at(0)};
}

// A generator from ground to "in".
void generator(Netlist& n) {
    n.add(KindAC, {"0", "in"}, {{"amp", 1}});
}

// R = 1 kΩ, C = 1 µF: the corner lies at 1 / (2π·1 ms) ≈ 159.15 Hz.
constexpr double rcCorner = 1 / (2 * pi * 1e-3);

void lowPass(Netlist& n) {
    generator(n);
    n.add(KindResistor, {"in", "out"}, {{"r", 1000}});
    n.add(KindCapacitor, {"out", "0"}, {{"c", 1e-6}});
    n.add(KindVoltmeter, {"out", "0"});
}

void highPass(Netlist& n) {
    generator(n);
    n.add(KindCapacitor, {"in", "out"}, {{"c", 1e-6}});
    n.add(KindResistor, {"out", "0"}, {{"r", 1000}});
    n.add(KindVoltmeter, {"out", "0"});
}

// R = 10 Ω, L = 10 mH, C = 1 µF: f0 = 1/(2π√LC) ≈ 1591.5 Hz, Q = (1/R)√(L/C) = 10. The ammeter
// reads the admittance, 1/R at resonance.
constexpr double rlcResonance = 1 / (2 * pi * 1e-4);

void seriesRlc(Netlist& n) {
    generator(n);
    n.add(KindAmmeter, {"in", "a"});
    n.add(KindResistor, {"a", "b"}, {{"r", 10}});
    n.add(KindInductor, {"b", "c"}, {{"l", 0.01}});
    n.add(KindCapacitor, {"c", "0"}, {{"c", 1e-6}});
}

void invertingAmplifier(Netlist& n) {
    generator(n);
    n.add(KindResistor, {"in", "minus"}, {{"r", 1000}});
    n.add(KindResistor, {"minus", "out"}, {{"r", 10000}});
    n.add(KindOpAmp, {"minus", "0", "out"});
    n.add(KindVoltmeter, {"out", "0"});
}

// 230 V to 23 V at almost ideal coupling, the secondary open.
void transformer(Netlist& n) {
    generator(n);
    n.add(KindTransformer, {"in", "0", "s", "0"}, {{"l1", 10}, {"ratio", 0.1}, {"k", 0.99999}});
    n.add(KindVoltmeter, {"s", "0"});
}

struct PointCase {
    const char* name;
    void (*build)(Netlist&);
    double frequency;
    double gain;  // dB
    double phase; // degrees, modulo 360; NaN: not checked
};

class HandAnalysis : public ::testing::TestWithParam<PointCase> {};

TEST_P(HandAnalysis, GainAndPhaseAtAFrequency) {
    const PointCase& c = GetParam();
    Netlist n(1e-5);
    c.build(n);
    const Point p = respondAt(n.sim, c.frequency);
    EXPECT_NEAR(p.gain, c.gain, 0.005);
    if (!std::isnan(c.phase)) {
        EXPECT_NEAR(std::remainder(p.phase - c.phase, 360.0), 0, 0.05);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Circuits, HandAnalysis,
    ::testing::Values(
        PointCase{"LowPassAtItsCorner", lowPass, rcCorner, dB(std::sqrt(0.5)), -45},
        // 20 dB per decade beyond the corner: 1/√(1 + 100) a decade up, 1/√(1 + 10⁴) two up.
        PointCase{"LowPassADecadeUp", lowPass, 10 * rcCorner, dB(1 / std::sqrt(101.0)),
                  -std::atan(10.0) * 180 / pi},
        PointCase{"LowPassTwoDecadesUp", lowPass, 100 * rcCorner, dB(1 / std::sqrt(10001.0)), NAN},
        PointCase{"HighPassAtItsCorner", highPass, rcCorner, dB(std::sqrt(0.5)), 45},
        PointCase{"HighPassADecadeDown", highPass, rcCorner / 10, dB(0.1 / std::sqrt(1.01)), NAN},
        PointCase{"SeriesRlcAtResonance", seriesRlc, rlcResonance, dB(0.1), 0},
        PointCase{"InvertingAmplifierAtLowFrequency", invertingAmplifier, 10, dB(10), 180},
        PointCase{"InvertingAmplifierAtHighFrequency", invertingAmplifier, 1e5, dB(10), 180},
        PointCase{"TransformerTurnsRatio", transformer, 50, dB(0.1 * 0.99999), 0},
        PointCase{"TransformerTurnsRatioHigh", transformer, 1e4, dB(0.1 * 0.99999), 0}),
    [](const ::testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

TEST(ResponseMarkers, LowPassHasItsCornerAsUpperCutoff) {
    Netlist n(1e-5);
    lowPass(n);
    const ResponseMarkers m = respond(n.sim).traces.at(0).markers;
    EXPECT_EQ(m.peakFrequency, 1);
    EXPECT_NEAR(m.upperCutoff, rcCorner, 1e-4 * rcCorner);
    EXPECT_EQ(m.lowerCutoff, 0);
    EXPECT_FALSE(m.hasBand());
}

TEST(ResponseMarkers, HighPassHasItsCornerAsLowerCutoff) {
    Netlist n(1e-5);
    highPass(n);
    const FrequencyResponse response = respond(n.sim);
    const ResponseMarkers m = response.traces.at(0).markers;
    EXPECT_EQ(m.peakFrequency, 1e6);
    EXPECT_NEAR(m.lowerCutoff, rcCorner, 1e-4 * rcCorner);
    EXPECT_EQ(m.upperCutoff, 0);
}

// Between sweep points the markers are found by solving, so f0, the bandwidth and Q are exact
// where 50 points per decade lie 4.7 % apart.
TEST(ResponseMarkers, SeriesRlcPeaksAtResonanceWithItsQuality) {
    Netlist n(1e-5);
    seriesRlc(n);
    const ResponseMarkers m = respond(n.sim).traces.at(0).markers;
    EXPECT_NEAR(m.peakFrequency, rlcResonance, 1e-5 * rlcResonance);
    EXPECT_NEAR(m.peakGain, dB(0.1), 1e-6);
    ASSERT_TRUE(m.hasBand());
    EXPECT_NEAR(m.bandwidth(), rlcResonance / 10, 1e-4 * rlcResonance / 10);
    EXPECT_NEAR(m.quality(), 10, 1e-3);
    EXPECT_NEAR(std::sqrt(m.lowerCutoff * m.upperCutoff), rlcResonance, 1e-5 * rlcResonance);
}

TEST(ResponseMarkers, AFlatResponseHasNone) {
    Netlist n(1e-5);
    invertingAmplifier(n);
    const ResponseMarkers m = respond(n.sim).traces.at(0).markers;
    EXPECT_FALSE(m.hasPeak());
    EXPECT_EQ(markerSummary(m), "");
}

TEST(ResponseSweepPoints, FiftyPerDecadeFromOneHertzToOneMegahertz) {
    const std::vector<double> f = sweepFrequencies({});
    ASSERT_EQ(f.size(), 301u);
    EXPECT_EQ(f.front(), 1);
    EXPECT_NEAR(f.back(), 1e6, 1e-6);
    EXPECT_NEAR(f[50], 10, 1e-12);
}

// The phase runs on through ±180° instead of jumping back.
TEST(ResponsePhase, IsUnwrappedAlongTheSweep) {
    Netlist n(1e-5);
    generator(n);
    n.add(KindResistor, {"in", "a"}, {{"r", 1000}});
    n.add(KindCapacitor, {"a", "0"}, {{"c", 1e-6}});
    n.add(KindResistor, {"a", "b"}, {{"r", 1000}});
    n.add(KindCapacitor, {"b", "0"}, {{"c", 1e-6}});
    n.add(KindResistor, {"b", "c"}, {{"r", 1000}});
    n.add(KindCapacitor, {"c", "0"}, {{"c", 1e-6}});
    n.add(KindOpAmp, {"c", "0", "out"}); // inverting, open loop: a further 180°
    n.add(KindVoltmeter, {"out", "0"});
    const std::vector<double> phase = respond(n.sim).traces.at(0).phase;
    for (std::size_t i = 1; i < phase.size(); ++i)
        EXPECT_LT(std::fabs(phase[i] - phase[i - 1]), 90) << i;
    // The ladder's denominator is 1 + 6sRC + 5(sRC)² + (sRC)³: a lag of 6ωRC at 1 Hz, and of
    // 270° less 5/(ωRC) at 1 MHz, behind the amplifier's 180°.
    const double degrees = 180 / pi, rc = 1e-3;
    EXPECT_NEAR(std::remainder(phase.front() - (180 - 6 * 2 * pi * rc * degrees), 360.0), 0, 0.01);
    EXPECT_NEAR(phase.back() - phase.front(),
                -270 + 5 / (2 * pi * 1e6 * rc) * degrees + 6 * 2 * pi * rc * degrees, 0.01);
}

// The operating point sets the small signal of a non-linear part: a diode fed 1 mA by a current
// source is r = n·Vt / I ≈ 25.9 Ω for the input current, in parallel with 1 µF.
TEST(ResponseOperatingPoint, BiasesTheDiode) {
    Netlist n(1e-5);
    n.add(KindCurrentSource, {"0", "a"}, {{"i", 1e-3}});
    n.add(KindDiode, {"a", "0"});
    n.add(KindVoltmeter, {"a", "0"});
    const double r = 0.025865 / 1e-3;
    EXPECT_NEAR(respondAt(n.sim, 1).gain, dB(r), 0.01);
    n.add(KindCapacitor, {"a", "0"}, {{"c", 1e-6}});
    n.sim.needsRebuild = true;
    const double corner = 1 / (2 * pi * r * 1e-6);
    EXPECT_NEAR(respondAt(n.sim, corner).gain, dB(r * std::sqrt(0.5)), 0.01);
}

// The analysis leaves the live simulation as it was: its time, solution and elements' states.
TEST(ResponseOperatingPoint, LeavesTheSimulationAsItWas) {
    Netlist n(1e-5);
    n.add(KindDC, {"0", "in"}, {{"v", 5}});
    n.add(KindResistor, {"in", "out"}, {{"r", 1000}});
    n.add(KindCapacitor, {"out", "0"}, {{"c", 1e-6}});
    n.add(KindVoltmeter, {"out", "0"});
    ASSERT_TRUE(test::runFor(n.sim, 5e-4));
    const double time = n.sim.time, before = n.voltage("out");
    respond(n.sim);
    EXPECT_EQ(n.sim.time, time);
    EXPECT_EQ(n.voltage("out"), before);
    ASSERT_TRUE(n.sim.step());
    EXPECT_GT(n.voltage("out"), before); // charging on, not jumped to the operating point's 5 V
    EXPECT_LT(n.voltage("out"), 5 * (1 - std::exp(-0.6)));
}

// A circuit of more unknowns than the dense solver takes goes through the sparse one, from its
// operating point to every frequency; both give one answer.
TEST(ResponseSolvers, SparseAndDenseAgree) {
    std::string text = test::ladderCircuit(300, 20);
    text += "VM 3 0 3 2 0 0 500 \"V1\"\nPROBE 30 5 30 3 0 0 501 \"P\"\n";
    Sim sparse = test::simFromText(text);
    Sim dense = test::simFromText(text);
    dense.denseLimit = 1000;
    const FrequencyResponse a = respond(sparse), b = respond(dense);
    ASSERT_TRUE(sparse.sparse);
    ASSERT_FALSE(dense.sparse);
    ASSERT_EQ(a.traces.size(), 2u);
    for (std::size_t k = 0; k < a.traces.size(); ++k)
        for (std::size_t i = 0; i < a.frequencies.size(); ++i) {
            EXPECT_NEAR(a.traces[k].gain[i], b.traces[k].gain[i], 1e-9) << k << " at " << a.frequencies[i];
            EXPECT_NEAR(a.traces[k].phase[i], b.traces[k].phase[i], 1e-9) << k << " at " << a.frequencies[i];
        }
    EXPECT_LT(a.traces[1].gain.back(), a.traces[1].gain.front() - 20); // the ladder filters
}

struct MessageCase {
    const char* name;
    const char* circuit; // element lines
    ResponseSweep sweep;
    const char* english;
};

class ResponseMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ResponseMessages, RefuseWithTheReason) {
    const MessageCase& c = GetParam();
    test::LanguageScope english(English);
    Sim sim = test::simFromText(c.circuit);
    FrequencyResponse response;
    std::string message;
    EXPECT_FALSE(runFrequencyResponse(sim, response, {c.sweep, {}, {}}, message));
    EXPECT_EQ(message.rfind(c.english, 0), 0u) << message;
}

// Two ideal sources of different voltages in parallel have no operating point.
constexpr const char* parallelSources = "V 0 4 0 0 0 0 1 \"U1\" v=5\nV 4 4 4 0 0 0 2 \"U2\" v=6\n"
                                        "W 0 4 4 4 0 0 3 \"\"\nW 0 0 4 0 0 0 4 \"\"\nGND 0 4 0 5 0 0 5 \"\"\n"
                                        "VM 0 0 0 4 0 0 6 \"V1\"\n";
constexpr const char* unmeasured = "AC 0 4 0 0 0 0 1 \"G1\"\nR 0 0 4 0 0 0 2 \"R1\" r=1000\n";
constexpr const char* undriven = "R 0 0 4 0 0 0 1 \"R1\" r=1000\nVM 0 0 4 0 0 0 2 \"V1\"\n";

INSTANTIATE_TEST_SUITE_P(
    Circuits, ResponseMessages,
    ::testing::Values(
        MessageCase{"NoOperatingPoint", parallelSources, {}, "No operating point: Singular matrix"},
        MessageCase{"NothingToPlot", unmeasured, {}, "Nothing to plot."},
        MessageCase{"NoInputSource", undriven, {}, "No input source."},
        MessageCase{"RangeTurnedRound", unmeasured, {1e3, 10, 50, 0}, "The frequency range"},
        MessageCase{"NoPointsPerDecade", unmeasured, {1, 1e6, 0, 0}, "The frequency range"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// A part the analysis has no model for is named, not left out.
class Unmodelled : public Element {
  public:
    Unmodelled() {
        kind = KindResistor;
        label = "X1";
    }
    void draw(Gfx&, const DrawContext&) const override {}
};

TEST(ResponseMessagesModel, NamesAnElementWithoutASmallSignalModel) {
    test::LanguageScope english(English);
    Netlist n(1e-5);
    lowPass(n);
    Element& odd = n.sim.circuit.add(std::make_unique<Unmodelled>());
    odd.x1 = 100, odd.y1 = 100, odd.x2 = 104, odd.y2 = 100;
    FrequencyResponse response;
    std::string message;
    EXPECT_FALSE(runFrequencyResponse(n.sim, response, {}, message));
    EXPECT_EQ(message, "No small-signal model for: X1 – Resistor");
}

// An oscilloscope power has no small-signal meaning and a wire's current no small-signal form:
// both are left out, the wire named.
TEST(ResponseOutputs, LeaveOutPowersAndNameWhatHasNoSmallSignalValue) {
    test::LanguageScope english(English);
    Netlist n(1e-5);
    lowPass(n);
    Sim& sim = n.sim;
    Element& wire = sim.circuit.add(createElement(KindWire));
    wire.x1 = 500, wire.y1 = 500, wire.x2 = 504, wire.y2 = 500;
    const auto idOf = [&](int kind) {
        for (const ElementPtr& e : sim.circuit.elements)
            if (e->kind == kind) return e->id;
        return 0;
    };
    FrequencyResponse response;
    std::string message;
    const ResponseRun run{{},
                          {{idOf(KindResistor), QuantityPower},
                           {idOf(KindWire), QuantityCurrent},
                           {idOf(KindCapacitor), QuantityCurrent}},
                          {}};
    ASSERT_TRUE(runFrequencyResponse(sim, response, run, message)) << message;
    ASSERT_EQ(response.traces.size(), 2u);
    EXPECT_EQ(response.traces[1].name, "Capacitor: I");
    EXPECT_NE(message.find("No small-signal value for: Wire: I"), std::string::npos) << message;
    // The capacitor's current rises with frequency to 1/R and is 3 dB below it at the corner.
    EXPECT_NEAR(response.traces[1].gain.back(), dB(1e-3), 1e-3);
    EXPECT_NEAR(response.traces[1].markers.lowerCutoff, rcCorner, 1e-4 * rcCorner);
}

class EveryExampleResponds : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryExampleResponds, WithATraceAndNoMessage) {
    test::LanguageScope english(English);
    std::string bytes;
    ASSERT_FALSE(readDocumentFile(std::string(KESTROVALE_EXAMPLES) + "/" + GetParam(), bytes));
    std::optional<LoadedDocument> document = parseDocument(bytes, defaultTimeBaseIndex);
    ASSERT_TRUE(document);
    Sim sim;
    sim.circuit = std::move(document->circuit);
    FrequencyResponse response;
    std::string message;
    ASSERT_TRUE(runFrequencyResponse(sim, response, {{}, document->settings.scopeTraces, {}}, message))
        << message;
    EXPECT_EQ(message.find("No small-signal"), std::string::npos) << message;
    EXPECT_FALSE(response.traces.empty());
    EXPECT_EQ(response.frequencies.size(), 301u);
}

INSTANTIATE_TEST_SUITE_P(Examples, EveryExampleResponds, ::testing::ValuesIn(test::exampleFileNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::ranges::replace(name, '.', '_');
                             return name;
                         });

} // namespace
} // namespace kestrovale
