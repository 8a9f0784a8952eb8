// Geometry at the edges of the integer grid, and a very large circuit file.

#include "app/document.h"
#include "instruments/timebase.h"
#include "sim/sim.h"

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
    EXPECT_NEAR(sim.circuit.elements[1]->current(), 9e-3, 1e-9);
    sim.computeWireCurrents();
}

} // namespace
} // namespace kestrovale
