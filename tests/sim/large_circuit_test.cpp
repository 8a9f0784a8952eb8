// Large circuits take the sparse factorisation; it must agree with the dense one.

#include "sim/sim_fixture.h"
#include "robustness/random_circuit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrovale {
namespace {

using test::simFromText;

// n stages of 1 kΩ in series with 1 µF to ground, and a diode clamp on every node, fed by a
// 1 kHz sine of 5 V.
std::string clampedLadder(int stages) {
    std::string text = "AC 0 2 0 0 0 0 1 \"\" amp=5 freq=1000\nGND 0 2 0 3 0 0 2 \"\"\n";
    int id = 3;
    for (int i = 0; i < stages; ++i) {
        const std::string x0 = std::to_string(2 * i), x1 = std::to_string(2 * i + 2);
        text += "R " + x0 + " 0 " + x1 + " 0 0 0 " + std::to_string(id++) + " \"\" r=1000\n";
        text += "C " + x1 + " 0 " + x1 + " 2 0 0 " + std::to_string(id++) + " \"\" c=1e-06\n";
        text += "D " + x1 + " 0 " + x1 + " 2 0 0 " + std::to_string(id++) + " \"\"\n";
        text += "GND " + x1 + " 2 " + x1 + " 3 0 0 " + std::to_string(id++) + " \"\"\n";
    }
    return text;
}

// The two factorisations eliminate in different orders, so they agree to rounding of the matrix:
// `relative` of a well-conditioned solution. A random circuit may be far from that (a node held
// only by the 1e-10 S floating conductance next to kilosiemens), and a Newton iteration may then
// end one iteration sooner on one of them; there they must agree within Newton's own tolerance,
// (1e-3 here: a random circuit may hold tens of megavolts), and only while both converge, since a step at the iteration limit is any iterate.
void expectSameSolutions(Sim& dense, Sim& sparse, int steps, double relative) {
    for (int s = 0; s < steps; ++s) {
        const bool denseOk = dense.step(), sparseOk = sparse.step();
        ASSERT_EQ(denseOk, sparseOk) << s;
        ASSERT_EQ(dense.error, sparse.error);
        if (!denseOk || dense.nonConvergedSteps > 0 || sparse.nonConvergedSteps > 0) return;
        for (std::size_t i = 0; i < dense.x.size(); ++i)
            ASSERT_NEAR(sparse.x[i], dense.x[i], relative * (1 + std::fabs(dense.x[i]))) << "step " << s << " unknown " << i;
    }
}

TEST(LargeCircuits, SparseAgreesWithDenseOnANonlinearLadder) {
    Sim dense = simFromText(clampedLadder(20), 1e-5), sparse = simFromText(clampedLadder(20), 1e-5);
    sparse.denseLimit = 0;
    expectSameSolutions(dense, sparse, 300, 1e-9);
    EXPECT_TRUE(sparse.sparse);
    EXPECT_FALSE(dense.sparse);
    EXPECT_EQ(sparse.nonConvergedSteps, dense.nonConvergedSteps);
}

// Normal parameter values only: with infinities and NaN the two factorisations may report a
// failure through different messages, since the dense one also multiplies the zeros.
TEST(LargeCircuits, SparseAgreesWithDenseOnRandomCircuits) {
    test::RandomCircuits random(99, false);
    for (int c = 0; c < 200; ++c) {
        Sim dense, sparse;
        dense.circuit = random.make(c % kindCount);
        std::vector<std::string> directives;
        textToCircuit(circuitToText(dense.circuit.elements, 1e-5, false, {}), sparse.circuit.elements, directives);
        dense.denseLimit = 1 << 20;
        sparse.denseLimit = 0;
        expectSameSolutions(dense, sparse, 50, 1e-3);
    }
}

TEST(LargeCircuits, ThousandStageLadderRunsSparse) {
    Sim sim = simFromText(clampedLadder(1000), 1e-5);
    for (int s = 0; s < 20; ++s) ASSERT_TRUE(sim.step()) << sim.error;
    EXPECT_TRUE(sim.sparse);
    EXPECT_TRUE(sim.staticMatrix.empty());
    EXPECT_EQ(sim.nonConvergedSteps, 0);
}

} // namespace
} // namespace kestrovale
