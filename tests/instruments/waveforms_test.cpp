/*
 * Tests for computing waveforms. runWaveforms steps a Sim over a requested span and step. It fills
 * a Waveforms with sample times and one WaveTrace per meter, followed by each new oscilloscope
 * request, and puts a localized notice in its message argument. The tests cover trace naming and
 * colors, refusals that change nothing, thinning of long runs, what a recomputation keeps, partial
 * results after a numerical failure, the sliced WaveformJob that must match a single run, and CSV
 * export. LanguageScope pins the language wherever a notice or name is compared.
 */
#include "instruments/trace_colors.h"
#include "instruments/waveforms.h"
#include "model/timebase.h"
#include "sim/resistive.h"
#include "sim/sim.h"
#include "sim/sim_fixture.h"
#include "support/language_scope.h"
#include "support/run_cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrovale {
namespace {

using test::LanguageScope;
using test::simFromText;

// 5 V across R1 with a voltmeter, an unnamed resistor and an ammeter in series with it.
constexpr const char* metered = R"(
V 0 4 0 0 0 0 1 "U1" v=5
R 0 0 0 4 0 0 2 "R1" r=1000
GND 0 4 0 5 0 0 3 ""
VM 4 0 4 4 0 0 4 "V1"
W 0 0 4 0 0 0 5 ""
W 4 4 0 4 0 0 6 ""
AM 4 0 8 0 0 0 7 "A1"
R 8 0 8 4 0 0 8 "" r=500
W 8 4 4 4 0 0 9 ""
)";

// An empty scope list means only the circuit's meters are recorded.
WaveformRun runOf(double span, double step, std::vector<ScopeRequest> scope = {}) {
    WaveformRun run;
    run.span = span;
    run.step = step;
    run.scopeTraces = std::move(scope);
    return run;
}

// Meters come first, then the requests in the order given; the request repeating V1's own reading
// and the one naming no element are expected to be dropped. Readings follow from the circuit: V1
// spans R1 at 5 V, A1 carries 5 V / 500 Ω = 0.01 A, and R1 dissipates 5² / 1000 = 0.025 W.
TEST(Waveforms, CollectsMetersThenNewOscilloscopeTraces) {
    LanguageScope english(English);
    Sim sim = simFromText(metered);
    Waveforms waves;
    std::string message;
    // R1's power, a copy of V1's own voltage, a missing element, the unnamed resistor's voltage
    // and V1's current.
    const std::vector<ScopeRequest> scope = {{2, 2}, {4, 0}, {99, 0}, {8, 0}, {4, 1}};
    ASSERT_TRUE(runWaveforms(sim, waves, runOf(1e-3, 1e-5, scope), message)) << message;
    std::vector<std::string> names;
    for (const WaveTrace& t : waves.waveTraces) names.push_back(t.name);
    EXPECT_EQ(names, (std::vector<std::string>{"V1", "A1", "R1: P", "Resistor: U", "V1: I"}));
    EXPECT_EQ(waves.waveTraces[2].quantity, QuantityPower);
    for (std::size_t k = 0; k < waves.waveTraces.size(); ++k) EXPECT_EQ(waves.waveTraces[k].color, traceColors[k]);
    EXPECT_NEAR(waves.waveTraces[0].samples.back(), 5.0, 1e-4);
    EXPECT_NEAR(waves.waveTraces[1].samples.back(), 0.01, 1e-6);
    EXPECT_NEAR(waves.waveTraces[2].samples.back(), 0.025, 1e-6);

    // The second run under Slovak renames the unnamed resistor's trace, so the generic name is
    // translated on each run.
    LanguageScope slovak(Slovak);
    ASSERT_TRUE(runWaveforms(sim, waves, runOf(1e-3, 1e-5, scope), message));
    EXPECT_EQ(waves.waveTraces[3].name, "Rezistor: U");
}

