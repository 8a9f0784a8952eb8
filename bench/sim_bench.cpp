// Simulated steps per second for every example circuit, for RC and diode-clamp ladders of
// growing size and for a large resistor grid.
//
// `kestrovale_bench --table` instead prints one line per circuit: unknowns, the time of the first
// step (build and first factorisation), steps per second after it, Newton iterations and LU
// factorisations per step, so the figures can be read off one run and compared before and after a change.
//
// `kestrovale_bench --write-ladders DIR` saves the ladders as circuit files, and
// `kestrovale_bench --callgrind PAIRS` prints instructions per accepted step, ours against
// ngspice's, from what bench/callgrind_pairs.sh measured on the examples and those files.

#include "io/document.h"
#include "model/timebase.h"
#include "sim/sim.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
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

// A grid of `columns` × `rows` nodes with 1 kΩ between neighbours, fed by a DC source between
// two opposite corners: a generated circuit with about 2 · columns · rows resistors.
Sim resistorGrid(int columns, int rows) {
    Sim sim;
    constexpr int pitch = 4;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const IntPoint p{pitch * c, pitch * r};
            if (c + 1 < columns) place(sim.circuit, KindResistor, p, {p.x + pitch, p.y});
            if (r + 1 < rows) place(sim.circuit, KindResistor, p, {p.x, p.y + pitch});
        }
    }
    const IntPoint far{pitch * (columns - 1), pitch * (rows - 1)};
    place(sim.circuit, KindDC, {0, -pitch}, {0, 0});
    place(sim.circuit, KindGround, {0, -pitch}, {0, -pitch - 1});
    place(sim.circuit, KindWire, far, {far.x, far.y + pitch});
    place(sim.circuit, KindGround, {far.x, far.y + pitch}, {far.x, far.y + pitch + 1});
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

struct TableRow {
    std::string name;
    std::function<Sim()> make;
};

// Steps the circuit for about `seconds` after the first step and prints one line of the table.
void printTableRow(const TableRow& row, double seconds) {
    using Clock = std::chrono::steady_clock;
    Sim sim = row.make();
    const Clock::time_point start = Clock::now();
    bool ok = sim.step();
    const Clock::time_point stepping = Clock::now();
    const long iterationsBefore = sim.newtonIterationCount;
    const long factorizationsBefore = sim.factorizationCount;
    long steps = 0;
    double elapsed = 0;
    while (ok && elapsed < seconds) {
        for (int k = 0; k < 64 && ok; ++k, ++steps) ok = sim.step();
        elapsed = std::chrono::duration<double>(Clock::now() - stepping).count();
    }
    if (!ok) {
        std::printf("%-40s failed: %s\n", row.name.c_str(), sim.error.c_str());
        return;
    }
    const double first = std::chrono::duration<double>(stepping - start).count();
    std::printf("%-40s %8d %12.4f %14.0f %10.2f %10.2f\n", row.name.c_str(), sim.size, first,
                double(steps) / elapsed, double(sim.newtonIterationCount - iterationsBefore) / double(steps),
                double(sim.factorizationCount - factorizationsBefore) / double(steps));
    std::fflush(stdout);
}

std::vector<TableRow> tableRows() {
    std::vector<TableRow> rows;
    for (const std::string& file : exampleFiles()) rows.push_back({"example/" + file, [file] { return exampleSim(file); }});
    for (const int stages : {10, 100, 1000}) {
        rows.push_back({"rc_ladder/" + std::to_string(stages), [stages] { return ladder(stages, KindCapacitor); }});
        rows.push_back({"diode_clamp_ladder/" + std::to_string(stages), [stages] { return ladder(stages, KindDiode); }});
    }
    rows.push_back({"resistor_grid/100k", [] { return resistorGrid(224, 225); }});
    return rows;
}

void printTable() {
    std::printf("%-40s %8s %12s %14s %10s %10s\n", "circuit", "unknowns", "first step s", "steps/s",
                "Newton/step", "LU/step");
    for (const TableRow& row : tableRows()) printTableRow(row, row.name.starts_with("resistor_grid") ? 2.0 : 0.5);
}

// The ladders of the table as circuit files named after their rows ("rc_ladder/10" is
// rc_ladder_10.kesv), each with its last node on the oscilloscope, so that `simulate` records
// something and the netlist saves it.
void writeLadders(const std::string& folder) {
    for (const auto& [name, shunt] :
         {std::pair{"rc_ladder", KindCapacitor}, std::pair{"diode_clamp_ladder", KindDiode}}) {
        for (const int stages : {10, 100, 1000}) {
            Sim sim = ladder(stages, shunt);
            DocumentSettings settings;
            settings.dt = sim.dt;
            const ElementList& elements = sim.circuit.elements;
            settings.scopeTraces = {{elements[elements.size() - 2]->id, QuantityVoltage}}; // the last shunt
            const std::string path = folder + "/" + name + "_" + std::to_string(stages) + ".kesv";
            if (writeFileAtomically(path, documentText(sim.circuit.elements, settings)))
                throw std::runtime_error("cannot write " + path);
        }
    }
}

// One side of a callgrind pair: instructions of a short and of a long run and the steps each took.
struct CallgrindPair {
    double shortSteps = 0, shortInstructions = 0, longSteps = 0, longInstructions = 0;
    double perStep() const { return (longInstructions - shortInstructions) / (longSteps - shortSteps); }
};

double fieldNumber(const std::string& field) {
    double value = 0;
    if (std::from_chars(field.data(), field.data() + field.size(), value).ec != std::errc{})
        throw std::runtime_error("not a number: " + field);
    return value;
}

// Reads callgrind_pairs.sh's lines (circuit, side, short steps, short instructions, long steps,
// long instructions, note; tab-separated) and prints ours, ngspice's and their ratio per circuit.
void printCallgrindTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<std::string> order;
    std::map<std::string, std::map<std::string, CallgrindPair>> sides;
    std::map<std::string, std::string> notes;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.size() < 6) continue;
        if (!sides.contains(fields[0])) order.push_back(fields[0]);
        sides[fields[0]][fields[1]] = {fieldNumber(fields[2]), fieldNumber(fields[3]), fieldNumber(fields[4]),
                                       fieldNumber(fields[5])};
        if (fields.size() > 6 && !fields[6].empty()) notes[fields[0]] = fields[6];
    }
    std::printf("%-40s %14s %14s %8s\n", "circuit", "ours Ir/step", "ngspice Ir/step", "ratio");
    for (const std::string& circuit : order) {
        const auto& side = sides[circuit];
        const double ours = side.contains("ours") ? side.at("ours").perStep() : 0;
        const double spice = side.contains("ngspice") ? side.at("ngspice").perStep() : 0;
        std::printf("%-40s %14.0f %14.0f %7.1fx %s\n", circuit.c_str(), ours, spice,
                    ours > 0 ? spice / ours : 0.0, notes[circuit].c_str());
    }
}

} // namespace
} // namespace kestrovale

int main(int argc, char** argv) {
    using namespace kestrovale;
    if (argc == 2 && std::strcmp(argv[1], "--table") == 0) {
        printTable();
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--write-ladders") == 0) {
        writeLadders(argv[2]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--callgrind") == 0) {
        printCallgrindTable(argv[2]);
        return 0;
    }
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
    for (const Ladder& l : {Ladder{"rc_ladder/", KindCapacitor, {10, 100, 1000}}, Ladder{"diode_clamp_ladder/", KindDiode, {10, 100, 1000}}}) {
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
