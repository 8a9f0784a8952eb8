// What the frequency response costs: the default sweep (1 Hz … 1 MHz at 50 points per decade,
// 301 points) of a large generated circuit, from its operating point to the last marker, and of
// the common-emitter example. A 1,000-element circuit's sweep is to take well under a second.

#include "instruments/frequency_response.h"
#include "io/document.h"
#include "sim/sim.h"
#include "support/ladder_circuit.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace kestrovale {
namespace {

Sim loaded(const std::string& text) {
    std::optional<LoadedDocument> document = parseDocument(text, 12);
    if (!document) throw std::runtime_error("not a circuit");
    Sim sim;
    sim.circuit = std::move(document->circuit);
    return sim;
}

// The ladder of RC stages with a diode clamp each (five elements a stage), a voltage probe on its
// last stage.
std::string ladderWithProbe(int elements) {
    constexpr int perRow = 40;
    const int last = (elements - 3) / 5 - 1;
    const int x = 3 * (last % perRow) + 3, y = 5 * (last / perRow);
    return test::ladderCircuit(elements - 1, perRow) + "PROBE " + std::to_string(x) + " " +
           std::to_string(y) + " " + std::to_string(x) + " " + std::to_string(y - 2) + " 0 0 999999 \"P\"\n";
}

void sweep(benchmark::State& state, Sim& sim) {
    std::size_t points = 0;
    for (auto _ : state) {
        FrequencyResponse response;
        std::string message;
        if (!runFrequencyResponse(sim, response, {}, message)) throw std::runtime_error(message);
        points = response.frequencies.size();
        benchmark::DoNotOptimize(response.traces.front().gain.back());
    }
    state.counters["unknowns"] = double(sim.size);
    state.counters["points"] = double(points);
    state.SetItemsProcessed(state.iterations() * std::int64_t(points));
}

void BM_DefaultSweepOfALadder(benchmark::State& state) {
    Sim sim = loaded(ladderWithProbe(int(state.range(0))));
    sweep(state, sim);
}
BENCHMARK(BM_DefaultSweepOfALadder)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DefaultSweepOfTheCommonEmitterAmplifier(benchmark::State& state) {
    std::string bytes;
    if (readDocumentFile(KESTROVALE_EXAMPLES "/common_emitter_amplifier.kesv", bytes))
        throw std::runtime_error("no example");
    Sim sim = loaded(bytes);
    sweep(state, sim);
}
BENCHMARK(BM_DefaultSweepOfTheCommonEmitterAmplifier)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrovale

BENCHMARK_MAIN();