// A wire's voltage and current are recorded at every sample, from the same step's solution as every
// other column, though wires take no part in a step: the wire on the capacitor's top has its
// voltage, the return wire carries the charging current that flows through R1.
TEST(Waveforms, RecordAWireStepByStep) {
    Sim sim = simFromText(R"(
V 0 4 0 0 0 0 1 "U1" v=5
R 0 0 4 0 0 0 2 "R1" r=1000
C 4 0 4 4 0 0 3 "C1" c=1e-6
W 4 0 8 0 0 0 4 ""
W 4 4 0 4 0 0 5 ""
GND 0 4 0 5 0 0 6 ""
)");
    Waveforms waves;
    std::string message;
    // Requests, in order, the capacitor's and top wire's voltages, then R1's and the return wire's
    // currents, by the numbers the circuit text gives those elements.
    ASSERT_TRUE(runWaveforms(sim, waves, runOf(2e-3, 1e-5, {{3, 0}, {4, 0}, {2, 1}, {5, 1}}), message)) << message;
    const std::vector<float>& capacitor = waves.waveTraces.at(0).samples;
    const std::vector<float>& wire = waves.waveTraces.at(1).samples;
    ASSERT_EQ(wire.size(), capacitor.size());
    ASSERT_GT(wire.size(), 10u);
    EXPECT_EQ(wire, capacitor);
    // R = 1000 Ω and C = 1 µF give a 1 ms time constant, so the 2 ms span ends near 5 × (1 − e⁻²)
    // ≈ 4.32 V.
    EXPECT_NEAR(wire.back(), 5 * (1 - std::exp(-2.0)), 1e-3); // two time constants
    const std::vector<float>& resistor = waves.waveTraces.at(2).samples;
    const std::vector<float>& returning = waves.waveTraces.at(3).samples;
    for (std::size_t k = 0; k < returning.size(); ++k) EXPECT_NEAR(returning[k], resistor[k], 1e-9) << k;
    // The charging current starts near 5 V / 1000 Ω = 5 mA and falls by the same e⁻² factor.
    EXPECT_NEAR(returning.front(), 5e-3, 1e-4);
    EXPECT_NEAR(returning.back(), 5e-3 * std::exp(-2.0), 1e-5);
}

