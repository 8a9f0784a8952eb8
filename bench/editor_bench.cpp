// The cost of the undo history on small and very large circuits: taking a snapshot before an
// edit, undoing one, and a whole arrow-key move (snapshot, wire following, normalisation). At
// 1,000 elements each must stay well within a frame; the memory a full history holds is
// reported too.

#include "editor/history.h"
#include "editor/selection.h"
#include "sim/sim.h"

#include <benchmark/benchmark.h>

namespace kestrovale {
namespace {

// Rows of resistors joined by wires, with a ground: `count` elements in all.
struct Bench {
    Sim sim;
    EditorState editor;
    View view;
    bool modified = false;
    std::uint64_t edits = 0;
    Workspace ws{sim, editor, view, 1, modified, edits};

    explicit Bench(int count) {
        add(KindGround, {0, 0}, {0, 1});
        for (int i = 1; i < count; ++i) {
            const int row = i / 200, column = i % 200;
            const IntPoint a{column * 4, row * 3};
            add(i % 2 ? KindResistor : KindWire, a, {a.x + 4, a.y});
        }
    }

    void add(int kind, IntPoint a, IntPoint b) {
        Element& e = sim.circuit.add(createElement(kind));
        e.x1 = a.x, e.y1 = a.y, e.x2 = b.x, e.y2 = b.y;
        if (kind == KindResistor) e.label = "R" + std::to_string(e.id);
    }
};

void reportHistory(benchmark::State& state, const Bench& bench) {
    state.counters["snapshots"] = double(bench.editor.history.undoStack.size());
    state.counters["history_MB"] = double(bench.editor.history.bytes) / (1 << 20);
}

void markChangeCost(benchmark::State& state) {
    Bench bench(int(state.range(0)));
    for (auto _ : state)
        markChange(bench.ws);
    reportHistory(state, bench);
}

void undoCost(benchmark::State& state) {
    Bench bench(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        markChange(bench.ws);
        state.ResumeTiming();
        undo(bench.ws);
    }
    reportHistory(state, bench);
}

void arrowMoveCost(benchmark::State& state) {
    Bench bench(int(state.range(0)));
    bench.sim.circuit.elements[1]->selected = true;
    int step = 1;
    for (auto _ : state) {
        moveSelectionBy(bench.ws, 0, step);
        step = -step;
    }
    reportHistory(state, bench);
}

// A whole history's worth of changes: the memory it holds stays within its budget.
void fullHistory(benchmark::State& state) {
    Bench bench(int(state.range(0)));
    for (auto _ : state)
        for (std::size_t i = 0; i < undoDepth; ++i)
            markChange(bench.ws);
    reportHistory(state, bench);
}

BENCHMARK(markChangeCost)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(undoCost)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(arrowMoveCost)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(fullHistory)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrovale

BENCHMARK_MAIN();
