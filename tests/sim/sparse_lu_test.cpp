#include "sim/sparse_lu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <random>

namespace kestrovale {
namespace {

// A random sparse system with a few entries per row, kept solvable by a modest diagonal that
// often loses to off-diagonal entries, so rows really get exchanged. The entries go into the
// static stage; `work` holds what an iteration adds on top.
struct RandomSystem {
    int n;
    std::vector<std::vector<double>> dense;
    SparseLu sparse;
    std::vector<std::pair<int, int>> workEntries;

    RandomSystem(int size, unsigned seed) : n(size), dense(size, std::vector<double>(size, 0)) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> value(-1, 1);
        std::uniform_int_distribution<int> column(0, size - 1);
        sparse.resize(size);
        sparse.beginStatic();
        for (int r = 0; r < size; ++r) {
            put(r, r, 0.5 + value(random) * 0.1);
            for (int k = 0; k < 3; ++k) put(r, column(random), value(random) * 2);
        }
        for (int k = 0; k < size; ++k) workEntries.emplace_back(column(random), column(random));
        sparse.beginWork();
    }
    void put(int r, int c, double v) {
        dense[r][c] += v;
        sparse.add(r, c, v);
    }
    // One iteration's work stamps, each scaled by `scale`; the dense copy follows.
    void stampWork(const std::vector<std::vector<double>>& base, double scale) {
        dense = base;
        sparse.beginWork();
        for (auto [r, c] : workEntries) put(r, c, scale);
    }
    // |A·x − b| relative to |A|·|x| + |b| in the largest row of each: the normwise backward
    // error, a few units of rounding for a stable solve whatever the condition of the matrix.
    double residual(const std::vector<double>& x, const std::vector<double>& b) const {
        double worst = 0, normA = 0, normX = 0, normB = 0;
        for (int r = 0; r < n; ++r) {
            double sum = 0, rowNorm = 0;
            for (int c = 0; c < n; ++c) {
                sum += dense[r][c] * x[c];
                rowNorm += std::fabs(dense[r][c]);
            }
            worst = std::max(worst, std::fabs(sum - b[r]));
            normA = std::max(normA, rowNorm);
            normX = std::max(normX, std::fabs(x[r]));
            normB = std::max(normB, std::fabs(b[r]));
        }
        return worst / (normA * normX + normB);
    }
    double solveResidual() {
        std::vector<double> b(n);
        for (int i = 0; i < n; ++i) b[i] = std::sin(i + 1.0);
        std::vector<double> x = b;
        if (!sparse.factor(1e-18)) return INFINITY;
        sparse.solve(x);
        return residual(x, b);
    }
};

TEST(SparseLu, SolvesRandomSystemsAcrossSizes) {
    for (int n : {1, 2, 7, 60, 300}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            RandomSystem system(n, seed * 100 + n);
            EXPECT_LT(system.solveResidual(), 1e-9) << n << " " << seed;
        }
    }
}

TEST(SparseLu, FactorsServeManyRightHandSides) {
    RandomSystem system(40, 7);
    ASSERT_TRUE(system.sparse.factor(1e-18));
    for (int k = 0; k < 3; ++k) {
        std::vector<double> b(40, double(k)), x;
        b[k] = 5;
        x = b;
        system.sparse.solve(x);
        EXPECT_LT(system.residual(x, b), 1e-12);
    }
}

// Iterations whose values move by orders of magnitude: the refactorisation keeps the old pivot
// order, and a solve whose residual shows that order no longer fits is done with new pivots.
TEST(SparseLu, IterationsWithMovingValuesStayAccurate) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        RandomSystem system(80, seed);
        const auto base = system.dense;
        for (const double scale : {0.0, 1e-6, 1e3, 1.0, 1e8, 1e-3}) {
            system.stampWork(base, scale);
            EXPECT_LT(system.solveResidual(), 1e-10) << seed << " " << scale;
        }
    }
}

// The recorded slots are only a shortcut: stamps in another order, or on an entry the pattern did
// not have, land where they belong.
TEST(SparseLu, StampsInAnotherOrderOrOnNewEntriesLandRight) {
    RandomSystem system(30, 5);
    const auto base = system.dense;
    system.stampWork(base, 0.25);
    ASSERT_LT(system.solveResidual(), 1e-9);
    std::ranges::reverse(system.workEntries);
    system.workEntries.emplace_back(0, 29);
    system.workEntries.emplace_back(29, 0);
    system.stampWork(base, 0.5);
    EXPECT_LT(system.solveResidual(), 1e-9);
    EXPECT_EQ(system.sparse.workAt(0, 29), base[0][29] + 0.5 * double(std::ranges::count(system.workEntries, std::pair{0, 29})));
}

TEST(SparseLu, SingularAndTinyPivotsFail) {
    const auto factors = [](int n, std::vector<std::tuple<int, int, double>> entries) {
        SparseLu matrix;
        matrix.resize(n);
        matrix.beginStatic();
        for (auto [r, c, v] : entries) matrix.add(r, c, v);
        matrix.beginWork();
        return matrix.factor(1e-18);
    };
    EXPECT_FALSE(factors(3, {{0, 0, 1}, {1, 0, 1}, {2, 2, 1}})); // empty column
    EXPECT_FALSE(factors(2, {{0, 0, 1}, {1, 1, 1e-19}}));
    EXPECT_FALSE(factors(1, {{0, 0, std::nan("")}}));
    EXPECT_TRUE(factors(2, {{0, 1, 3}, {1, 0, 2}})); // needs the rows exchanged
}

} // namespace
} // namespace kestrovale
