// What a user waits for with a large circuit: opening 100,000 elements up to the first painted
// frame (goal: within 3 s), repainting them while nothing changes (goal: under 20 ms), the CPU a
// stopped window uses (goal: none), a frame of current dots on a wire 2·10^7 units long, a frame
// of dragging the selection at 10,000 and 100,000 elements and at 10,000 the drop that ends it,
// select all and a frame of a running one at 10,000 and 100,000 elements, at 100,000 the undo of a
// move with the frame after it and a hover, the painter with thousands of elements in sight, and
// the steps a running window makes against the engine alone.
// Painted offscreen at 1440 × 900 by the window's own Gfx.

#include "app/app_fixture.h"
#include "app/app_state.h"
#include "app/commands.h"
#include "app/files/open_document.h"
#include "app/frame.h"
#include "app/layout.h"
#include "app/startup.h"
#include "app/window.h"
#include "editor/selection.h"
#include "io/file_access.h"
#include "platform/platform.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_gfx.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_theme.h"
#include "support/ladder_circuit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

namespace kestrovale {
namespace {

// The tests' platform, which answers every box and dialog, with the real clock.
class BenchPlatform : public test::FakePlatform {
public:
    double now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void showError(const std::string& text) override { throw std::runtime_error(text); }
};

// The file on disk, written once per run.
// The circuit files written for this run, removed when it ends.
struct TemporaryFiles {
    std::vector<std::string> paths;
    ~TemporaryFiles() {
        std::error_code ignored;
        for (const std::string& path : paths) std::filesystem::remove(path, ignored);
    }
};
TemporaryFiles temporaryFiles;

std::string circuitFile(const std::string& name, const std::string& text) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kestrovale-bench-" + std::to_string(::getpid()) + "-" + name))
                                 .string();
    if (!std::filesystem::exists(path)) {
        if (const FileFailure failure = writeFileAtomically(path, text)) throw std::runtime_error(*failure);
        temporaryFiles.paths.push_back(path);
    }
    return path;
}

// 100,000 elements in rows of `stagesPerRow` ladder stages: one row shows a few hundred
// elements when fitted into the window, a block of 141 rows of 141 some thousands.
std::string hugeCircuit(int stagesPerRow) {
    return circuitFile("huge-" + std::to_string(stagesPerRow) + ".kesv",
                       test::ladderCircuit(100000, stagesPerRow));
}

// A ladder of `count` elements in rows of 141 stages (about square at 100,000), as a file.
std::string ladderFile(int count) {
    return circuitFile("ladder-" + std::to_string(count) + ".kesv", test::ladderCircuit(count, 141));
}

void hugeCircuitShapes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("stagesPerRow")->Arg(20000)->Arg(141);
}

struct Window {
    BenchPlatform platform;
    App app;
    QImage image{1440, 900, QImage::Format_ARGB32_Premultiplied};
    QtGfx gfx;

    Window() {
        app.platform = &platform;
        app.settings.showValues = app.settings.currentDots = true;
        layoutWindow(app);
    }
    // A frame as the window runs one: advance, then paint everything.
    void frame() {
        advanceFrame(app);
        QPainter painter(&image);
        gfx.setPainter(&painter);
        paintWindow(app, gfx);
        gfx.setPainter(nullptr);
    }
};