// One refusal: whether the circuit has meters and an earlier successful run, the span and step
// asked for, and the exact notice expected.
struct RefusalCase {
    const char* name;
    bool withMeters;
    double span, step;
    const char* message;
    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

class WaveformRefusal : public ::testing::TestWithParam<RefusalCase> {};

// A refused run must leave the simulation time and earlier samples unchanged, and waveformsValid
// stays true only where an earlier run succeeded.
TEST_P(WaveformRefusal, ChangesNothing) {
    LanguageScope english(English);
    const RefusalCase c = GetParam();
    Sim sim = simFromText(c.withMeters ? metered : "R 0 0 4 0 0 0 1 \"R1\"\n");
    Waveforms waves;
    std::string message;
    if (c.withMeters) {
        ASSERT_TRUE(runWaveforms(sim, waves, runOf(1e-3, 1e-5), message));
    }
    const double time = sim.time;
    const std::size_t samples = waves.waveTimes.size();
    EXPECT_FALSE(runWaveforms(sim, waves, runOf(c.span, c.step), message));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(sim.time, time);
    EXPECT_EQ(waves.waveTimes.size(), samples);
    EXPECT_EQ(waves.waveformsValid, c.withMeters);
}

// TooManySteps asks for 1 s / 1e-8 s = 10⁸ steps, past the limit; a NaN span is refused like
// non-positive ones.
INSTANTIATE_TEST_SUITE_P(
    Waveforms, WaveformRefusal,
    ::testing::Values(RefusalCase{"NothingToPlot", false, 1, 1e-3,
                                  "Nothing to plot. Add a voltmeter or ammeter, or right-click a component and add "
                                  "a trace to the oscilloscope."},
                      RefusalCase{"ZeroSpan", true, 0, 1e-5, "Time and step must be positive."},
                      RefusalCase{"NegativeStep", true, 1, -1e-5, "Time and step must be positive."},
                      RefusalCase{"NaNSpan", true, std::numeric_limits<double>::quiet_NaN(), 1e-5,
                                  "Time and step must be positive."},
                      RefusalCase{"TooManySteps", true, 1, 1e-8,
                                  "Too many steps (over 20 million). Increase the calculation step or shorten the "
                                  "time."}),
    [](const auto& info) { return std::string(info.param.name); });

// 1 s at 10 µs is 100 000 steps, cut to about one sample in five. The first sample is the first
// step's end at 10 µs, not time zero. Setting sim.dt to 1 ms first shows that the run uses its own
// step and hands the simulator's back.
TEST(Waveforms, ThinsToAboutTwentyThousandSamplesFromTheFirstStep) {
    Sim sim = simFromText(metered);
    sim.dt = 1e-3;
    Waveforms waves;
    std::string message;
    ASSERT_TRUE(runWaveforms(sim, waves, runOf(1, 1e-5), message));
    EXPECT_GE(waves.waveTimes.size(), 19990u);
    EXPECT_LE(waves.waveTimes.size(), 20001u);
    EXPECT_FLOAT_EQ(waves.waveTimes.front(), 1e-5f);
    EXPECT_NEAR(waves.waveTimes.back(), 1.0, 1e-4);
    EXPECT_TRUE(std::ranges::is_sorted(waves.waveTimes));
    for (const WaveTrace& t : waves.waveTraces) EXPECT_EQ(t.samples.size(), waves.waveTimes.size());
    // The live simulation keeps its own step and stands at the end of the run.
    EXPECT_EQ(sim.dt, 1e-3);
    EXPECT_TRUE(sim.needsRestamp);
    EXPECT_NEAR(sim.time, 1.0, 1e-6);
    EXPECT_EQ(waves.computedStep, 1e-5);
}

// 50 ms at 20 µs gives 2500 steps. In the Slovak run a 0.25 s span holds two whole 0.1 s steps, so
// the notice reports the 200 ms reached, not the 250 ms asked for.
TEST(Waveforms, NoticeGivesTheTimeReachedAndTheSteps) {
    Sim sim = simFromText(metered);
    Waveforms waves;
    std::string message;
    {
        LanguageScope english(English);
        ASSERT_TRUE(runWaveforms(sim, waves, runOf(0.05, 2e-5), message));
        EXPECT_EQ(message, "Waveforms computed: 0 … 50 ms  (steps: 2500)");
    }
    LanguageScope slovak(Slovak);
    ASSERT_TRUE(runWaveforms(sim, waves, runOf(0.25, 0.5), message)); // the step is clamped to 0.1 s
    EXPECT_EQ(message, "Priebehy vypočítané: 0 … 200 ms  (krokov: 2)");
    EXPECT_EQ(waves.computedStep, 0.1);
}

// Visibility and color are kept per trace position across a rerun. The selection of 4, past the
// two meter traces, is expected back at 0; the view widens to the new span; manual ranges switch
// off. The 0.5 ms cursor survives the 2 ms rerun but becomes −1 once a 0.4 ms run leaves it
// outside the span.
TEST(Waveforms, RecomputationKeepsTraceLooksAndTrimsTheView) {
    Sim sim = simFromText(metered);
    Waveforms waves;
    std::string message;
    ASSERT_TRUE(runWaveforms(sim, waves, runOf(1e-3, 1e-5), message));
    waves.waveTraces[1].visible = false;
    waves.waveTraces[1].color = traceColors[5];
    waves.selectedTrace = 4;
    waves.cursorTime = 0.5e-3;
    waves.viewStart = 0.2e-3;
    waves.manualRanges[QuantityCurrent] = {true, -1, 1};
    ASSERT_TRUE(runWaveforms(sim, waves, runOf(2e-3, 1e-5), message));
    EXPECT_FALSE(waves.waveTraces[1].visible);
    EXPECT_EQ(waves.waveTraces[1].color, traceColors[5]);
    EXPECT_EQ(waves.selectedTrace, 0);
    EXPECT_EQ(waves.cursorTime, 0.5e-3);
    EXPECT_EQ(waves.viewStart, 0);
    EXPECT_EQ(waves.viewEnd, 2e-3);
    EXPECT_FALSE(waves.manualRanges[QuantityCurrent].on);
    EXPECT_EQ(waves.circuitSnapshot, waveformSnapshot(sim));

    ASSERT_TRUE(runWaveforms(sim, waves, runOf(0.4e-3, 1e-5), message));
    EXPECT_EQ(waves.cursorTime, -1);
}

// A resistor whose right-hand side turns to NaN from a given time on.
class FailingResistor : public Resistor {
public:
    // Zero makes the very first step fail.
    double failsAt = 0;
    void stampStep(Sim& sim) override {
        // sim.time + sim.dt is the end of the step being stamped. With failsAt 0.5 ms and 10 µs
        // steps, the step ending at 0.5 ms fails first and 0.49 ms is the last good sample. The
        // base stamp is never called, so only the NaN goes in.
        if (sim.time + sim.dt >= failsAt) sim.addRhs(nodes[0], std::numeric_limits<double>::quiet_NaN());
    }
};

class WaveformFailure : public ::testing::Test {
protected:
    Sim sim = simFromText(metered);
    Waveforms waves;
    std::string message;
    LanguageScope english{English};

