// Geometry at the edges of the integer grid, and a very large circuit file.

#include "app/app_fixture.h"
#include "app/files/open_document.h"
#include "app/window.h"
#include "io/document.h"
#include "model/timebase.h"
#include "render/canvas.h"
#include "render/draw_context.h"
#include "render/labels.h"
#include "render/recording_gfx.h"
#include "sim/sim.h"
#include "support/ladder_circuit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace kestrovale {
namespace {

constexpr int gridMax = INT_MAX, gridMin = INT_MIN;

TEST(ExtremeInput, FixedShapePinsAtTheGridLimitsSaturate) {
    for (int kind = 0; kind < kindCount; ++kind) {
        for (int corner : {gridMax, gridMin}) {
            for (int rotation = 0; rotation < 4; ++rotation) {
                ElementPtr e = createElement(kind);
                e->x1 = e->y1 = e->x2 = e->y2 = corner;
                e->rotation = rotation;
                e->mirrored = rotation % 2 == 1;
                for (int pin = 0; pin < e->pinCount(); ++pin) {
                    const IntPoint p = e->pinPosition(pin);
                    // A pin beyond the grid's edge stays on the edge instead of wrapping around.
                    EXPECT_LE(std::abs(double(p.x) - corner), 8) << kind;
                    EXPECT_LE(std::abs(double(p.y) - corner), 8) << kind;
                }
                const FloatRect box = e->bounds();
                EXPECT_TRUE(std::isfinite(box.left) && std::isfinite(box.bottom));
                EXPECT_TRUE(e->hitTest({float(corner), float(corner)}, 0.5f) || !e->isTwoPoint());
            }
        }
    }
}

TEST(ExtremeInput, CircuitSpanningTheWholeGridSimulates) {
    auto document = parseDocument("Kestrovale 1\n"
                                  "V -2147483648 0 2147483647 0 0 0 1 \"\"\n"
                                  "R 2147483647 0 2147483647 -2147483648 0 0 2 \"\"\n"
                                  "W 2147483647 -2147483648 -2147483648 0 0 0 3 \"\"\n"
                                  "OA 2147483647 2147483647 0 0 3 1 4 \"\"\n"
                                  "GND -2147483648 0 0 0 0 0 5 \"\"\n",
                                  defaultTimeBaseIndex);
    ASSERT_TRUE(document.has_value());
    Sim sim;
    sim.circuit = std::move(document->circuit);
    ASSERT_TRUE(sim.step()) << sim.error;
    sim.refreshReadings();
    EXPECT_NEAR(sim.circuit.elements[1]->current(), 9e-3, 1e-9);
}

// Every kind with its points on the corners of the grid, or reaching from one corner to the
// opposite one, is laid out and drawn with its labels and current dots: no arithmetic of the
// drawing may overflow (the sanitizer build checks) and every stroke stays a finite number.
TEST(ExtremeInput, EveryKindDrawsAtTheGridLimits) {
    const IntPoint corners[] = {
        {gridMin, gridMin}, {gridMax, gridMax}, {gridMin, gridMax}, {gridMax, gridMin}};
    Sim sim;
    for (int kind = 0; kind < kindCount; ++kind) {
        for (const IntPoint a : corners) {
            for (const IntPoint b : {a, IntPoint{-1 - a.x, -1 - a.y}}) {
                ElementPtr e = createElement(kind);
                e->x1 = a.x, e->y1 = a.y, e->x2 = b.x, e->y2 = b.y;
                e->label = "X1";
                e->currentValue = 0.01;
                e->dotPhases.assign(std::max(1, e->pinCount()), 0.5f);
                sim.circuit.add(std::move(e));
            }
        }
    }
    DrawContext context;
    context.showValues = context.currentDots = context.voltageColours = true;
    PaintLayout layout;
    layout.update(sim.circuit.elements, {.showValues = true});
    for (const std::optional<FloatRect> surface :
         {std::optional<FloatRect>(), std::optional<FloatRect>({0, 0, 1000, 800})}) {
        RecordingGfx gfx;
        gfx.surfaceArea = surface;
        drawCircuit(gfx, sim, context, &layout);
        for (const Call& call : gfx.calls)
            for (const FloatPoint& p : call.points)
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << int(call.op);
    }
    const FloatRect bounds = circuitBounds(sim.circuit.elements, true);
    EXPECT_LE(bounds.left, float(gridMin));
    EXPECT_GE(bounds.right, float(gridMax));
}

// The window shows such a circuit, its grid and its labels, fitted or zoomed in on a corner.
TEST(ExtremeInput, TheWindowPaintsACircuitSpanningTheGrid) {
    test::FakePlatform platform;
    App app;
    app.platform = &platform;
    layoutWindow(app);
    app.settings.showValues = app.settings.currentDots = true;
    ASSERT_TRUE(loadDocumentText(app,
                                 "Kestrovale 1\n"
                                 "V -2147483648 -2147483648 2147483647 2147483647 0 0 1 \"U1\"\n"
                                 "R 2147483647 2147483647 2147483643 2147483647 0 0 2 \"R1\"\n"
                                 "W -2147483648 2147483647 2147483647 -2147483648 0 0 3 \"\"\n",
                                 ""));
    for (int zoom = 0; zoom < 3; ++zoom) {
        RecordingGfx gfx;
        paintWindow(app, gfx);
        EXPECT_GT(gfx.callsOf(Op::Circle).size(), 100u); // the grid's dots at least
        app.view.scale = 40;
        app.view.originX = app.view.originY = -2147483647.0f * 40;
    }
}

// 100,000 elements: a 20,000-stage ladder of resistor, capacitor, diode clamp, wire and ground.
TEST(ExtremeInput, HundredThousandElementsOpenStepAndSave) {
    const std::string text = test::ladderCircuit(100000, 100000);
    auto document = parseDocument(text, defaultTimeBaseIndex);
    ASSERT_TRUE(document.has_value());
    ASSERT_EQ(document->circuit.elements.size(), 100000u);
    Sim sim;
    sim.circuit = std::move(document->circuit);
    ASSERT_TRUE(sim.step()) << sim.error;
    EXPECT_TRUE(sim.sparse);
    sim.refreshReadings();
    const std::string saved = documentText(sim.circuit.elements, document->settings);
    auto reread = parseDocument(saved, defaultTimeBaseIndex);
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(documentText(reread->circuit.elements, reread->settings), saved);
}

} // namespace
} // namespace kestrovale