void BM_OpenHugeCircuitToFirstFrame(benchmark::State& state) {
    const std::string path = hugeCircuit(int(state.range(0)));
    for (auto _ : state) {
        Window window;
        openDocumentFile(window.app, path);
        window.frame();
        benchmark::DoNotOptimize(window.image.constBits());
    }
    state.SetLabel("100,000 elements, goal under 3 s");
}
BENCHMARK(BM_OpenHugeCircuitToFirstFrame)
    ->Apply(hugeCircuitShapes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_IdleRepaintOfHugeCircuit(benchmark::State& state) {
    Window window;
    openDocumentFile(window.app, hugeCircuit(int(state.range(0))));
    window.frame();
    for (auto _ : state) window.frame();
    state.SetLabel("100,000 elements, stopped, goal under 20 ms");
}
BENCHMARK(BM_IdleRepaintOfHugeCircuit)->Apply(hugeCircuitShapes)->Unit(benchmark::kMillisecond);

// A wire 2·10^7 units long carrying current, the simulation running, zoomed in on its middle.
void BM_RunningFrameOfLongWire(benchmark::State& state) {
    Window window;
    openDocumentFile(window.app,
                     circuitFile("long-wire.kesv",
                                 "Kestrovale 1\nV 0 4 0 0 0 0 1 \"U1\" v=5\nR 0 0 4 0 0 0 2 \"R1\" r=100\n"
                                 "W 4 0 20000000 0 0 0 3 \"\"\nW 20000000 0 20000000 4 0 0 4 \"\"\n"
                                 "W 20000000 4 0 4 0 0 5 \"\"\n"));
    window.app.simRunning = true;
    for (int notch = 0; notch < 6; ++notch) zoomAt(window.app.view, 800, 450, 1.15f, 1);
    for (auto _ : state) window.frame();
    state.SetLabel("current dots on 4·10^7 units of wire");
}
BENCHMARK(BM_RunningFrameOfLongWire)->Unit(benchmark::kMillisecond);

// A ladder of `count` elements with one element in `selectEvery` selected, scattered over every
// kind, seen at 10 px a unit (some thousands in the window) about a selected resistor that the
// mouse holds.
struct DraggedSelection {
    Window window;
    const Element* held = nullptr; // the selected resistor the mouse holds by its body
    FloatPoint pressed;            // the grid point of the last press
    bool away = false;             // the mouse is one unit from where it pressed

    DraggedSelection(int count, int selectEvery) {
        App& app = window.app;
        openDocumentFile(app, ladderFile(count));
        ElementList& elements = app.sim.circuit.elements;
        for (std::size_t i = 0; i < elements.size(); ++i)
            elements[i]->selected =
                (i * 2654435761U >> 16) % std::size_t(selectEvery) == 0; // a multiplicative hash
        const auto resistor = std::ranges::find_if(
            elements, [](const ElementPtr& e) { return e->selected && e->kind == KindResistor; });
        if (resistor == elements.end()) throw std::runtime_error("no selected resistor");
        held = resistor->get();
        const FloatRect& canvas = app.areas.canvas;
        app.view = {10, (canvas.left + canvas.right) / 2 - 10 * float(held->x1),
                    (canvas.top + canvas.bottom) / 2 - 10 * float(held->y1)};
        window.frame();
    }
    void mouseAt(float dx, void (*event)(App&, int, int)) {
        const FloatPoint at = gridToPixel(window.app.view, {pressed.x + dx, pressed.y});
        event(window.app, int(at.x), int(at.y));
    }
    void press() {
        pressed = {float(held->x1) + 1.4f, float(held->y1)};
        away = false;
        mouseAt(0, [](App& app, int x, int y) { windowPress(app, x, y, {}); });
    }
    // The mouse one unit right of the press, or back.
    void move() {
        away = !away;
        mouseAt(away ? 1 : 0, windowMove);
        if (!window.app.editor.selectionMoved) throw std::runtime_error("the mouse holds no selection");
    }
};

void selectedShare(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("selectEvery")->Arg(1)->Arg(10);
}

// One frame of a drag: the mouse moves the selection a unit, then the window advances and paints.
void BM_DragFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    DraggedSelection drag(count, int(state.range(1)));
    drag.press();
    drag.move(); // the first move takes the undo snapshot
    for (auto _ : state) {
        drag.move();
        drag.window.frame();
    }
    windowRelease(drag.window.app);
    state.SetLabel(count >= 100000 ? "goal under 50 ms" : "goal under 16 ms");
}
BENCHMARK(BM_DragFrame)
    ->ArgNames({"elements", "selectEvery"})
    ->ArgsProduct({{10000, 100000}, {1, 10}})
    ->Unit(benchmark::kMillisecond);

// The release after a one-unit move and the frame that follows it.
void BM_DropAfterMove(benchmark::State& state) {
    DraggedSelection drag(10000, int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        drag.press();
        drag.move();
        drag.window.frame();
        state.ResumeTiming();
        windowRelease(drag.window.app);
        drag.window.frame();
    }
    state.SetLabel("10,000 elements, goal under 100 ms");
}
BENCHMARK(BM_DropAfterMove)->Apply(selectedShare)->Unit(benchmark::kMillisecond);