    // Places the part on R1's own endpoints and flags a rebuild so the next run includes it.
    void failAt(double seconds) {
        auto part = std::make_unique<FailingResistor>();
        part->kind = KindResistor;
        part->x1 = 0, part->y1 = 0, part->x2 = 0, part->y2 = 4;
        part->failsAt = seconds;
        sim.circuit.add(std::move(part));
        sim.needsRebuild = true;
    }
};

// A failure after samples exist still succeeds: the 49 good steps are kept, the notice reports 490
// µs and sim.error carries the infinite-value message.
TEST_F(WaveformFailure, LateFailureKeepsThePartialResult) {
    failAt(0.5e-3);
    ASSERT_TRUE(runWaveforms(sim, waves, runOf(1e-3, 1e-5), message));
    EXPECT_TRUE(waves.waveformsValid);
    EXPECT_NEAR(waves.waveTimes.back(), 0.49e-3, 1e-9);
    EXPECT_EQ(message, "Waveforms computed: 0 … 490 µs  (steps: 49)");
    EXPECT_EQ(sim.error, infiniteValueMessage);
    EXPECT_EQ(sim.dt, 1e-5);
}

// The failing first step also discards the traces of the successful run before it.
TEST_F(WaveformFailure, FirstStepFailureLeavesNothing) {
    ASSERT_TRUE(runWaveforms(sim, waves, runOf(1e-3, 1e-5), message));
    failAt(0);
    EXPECT_FALSE(runWaveforms(sim, waves, runOf(1e-3, 1e-5), message));
    EXPECT_EQ(message, "Simulation failed (infinite value). Try a smaller time step.");
    EXPECT_FALSE(waves.waveformsValid);
    EXPECT_TRUE(waves.waveTimes.empty());
    EXPECT_TRUE(waves.waveTraces.empty());
}

// A diode that would have to carry far more current than its model can give (the exponent is
// capped): no step converges, and the notice says how many ended at the iteration limit.
constexpr const char* overdrivenDiode = R"(
VCC 0 0 0 -1 0 0 1 "" v=1e120
R 0 0 4 0 0 0 2 "R1" r=1000
D 4 0 4 4 0 0 3 "D1"
GND 4 4 4 5 0 0 4 ""
VM 4 0 4 4 0 0 5 "V1"
)";

// 1 ms at 0.1 ms is 10 steps, all ending at the iteration limit, yet the run succeeds; the same
// sim serves both languages.
TEST(Waveforms, NoticeCountsStepsAtTheIterationLimit) {
    Sim sim = simFromText(overdrivenDiode);
    Waveforms waves;
    std::string message;
    for (const auto& [language, notice] :
         {std::pair{English, "Waveforms computed: 0 … 1 ms  (steps: 10; at the iteration limit: 10)"},
          std::pair{Slovak, "Priebehy vypočítané: 0 … 1 ms  (krokov: 10; na limite iterácií: 10)"}}) {
        LanguageScope scope(language);
        ASSERT_TRUE(runWaveforms(sim, waves, runOf(1e-3, 1e-4), message));
        EXPECT_EQ(message, notice);
    }
}

// advance steps until its callback refuses or the run ends, and returns true if it stopped early.
// Refusing every 128th ask splits 500 steps at 128, 256 and 384, and the fourth call completes the
// run. The sliced result must equal one uninterrupted runWaveforms in times, samples and final
// time.
TEST(WaveformJob, SlicesRecordWhatOneRunRecords) {
    Sim whole = simFromText(metered), sliced = simFromText(metered);
    Waveforms once, inSlices;
    std::string message;
    ASSERT_TRUE(runWaveforms(whole, once, runOf(5e-3, 1e-5), message));
    WaveformJob job(sliced, {}, runOf(5e-3, 1e-5));
    int slices = 0, asks = 0;
    while (job.advance([&] { return ++asks % 128 != 0; }))
        ++slices;
    EXPECT_EQ(slices, 3); // 500 steps, stopped after every 128th
    EXPECT_NEAR(job.fraction(), 1, 1e-9);
    ASSERT_TRUE(job.finish(inSlices, message));
    EXPECT_EQ(inSlices.waveTimes, once.waveTimes);
    for (std::size_t k = 0; k < once.waveTraces.size(); ++k)
        EXPECT_EQ(inSlices.waveTraces[k].samples, once.waveTraces[k].samples);
    EXPECT_EQ(sliced.time, whole.time);
}

