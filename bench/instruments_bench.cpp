// What the instruments cost: the oscilloscope's sampling measured against the simulation steps
// of the RC example it rides on (it must stay under 5 %), and painting the oscilloscope strip and
// the Waveforms view of a 1-second run with the window's own drawing code (each within a frame).

#include "instruments/scope.h"
#include "instruments/waveforms.h"
#include "instruments/waveforms_view.h"
#include "io/document.h"
#include "platform/qt/qt_gfx.h"
#include "platform/qt/qt_image.h"
#include "render/theme.h"
#include "sim/sim.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <stdexcept>
#include <string>

namespace kestrovale {
namespace {

LoadedDocument example(const std::string& file) {
    std::string bytes;
    if (readDocumentFile(std::string(KESTROVALE_EXAMPLES) + "/" + file, bytes))
        throw std::runtime_error("cannot read " + file);
    std::optional<LoadedDocument> document = parseDocument(bytes, 12);
    if (!document) throw std::runtime_error("not a circuit: " + file);
    return std::move(*document);
}

Sim exampleSim(const std::string& file) {
    LoadedDocument document = example(file);
    Sim sim;
    sim.circuit = std::move(document.circuit);
    sim.dt = document.settings.dt;
    return sim;
}

// Six traces on the RC example: voltage, current and power of its generator and capacitor.
Oscilloscope sixTraces(const Sim& sim) {
    Oscilloscope scope;
    for (int id : {1, 3})
        for (int quantity : {QuantityVoltage, QuantityCurrent, QuantityPower})
            addTrace(scope, sim, id, quantity);
    return scope;
}

// Steps of the RC example; with `timePerDivision` above zero the six traces are sampled after each
// step as the frame does. At 1 ms per division a sample is due after every step, the worst case.
void rcSteps(benchmark::State& state, double timePerDivision) {
    Sim sim = exampleSim("rc_charging.kesv");
    Oscilloscope scope = sixTraces(sim);
    for (auto _ : state) {
        if (!sim.step()) throw std::runtime_error("the RC example failed");
        if (timePerDivision > 0) sampleScope(scope, sim.time, timePerDivision);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RcSteps(benchmark::State& state) {
    rcSteps(state, 0);
}
void BM_RcStepsSamplingSixTraces(benchmark::State& state) {
    rcSteps(state, double(state.range(0)) * 1e-3);
}
// One due sample of the six traces alone, on a settled RC example: what each sampled step adds.
// Loaded machines blur the small difference between the two benchmarks above; this one shows it.
void BM_SampleSixTraces(benchmark::State& state) {
    Sim sim = exampleSim("rc_charging.kesv");
    Oscilloscope scope = sixTraces(sim);
    for (int n = 0; n < 100; ++n)
        if (!sim.step()) throw std::runtime_error("the RC example failed");
    double time = sim.time;
    for (auto _ : state) {
        time += 1e-3; // past the spacing of 1 ms per division, so every call samples
        sampleScope(scope, time, 1e-3);
    }
    benchmark::DoNotOptimize(scope.traces.data());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RcSteps);
BENCHMARK(BM_RcStepsSamplingSixTraces)->Arg(1)->Arg(10);
BENCHMARK(BM_SampleSixTraces);

// Paints into an image the size of the window's area, as the window does every frame.
template <class Paint> void paintFrames(benchmark::State& state, int width, int height, Paint paint) {
    OffscreenApplication application;
    setPalette(true);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        QtGfx gfx(painter);
        paint(gfx);
    }
}

void BM_PaintScopeStrip(benchmark::State& state) {
    Sim sim = exampleSim("rc_charging.kesv");
    Oscilloscope scope = sixTraces(sim);
    while (sim.time < 0.3 && sim.step())
        sampleScope(scope, sim.time, 0.01); // every ring full
    const ScopeView view{{0, 0, 1204, 270}, 1, 600, 150, sim.time, 0.01};
    paintFrames(state, 1204, 270, [&](Gfx& gfx) { paintScope(gfx, scope, view); });
}
BENCHMARK(BM_PaintScopeStrip)->Unit(benchmark::kMillisecond);

// The Waveforms view of a run of an example over `span` seconds, cursor set, in a 1440 × 900
// window.
void paintWaveforms(benchmark::State& state, const std::string& file, double span) {
    LoadedDocument document = example(file);
    Sim sim;
    sim.circuit = std::move(document.circuit);
    sim.dt = document.settings.dt;
    Waveforms waves;
    WaveformRun run;
    run.span = span;
    run.step = sim.dt;
    run.scopeTraces = document.settings.scopeTraces;
    std::string message;
    if (!runWaveforms(sim, waves, run, message)) throw std::runtime_error(message);
    waves.cursorTime = 0.5;
    WaveformsLayout layout;
    layoutWaveforms(layout, waves, {0, 0, 1440, 824}, 1);
    paintFrames(state, 1440, 824, [&](Gfx& gfx) { drawWaveforms(gfx, waves, layout, {700, 400}); });
    state.counters["samples"] = double(waves.waveTimes.size() * waves.waveTraces.size());
}

void BM_PaintWaveformsRc(benchmark::State& state) {
    paintWaveforms(state, "rc_charging.kesv", 1);
}
// A square wave of 7 Hz and two more traces; over 50 s its 345 periods fill every pixel column
// with edges, the hardest curve to draw.
void BM_PaintWaveforms555(benchmark::State& state) {
    paintWaveforms(state, "astable_555.kesv", double(state.range(0)));
}
BENCHMARK(BM_PaintWaveformsRc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintWaveforms555)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrovale

BENCHMARK_MAIN();