// One frame after Select all (Ctrl+A) in a ladder of `elements` seen at 10 px a unit; the frame
// before it saw nothing selected.
void BM_SelectAllFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    Window window;
    openDocumentFile(window.app, ladderFile(count));
    window.app.view = {10, window.app.areas.canvas.left + 20, window.app.areas.canvas.top + 20};
    window.frame();
    for (auto _ : state) {
        state.PauseTiming();
        clearSelection(window.app.sim.circuit.elements);
        window.frame();
        state.ResumeTiming();
        runCommand(window.app, CommandSelectAll);
        window.frame();
    }
    state.SetLabel(count >= 100000 ? "goal under 50 ms" : "goal under 16 ms");
}
BENCHMARK(BM_SelectAllFrame)->ArgName("elements")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A frame of a running ladder of `elements`, seen at 10 px a unit with dots and values shown:
// everything a frame does but the steps, which the engine's own benchmarks measure.
void BM_RunningRepaint(benchmark::State& state) {
    const int count = int(state.range(0));
    Window window;
    openDocumentFile(window.app, ladderFile(count));
    window.app.view = {10, window.app.areas.canvas.left + 20, window.app.areas.canvas.top + 20};
    window.app.simRunning = true;
    window.app.speed = 0; // one step a frame
    for (int i = 0; i < 5; ++i)
        window.frame();
    for (auto _ : state)
        window.frame();
    state.SetLabel(count >= 100000 ? "" : "goal under 16 ms");
}
BENCHMARK(BM_RunningRepaint)->ArgName("elements")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Undo (Ctrl+Z) of a one-unit move of every tenth element of a ladder of 100,000 seen at 10 px a
// unit, and the frame that follows it: the simulator rebuilt, the labels laid out, the canvas
// painted. Redo comes back untimed.
void BM_UndoMoveFrame(benchmark::State& state) {
    Window window;
    App& app = window.app;
    openDocumentFile(app, hugeCircuit(141));
    app.view = {10, app.areas.canvas.left + 20, app.areas.canvas.top + 20};
    ElementList& elements = app.sim.circuit.elements;
    for (std::size_t i = 0; i < elements.size(); ++i)
        elements[i]->selected = (i * 2654435761U >> 16) % 10 == 0; // a multiplicative hash
    Workspace ws = workspace(app);
    beginMove(ws, {0, 0});
    selectionDrag(ws, {1, 0});
    selectionRelease(ws);
    window.frame();
    for (auto _ : state) {
        runCommand(app, CommandUndo);
        window.frame();
        state.PauseTiming();
        runCommand(app, CommandRedo);
        window.frame();
        state.ResumeTiming();
    }
    state.SetLabel("100,000 elements, goal under 150 ms");
}
BENCHMARK(BM_UndoMoveFrame)->Unit(benchmark::kMillisecond);

// The pointer moved over a stopped ladder of 100,000 elements seen at 10 px a unit, and the frame
// that shows what it hovers.
void BM_HoverFrame(benchmark::State& state) {
    Window window;
    App& app = window.app;
    openDocumentFile(app, hugeCircuit(141));
    app.view = {10, app.areas.canvas.left + 20, app.areas.canvas.top + 20};
    window.frame();
    const FloatRect& canvas = app.areas.canvas;
    int k = 0;
    for (auto _ : state) {
        // Over resistors, capacitors and empty grid in turn, a new grid point each time.
        const int x = int(canvas.left) + 40 + 7 * (k % 100), y = int(canvas.top) + 40 + 3 * (k % 37);
        ++k;
        windowMove(app, x, y);
        window.frame();
    }
    state.SetLabel("100,000 elements");
}
BENCHMARK(BM_HoverFrame)->Unit(benchmark::kMillisecond);

