// Simulated steps per second for every example circuit and for RC and diode-clamp ladders of
// growing size.

#include "io/document.h"
#include "instruments/timebase.h"
#include "sim/sim.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrovale {
namespace {

// Every .kesv file of examples/, by name, so a new example is measured without being listed.
std::vector<std::string> exampleFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(KESTROVALE_EXAMPLES))
        if (entry.is_regular_file() && entry.path().extension() == ".kesv") names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

Sim exampleSim(const std::string& file) {
    std::string bytes;
    if (readDocumentFile(std::string(KESTROVALE_EXAMPLES) + "/" + file, bytes))
        throw std::runtime_error("cannot read " + file);
    std::optional<LoadedDocument> document = parseDocument(bytes, defaultTimeBaseIndex);
    if (!document) throw std::runtime_error("not a circuit: " + file);
    Sim sim;
    sim.circuit = std::move(document->circuit);
    sim.dt = document->settings.dt;
    return sim;
}

void place(Circuit& circuit, int kind, IntPoint from, IntPoint to) {
    Element& e = circuit.add(createElement(kind));
    e.x1 = from.x, e.y1 = from.y, e.x2 = to.x, e.y2 = to.y;
}

// A square-wave generator feeding `stages` sections of 1 kΩ along the top and a shunt down to
// the grounded bottom rail: 1 µF, or a diode that clamps each node while the wave is high.
Sim ladder(int stages, int shunt) {
    Sim sim;
    place(sim.circuit, KindSquare, {0, 4}, {0, 0});
    place(sim.circuit, KindGround, {0, 4}, {0, 5});
    for (int k = 0; k < stages; ++k) {
        const int x = 4 * k;
        place(sim.circuit, KindResistor, {x, 0}, {x + 4, 0});
        place(sim.circuit, shunt, {x + 4, 0}, {x + 4, 4});
        place(sim.circuit, KindWire, {x, 4}, {x + 4, 4});
    }
    sim.dt = 1e-5;
    return sim;
}

// Each iteration is one simulation step; the first step (build and factorisation) is not timed.
void stepsPerSecond(benchmark::State& state, Sim& sim) {
    if (!sim.step()) state.SkipWithError(sim.error.c_str());
    for (auto _ : state) {
        if (!sim.step()) {
            state.SkipWithError(sim.error.c_str());
            break;
        }
    }
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["unknowns"] = sim.size;
}

} // namespace
} // namespace kestrovale

int main(int argc, char** argv) {
    using namespace kestrovale;
    for (const std::string& file : exampleFiles()) {
        benchmark::RegisterBenchmark(("example/" + file).c_str(), [file](benchmark::State& state) {
            Sim sim = exampleSim(file);
            stepsPerSecond(state, sim);
        });
    }
    struct Ladder {
        const char* name;
        int shunt;
        std::vector<int> sizes;
    };
    for (const Ladder& l : {Ladder{"rc_ladder/", KindCapacitor, {10, 100, 1000}}, Ladder{"diode_clamp_ladder/", KindDiode, {10, 100}}}) {
        for (const int stages : l.sizes) {
            benchmark::RegisterBenchmark((l.name + std::to_string(stages)).c_str(), [stages, shunt = l.shunt](benchmark::State& state) {
                Sim sim = ladder(stages, shunt);
                stepsPerSecond(state, sim);
            });
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
