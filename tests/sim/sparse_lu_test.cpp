#include "sim/sparse_lu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace kestrovale {
namespace {

// A random sparse system with a few entries per row, kept solvable by a modest diagonal that
// often loses to off-diagonal entries, so rows really get exchanged.
struct RandomSystem {
    int n;
    std::vector<std::vector<double>> dense;
    SparseLu sparse;

    RandomSystem(int size, unsigned seed) : n(size), dense(size, std::vector<double>(size, 0)) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> value(-1, 1);
        std::uniform_int_distribution<int> column(0, size - 1);
        sparse.resize(size);
        for (int r = 0; r < size; ++r) {
            put(r, r, 0.5 + value(random) * 0.1);
            for (int k = 0; k < 3; ++k) put(r, column(random), value(random) * 2);
        }
    }
    void put(int r, int c, double v) {
        dense[r][c] += v;
        sparse.add(r, c, v);
    }
    double residual(const std::vector<double>& x, const std::vector<double>& b) const {
        double worst = 0;
        for (int r = 0; r < n; ++r) {
            double sum = 0;
            for (int c = 0; c < n; ++c) sum += dense[r][c] * x[c];
            worst = std::max(worst, std::fabs(sum - b[r]));
        }
        return worst;
    }
};

TEST(SparseLu, SolvesRandomSystemsAcrossSizes) {
    for (int n : {1, 2, 7, 60, 300}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            RandomSystem system(n, seed * 100 + n);
            std::vector<double> b(n), x, scratch;
            for (int i = 0; i < n; ++i) b[i] = std::sin(i + 1.0);
            x = b;
            ASSERT_TRUE(system.sparse.factor(1e-18)) << n << " " << seed;
            system.sparse.solve(x, scratch);
            EXPECT_LT(system.residual(x, b), 1e-8) << n << " " << seed;
        }
    }
}

TEST(SparseLu, FactorsServeManyRightHandSides) {
    RandomSystem system(40, 7);
    ASSERT_TRUE(system.sparse.factor(1e-18));
    std::vector<double> scratch;
    for (int k = 0; k < 3; ++k) {
        std::vector<double> b(40, double(k)), x = b;
        b[k] = 5;
        x = b;
        system.sparse.solve(x, scratch);
        EXPECT_LT(system.residual(x, b), 1e-9);
    }
}

TEST(SparseLu, SingularAndTinyPivotsFail) {
    SparseLu emptyColumn;
    emptyColumn.resize(3);
    emptyColumn.add(0, 0, 1);
    emptyColumn.add(1, 0, 1);
    emptyColumn.add(2, 2, 1);
    EXPECT_FALSE(emptyColumn.factor(1e-18));

    SparseLu tiny;
    tiny.resize(2);
    tiny.add(0, 0, 1);
    tiny.add(1, 1, 1e-19);
    EXPECT_FALSE(tiny.factor(1e-18));

    SparseLu notFinite;
    notFinite.resize(1);
    notFinite.add(0, 0, std::nan(""));
    EXPECT_FALSE(notFinite.factor(1e-18));
}

TEST(SparseLu, AssignAndZeroKeepThePattern) {
    SparseLu a, b;
    a.resize(2);
    a.add(0, 1, 3);
    a.add(1, 0, 2);
    b.assign(a);
    EXPECT_EQ(b.at(0, 1), 3);
    EXPECT_EQ(b.at(1, 0), 2);
    EXPECT_EQ(b.at(0, 0), 0);
    b.zero();
    EXPECT_EQ(b.at(0, 1), 0);
    EXPECT_EQ(a.at(0, 1), 3);
    // Row exchange needed: the first column's only entry sits in the second row.
    ASSERT_TRUE(a.factor(1e-18));
    std::vector<double> x = {6, 4}, scratch;
    a.solve(x, scratch);
    EXPECT_DOUBLE_EQ(x[0], 2);
    EXPECT_DOUBLE_EQ(x[1], 2);
}

} // namespace
} // namespace kestrovale
