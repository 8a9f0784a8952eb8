// The complex solver of the frequency response: dense and sparse give the same answer, keep it
// when the values change under old pivots, and refuse a singular matrix.

#include "sim/complex_lu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrovale {
namespace {

// A ladder's matrix with a coupling across it: every row i has i−1, i, i+1 and the last column.
struct System {
    int n;
    std::vector<std::pair<int, int>> positions;
    std::vector<Complex> values; // one per position

    explicit System(int n, double omega) : n(n) {
        for (int i = 0; i < n; ++i) {
            add(i, i, {2 + 0.1 * i, omega * (1 + i % 3)});
            if (i > 0) add(i, i - 1, {-1, 0.2});
            if (i + 1 < n) add(i, i + 1, {-1, -0.3 * omega});
            add(i, n - 1, {0.01, 0.001 * i}); // repeats the diagonal on the last row
        }
    }
    void add(int row, int column, Complex value) {
        positions.emplace_back(row, column);
        values.push_back(value);
    }
    // A·x for the exact x of the test.
    std::vector<Complex> times(const std::vector<Complex>& x) const {
        std::vector<Complex> b(static_cast<std::size_t>(n));
        for (std::size_t k = 0; k < positions.size(); ++k)
            b[std::size_t(positions[k].first)] += values[k] * x[std::size_t(positions[k].second)];
        return b;
    }
};

std::vector<Complex> exact(int n) {
    std::vector<Complex> x;
    for (int i = 0; i < n; ++i)
        x.emplace_back(std::sin(i + 1.0), std::cos(3.0 * i));
    return x;
}

// Loads the system's values into the solver's slots and solves A·x = A·exact.
double solveError(ComplexLu& lu, const std::vector<int>& slots, const System& system) {
    std::ranges::fill(lu.values(), Complex{});
    for (std::size_t k = 0; k < slots.size(); ++k)
        lu.values()[std::size_t(slots[k])] += system.values[k];
    EXPECT_TRUE(lu.factor(1e-18));
    const std::vector<Complex> x = exact(system.n);
    std::vector<Complex> b = system.times(x);
    lu.solve(b);
    double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        worst = std::max(worst, std::abs(b[i] - x[i]));
    return worst;
}

class ComplexSolvers : public ::testing::TestWithParam<bool> {};

TEST_P(ComplexSolvers, SolveAtFrequencyAfterFrequency) {
    ComplexLu lu;
    const System first(60, 1);
    const std::vector<int> slots = lu.setPattern(first.n, first.positions, GetParam());
    EXPECT_LT(solveError(lu, slots, first), 1e-12);
    // Another frequency with the same pattern, then one where the diagonal no longer dominates:
    // the pivots of the first factorisation would lose accuracy there.
    EXPECT_LT(solveError(lu, slots, System(60, 50)), 1e-12);
    System turned(60, 1e-3);
    for (std::size_t k = 0; k < turned.positions.size(); ++k)
        if (turned.positions[k].first == turned.positions[k].second) turned.values[k] *= 1e-9;
    EXPECT_LT(solveError(lu, slots, turned), 1e-8);
}

TEST_P(ComplexSolvers, RefuseASingularMatrix) {
    ComplexLu lu;
    const std::vector<int> slots = lu.setPattern(3, {{0, 0}, {1, 1}, {2, 0}, {0, 2}}, GetParam());
    lu.values()[std::size_t(slots[0])] = 1;
    lu.values()[std::size_t(slots[1])] = Complex(0, 2);
    EXPECT_FALSE(lu.factor(1e-18)); // the last row and column hold nothing that can pivot
}

INSTANTIATE_TEST_SUITE_P(DenseAndSparse, ComplexSolvers, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Sparse" : "Dense";
                         });

} // namespace
} // namespace kestrovale
