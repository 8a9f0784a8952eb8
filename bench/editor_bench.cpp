// The cost of the undo history on small and very large circuits: taking a snapshot before an
// edit, undoing one, and a whole arrow-key move (snapshot, wire following, normalisation). At
// 1,000 elements each must stay well within a frame; the memory a full history holds is
// reported too. Beside them a mouse move of a drag with all or every tenth element selected, and
// the drop that ends it, also with every thousandth; undoing and redoing a move of every tenth
// (goal at 100,000: under 150 ms);
// selecting everything (goal at 100,000: under 50 ms); duplicating everything and dropping the
// copies (goals: 200 and 100 ms at 10,000, 1 s and 500 ms at 100,000).

#include "editor/clipboard.h"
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
        moveSelectionBy(bench.ws, 0, step); // a tap: the key pressed and let go
        endKeyMove(bench.ws);
        step = -step;
    }
    reportHistory(state, bench);
}

// One element in `selectEvery` selected, scattered over the circuit, and held by the mouse at (0, 0).
void holdSelection(Bench& bench, int selectEvery) {
    ElementList& elements = bench.sim.circuit.elements;
    for (std::size_t i = 0; i < elements.size(); ++i)
        elements[i]->selected =
            (i * 2654435761U >> 16) % std::size_t(selectEvery) == 0; // a multiplicative hash
    beginMove(bench.ws, {0, 0});
}

// One mouse move of a drag, one unit right or back, with the rebuild of the simulator it asks for.
void dragMoveCost(benchmark::State& state) {
    Bench bench(int(state.range(0)));
    holdSelection(bench, int(state.range(1)));
    selectionDrag(bench.ws, {1, 0}); // the first move takes the undo snapshot
    float x = 1;
    for (auto _ : state) {
        x = 1 - x;
        selectionDrag(bench.ws, {x, 0});
        if (bench.sim.needsRebuild) bench.sim.build();
    }
    selectionRelease(bench.ws);
}

// The release after a one-unit move, with the rebuild of the simulator it asks for.
void dropCost(benchmark::State& state) {
    Bench bench(int(state.range(0)));
    float x = 0;
    for (auto _ : state) {
        state.PauseTiming();
        holdSelection(bench, int(state.range(1)));
        x = 1 - x;
        selectionDrag(bench.ws, {x, 0});
        state.ResumeTiming();
        selectionRelease(bench.ws);
        if (bench.sim.needsRebuild) bench.sim.build();
    }
}

// Undo (or, with `redo` set, redo) of a one-unit drag of every tenth element, with the rebuild
// of the simulator it asks for when `rebuild` is set.
void undoMoveCost(benchmark::State& state) {
    Bench bench(int(state.range(0)));
    const bool timeRedo = state.range(1) != 0, timeRebuild = state.range(2) != 0;
    holdSelection(bench, 10);
    selectionDrag(bench.ws, {1, 0});
    selectionRelease(bench.ws);
    bench.sim.build();
    const auto travel = [&](bool (*step)(Workspace&), bool timed) {
        if (!timed) state.PauseTiming();
        step(bench.ws);
        if (timed && !timeRebuild) state.PauseTiming();
        if (bench.sim.needsRebuild) bench.sim.build();
        if (!timed || !timeRebuild) state.ResumeTiming();
    };
    for (auto _ : state) {
        travel(undo, !timeRedo);
        travel(redo, timeRedo);
    }
}

void selectAllCost(benchmark::State& state) {
    Bench bench(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        clearSelection(bench.sim.circuit.elements);
        state.ResumeTiming();
        selectAll(bench.sim.circuit.elements);
    }
}

// Ctrl+A, Ctrl+D: a copy of everything, with the rebuild of the simulator it asks for.
void duplicateAllCost(benchmark::State& state) {
    Bench bench(int(state.range(0)));
    bench.sim.build();
    for (auto _ : state) {
        selectAll(bench.sim.circuit.elements);
        duplicateSelection(bench.ws);
        if (bench.sim.needsRebuild) bench.sim.build();
        state.PauseTiming();
        undo(bench.ws);
        bench.sim.build();
        state.ResumeTiming();
    }
}

// The copies of everything dragged one unit and dropped, with the rebuild of the simulator.
void duplicateDropCost(benchmark::State& state) {
    Bench bench(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        selectAll(bench.sim.circuit.elements);
        duplicateSelection(bench.ws);
        bench.sim.build();
        beginMove(bench.ws, {0, 0});
        selectionDrag(bench.ws, {1, 0});
        state.ResumeTiming();
        selectionRelease(bench.ws);
        if (bench.sim.needsRebuild) bench.sim.build();
        state.PauseTiming();
        undo(bench.ws);
        undo(bench.ws);
        state.ResumeTiming();
    }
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
BENCHMARK(dragMoveCost)->ArgsProduct({{10000, 100000}, {1, 10}})->Unit(benchmark::kMillisecond);
BENCHMARK(dropCost)->ArgsProduct({{10000, 100000}, {1, 10, 1000}})->Unit(benchmark::kMillisecond);
BENCHMARK(undoMoveCost)
    ->ArgNames({"elements", "redo", "rebuild"})
    ->ArgsProduct({{10000, 100000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(selectAllCost)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(duplicateAllCost)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(duplicateDropCost)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(fullHistory)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrovale

BENCHMARK_MAIN();