// The second simFromText argument gives the simulator a 2e-5 s step of its own, distinct from the
// run's 1e-5 s, so its restoration is visible. Refusing the 64th ask leaves 64 of 100 steps,
// fraction 0.64, while viewEnd still covers the full 1 ms asked for.
TEST(WaveformJob, ACancelKeepsWhatWasRecorded) {
    LanguageScope english(English);
    Sim sim = simFromText(metered, 2e-5);
    Waveforms waves;
    std::string message;
    WaveformJob job(sim, {}, runOf(1e-3, 1e-5));
    int asks = 0;
    EXPECT_TRUE(job.advance([&] { return ++asks < 64; })); // asked after every step, stopped at the 64th
    EXPECT_NEAR(job.fraction(), 0.64, 1e-9);
    ASSERT_TRUE(job.finish(waves, message));
    EXPECT_EQ(message, "Calculation cancelled – waveforms kept for 0 … 640 µs  (steps: 64)");
    EXPECT_TRUE(waves.waveformsValid);
    EXPECT_EQ(waves.waveTimes.size(), 64u);
    EXPECT_EQ(waves.waveTraces[0].samples.size(), 64u);
    EXPECT_EQ(waves.viewEnd, 1e-3);
    EXPECT_EQ(sim.dt, 2e-5); // the simulator's own step is back

    // Cancelled before two samples exist: nothing is kept.
    WaveformJob early(sim, waves.waveTraces, runOf(1e-3, 1e-5));
    EXPECT_FALSE(early.finish(waves, message));
    EXPECT_EQ(message, "Calculation cancelled.");
    EXPECT_FALSE(waves.waveformsValid);
    EXPECT_TRUE(waves.waveTimes.empty());
    EXPECT_TRUE(waves.waveTraces.empty());
    EXPECT_EQ(sim.dt, 2e-5);
}

// A non-positive time gives ten divisions of the time base, 10 × 5 ms = 50 ms or 0.1 s for the
// default base; a positive time passes through.
TEST(Waveforms, EffectiveTimeFallsBackToTenDivisions) {
    const int fiveMilliseconds = nearestTimeBaseIndex(0.005);
    EXPECT_DOUBLE_EQ(effectiveWaveformTime(0, fiveMilliseconds), 0.05);
    EXPECT_DOUBLE_EQ(effectiveWaveformTime(-2, defaultTimeBaseIndex), 0.1);
    EXPECT_EQ(effectiveWaveformTime(0.3, fiveMilliseconds), 0.3);
}

// Two recorded times; the second trace has one sample fewer.
class WaveformsCsv : public ::testing::Test {
protected:
    Waveforms waves;
    void SetUp() override {
        waves.waveTimes = {0.0015f, 1e-7f};
        waves.waveTraces.resize(2);
        waves.waveTraces[0].name = "V1";
        waves.waveTraces[0].samples = {2.5f, -1234567.0f};
        waves.waveTraces[1].name = "R1: P";
        waves.waveTraces[1].quantity = QuantityPower;
        waves.waveTraces[1].samples = {0.125f};
    }
};

// The table opens with a UTF-8 byte order mark, separates fields with semicolons, ends lines with
// CRLF and appends each unit to its header. Rows keep stored order, a missing sample is written as
// 0 and values carry six significant digits. Slovak uses a decimal comma, which leaves 1e-07 alone
// since it has no point.
TEST_F(WaveformsCsv, WritesTheTableInEitherLanguage) {
    EXPECT_EQ(waveformsCsv(waves, English), "\xEF\xBB\xBFt [s];V1 [V];R1: P [W]\r\n"
                                            "0.0015;2.5;0.125\r\n"
                                            "1e-07;-1.23457e+06;0\r\n");
    EXPECT_EQ(waveformsCsv(waves, Slovak), "\xEF\xBB\xBFt [s];V1 [V];R1: P [W]\r\n"
                                           "0,0015;2,5;0,125\r\n"
                                           "1e-07;-1,23457e+06;0\r\n");
}

// The unit suffix goes inside the quotes, and inner quotes are doubled.
TEST_F(WaveformsCsv, QuotesNamesThatWouldShiftColumns) {
    waves.waveTraces[0].name = "a;b \"c\"\nd";
    const std::string csv = waveformsCsv(waves, English);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "\xEF\xBB\xBFt [s];\"a;b \"\"c\"\"\nd [V]\";R1: P [W]");
}

TEST_F(WaveformsCsv, FileHoldsTheTable) {
    // The process id keeps concurrent test runs off one file.
    const auto path = std::filesystem::temp_directory_path() / ("kestrovale-csv-" + std::to_string(::getpid()));
    // Success yields nothing and a failure yields the system's error text; a directory under the
    // just-removed file cannot exist.
    ASSERT_FALSE(writeWaveformsCsv(path.string(), waves, Slovak));
    EXPECT_EQ(test::readFile(path), waveformsCsv(waves, Slovak));
    std::filesystem::remove(path);
    EXPECT_EQ(writeWaveformsCsv((path / "missing" / "x.csv").string(), waves, Slovak),
              "No such file or directory");
}

} // namespace
} // namespace kestrovale
