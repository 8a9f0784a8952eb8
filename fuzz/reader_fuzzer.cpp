// Feeds arbitrary bytes through the whole open path (byte-order mark, circuit reader,
// directives) and checks that saving what was read is stable: writing, reading and writing
// again gives the same bytes. Then it runs what was read as the window would: a few simulation
// steps, the wire currents and current dots, the label layout and the drawing of the circuit,
// once whole and once through a window, so that faults of the engine and of drawing are found too.

#include "io/document.h"
#include "model/timebase.h"
#include "render/canvas.h"
#include "render/draw_context.h"
#include "render/labels.h"
#include "render/recording_gfx.h"
#include "sim/sim.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace kestrovale;

namespace {

void checkSavingIsStable(const LoadedDocument& first) {
    const std::string written = documentText(first.circuit.elements, first.settings);
    const auto second = parseDocument(written, defaultTimeBaseIndex);
    if (!second) {
        std::fprintf(stderr, "written text was rejected:\n%s\n", written.c_str());
        std::abort();
    }
    const std::string rewritten = documentText(second->circuit.elements, second->settings);
    if (rewritten != written) {
        std::fprintf(stderr, "not stable:\n--- first\n%s\n--- second\n%s\n", written.c_str(), rewritten.c_str());
        std::abort();
    }
}

void draw(const Sim& sim, const PaintLayout& layout, bool throughAWindow) {
    RecordingGfx gfx;
    if (throughAWindow && !sim.circuit.elements.empty()) {
        const Element& first = *sim.circuit.elements.front();
        gfx.originX = 720 - float(first.x1) * gfx.scale;
        gfx.originY = 450 - float(first.y1) * gfx.scale;
        gfx.surfaceArea = FloatRect{0, 0, 1440, 900};
    }
    DrawContext context;
    context.showValues = context.currentDots = context.voltageColours = true;
    drawCircuit(gfx, sim, context, &layout);
}

void runAndDraw(LoadedDocument& document) {
    Sim sim;
    sim.circuit = std::move(document.circuit);
    sim.dt = document.settings.dt;
    for (int step = 0; step < 3 && sim.step(); ++step) {
    }
    sim.refreshReadings();
    for (const ElementPtr& e : sim.circuit.elements) e->animateDots(0.016f, 1000);
    PaintLayout layout;
    layout.update(sim.circuit.elements, {.showValues = true});
    draw(sim, layout, false);
    draw(sim, layout, true);
    circuitBounds(sim.circuit.elements, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    dropByteOrderMark(bytes);
    auto document = parseDocument(bytes, defaultTimeBaseIndex);
    if (!document) return 0;
    checkSavingIsStable(*document);
    runAndDraw(*document);
    return 0;
}