// The painter alone (no frame advance; painted as while running, so nothing is kept) with about
// `visible` elements in the canvas: ladders of five-element stages, unlabelled at 6 px a unit or
// with their values at 9 px, where labels become legible (2,000 of the 3,360 elements carry one).
void BM_PaintVisibleElements(benchmark::State& state) {
    const bool labelled = state.range(0) != 0;
    const int count = labelled ? 3362 : 5002, perRow = labelled ? 42 : 60;
    Window window;
    App& app = window.app;
    app.settings.showValues = labelled;
    openDocumentFile(
        app, circuitFile("painted-" + std::to_string(count) + ".kesv", test::ladderCircuit(count, perRow)));
    app.view = {labelled ? 9.0f : 6.0f, app.areas.canvas.left + 20, app.areas.canvas.top + 20};
    app.simRunning = true;
    window.frame();
    app.simRunning = true;
    for (auto _ : state) {
        QPainter painter(&window.image);
        window.gfx.setPainter(&painter);
        paintWindow(app, window.gfx);
        window.gfx.setPainter(nullptr);
    }
    state.SetLabel(labelled ? "2,000 labelled in sight, goal under 16 ms"
                            : "5,000 unlabelled in sight, goal under 16 ms");
}
BENCHMARK(BM_PaintVisibleElements)->ArgName("labelled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Rows of RC stages (resistor, capacitor, ground) fed by an AC source: `elements` in all.
std::string rcLadder(int elements, int stagesPerRow) {
    std::string text = "Kestrovale 1\nAC 0 2 0 0 0 0 1 \"G1\" amp=5 freq=1000\nGND 0 2 0 3 0 0 2 \"\"\n";
    int id = 3;
    const auto line = [&](const std::string& tag, int xa, int ya, int xb, int yb,
                          const std::string& parameters) {
        text += tag + " " + std::to_string(xa) + " " + std::to_string(ya) + " " + std::to_string(xb) + " " +
                std::to_string(yb) + " 0 0 " + std::to_string(id++) + " \"\" " + parameters + "\n";
    };
    const int stages = (elements - 2) / 3;
    for (int row = 1; row * stagesPerRow < stages; ++row)
        line("W", 0, 5 * row - 5, 0, 5 * row, "");
    for (int stage = 0; stage < stages; ++stage) {
        const int x = 3 * (stage % stagesPerRow) + 3, y = 5 * (stage / stagesPerRow);
        line("R", x - 3, y, x, y, "r=1000");
        line("C", x, y, x, y + 2, "c=1e-06");
        line("GND", x, y + 2, x, y + 3, "");
    }
    return text;
}

// Steps per CPU second of a running window (frames of up to 28 ms of steps, each painted) against
// the engine stepping alone, on an RC ladder of `elements` fitted into the window.
void BM_RunningWindowStepRate(benchmark::State& state) {
    const int count = int(state.range(0));
    Window window;
    App& app = window.app;
    openDocumentFile(app, circuitFile("rc-" + std::to_string(count) + ".kesv", rcLadder(count, 141)));
    app.speed = 1;
    app.simRunning = true;
    window.frame();
    // CPU time of this thread: the machine may be shared, and the comparison is of work done.
    const auto seconds = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    double windowRate = 0, headlessRate = 0;
    for (auto _ : state) {
        const double simulatedBefore = app.sim.time;
        double start = seconds();
        for (int frame = 0; frame < 20; ++frame)
            window.frame();
        windowRate = (app.sim.time - simulatedBefore) / app.sim.dt / (seconds() - start);
        int steps = 0;
        start = seconds();
        while (seconds() - start < 0.5) {
            if (!app.sim.step()) throw std::runtime_error("a step failed");
            ++steps;
        }
        headlessRate = steps / (seconds() - start);
    }
    state.counters["window_steps_per_s"] = windowRate;
    state.counters["headless_steps_per_s"] = headlessRate;
    state.counters["window_percent"] = 100 * windowRate / headlessRate;
    state.SetLabel("RC ladder, goal: the window at least 80 % of the engine alone");
}
BENCHMARK(BM_RunningWindowStepRate)
    ->ArgName("elements")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

double processSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void processEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The real window with the huge circuit, shown and left alone: the CPU it takes while stopped.
void BM_StoppedWindowCpu(benchmark::State& state) {
    App app;
    MainWindow* window = nullptr;
    QtPlatform platform([&] {
        requestRedraw(app);
        if (window) window->scheduleFrame();
    });
    app.platform = &platform;
    MainWindow shown(app);
    window = &shown;
    platform.dialogParent = window;
    window->placeOnScreen();
    CommandLine commandLine;
    commandLine.file = hugeCircuit(141);
    startApp(app, commandLine, false, systemTheme());
    window->show();
    window->scheduleFrame();
    processEventsFor(1000); // opening and the first frames
    for (auto _ : state) {
        const double before = processSeconds();
        processEventsFor(2000);
        state.counters["cpu_percent"] = (processSeconds() - before) / 2.0 * 100;
    }
    state.SetLabel("100,000 elements, 2 s without input, goal 0 %");
}
BENCHMARK(BM_StoppedWindowCpu)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace kestrovale

// One application for every benchmark, offscreen unless the environment names a platform.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
