#include "sim/fixed_pivot_lu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <ostream>
#include <vector>

namespace kestrovale {
namespace {

// A dense row-major matrix handed over as compressed columns, its values in pattern order.
struct Pattern {
    std::vector<int> columnStart{0}, rowIndex;
    std::vector<double> values;

    explicit Pattern(const std::vector<std::vector<double>>& dense) {
        const std::size_t n = dense.size();
        for (std::size_t c = 0; c < n; ++c) {
            for (std::size_t r = 0; r < n; ++r) {
                if (dense[r][c] == 0) continue;
                rowIndex.push_back(int(r));
                values.push_back(dense[r][c]);
            }
            columnStart.push_back(int(rowIndex.size()));
        }
    }
    std::vector<int> positions() const {
        std::vector<int> p(values.size());
        std::iota(p.begin(), p.end(), 0);
        return p;
    }
};

std::vector<double> times(const std::vector<std::vector<double>>& a, const std::vector<double>& x) {
    std::vector<double> b(a.size(), 0);
    for (std::size_t r = 0; r < a.size(); ++r)
        for (std::size_t c = 0; c < a.size(); ++c) b[r] += a[r][c] * x[c];
    return b;
}

struct OrderCase {
    const char* name;
    std::vector<std::vector<double>> matrix;
    std::vector<int> rowOrder, columnOrder;
    double largestMultiplier;
    friend void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }
};

// The order decides the fill-in and the multipliers; whatever it is, A·x = b is solved and a
// multiplier above 1 (a pivot that partial pivoting would not have taken) is reported.
class FixedPivotLuOrders : public testing::TestWithParam<OrderCase> {};

TEST_P(FixedPivotLuOrders, SolvesAndReportsTheLargestMultiplier) {
    const OrderCase& c = GetParam();
    const Pattern pattern(c.matrix);
    FixedPivotLu lu;
    ASSERT_TRUE(lu.build(int(c.matrix.size()), pattern.columnStart, pattern.rowIndex, pattern.positions(), c.rowOrder,
                         c.columnOrder, 1000));
    ASSERT_TRUE(lu.factor(pattern.values, 1e-18));
    EXPECT_DOUBLE_EQ(lu.largestMultiplier(), c.largestMultiplier);
    std::vector<double> x(c.matrix.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = 1.0 + double(i) * 0.5;
    // With and without fused multiply-add (where the processor has it).
    for (const bool fused : {FixedPivotLu::processorFuses(), false}) {
        lu.fused = fused;
        std::vector<double> b = times(c.matrix, x);
        lu.solve(b);
        for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(b[i], x[i], 1e-12) << i << (fused ? " fused" : "");
    }
}

const std::vector<std::vector<double>> arrow = {{4, 1, 1, 1}, {1, 4, 0, 0}, {1, 0, 4, 0}, {1, 0, 0, 4}};
const std::vector<std::vector<double>> chain = {
    {3, -1, 0, 0, 0}, {-1, 3, -1, 0, 0}, {0, -1, 3, -1, 0}, {0, 0, -1, 3, -1}, {0, 0, 0, -1, 3}};

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedPivotLuOrders,
    testing::Values(OrderCase{"rows_in_natural_order", {{1, 2}, {3, 4}}, {0, 1}, {0, 1}, 3},
                    OrderCase{"rows_exchanged", {{1, 2}, {3, 4}}, {1, 0}, {0, 1}, 1.0 / 3},
                    // The dense row and column first: every later entry fills in.
                    OrderCase{"arrow_filling_in", arrow, {0, 1, 2, 3}, {0, 1, 2, 3}, 0.25},
                    // The same last: no fill-in at all.
                    OrderCase{"arrow_without_fill", arrow, {1, 2, 3, 0}, {1, 2, 3, 0}, 0.25},
                    OrderCase{"columns_permuted", {{0, 2, 0}, {0, 0, 3}, {5, 0, 1}}, {2, 0, 1}, {0, 1, 2}, 0},
                    // A chain: every unknown's only neighbours are the next and the one before.
                    OrderCase{"chain", chain, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, 21.0 / 55},
                    // The chain reversed: the neighbour in the order is the one before in the matrix.
                    OrderCase{"chain_reversed", chain, {4, 3, 2, 1, 0}, {4, 3, 2, 1, 0}, 21.0 / 55}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST(FixedPivotLu, RefusesAnEliminationBeyondTheOperationLimit) {
    const Pattern full({{4, 1, 1}, {1, 4, 1}, {1, 1, 4}}); // 2·2 + 1·1 multiply-adds
    FixedPivotLu lu;
    EXPECT_FALSE(lu.build(3, full.columnStart, full.rowIndex, full.positions(), {0, 1, 2}, {0, 1, 2}, 4));
    EXPECT_FALSE(lu.built());
    EXPECT_TRUE(lu.build(3, full.columnStart, full.rowIndex, full.positions(), {0, 1, 2}, {0, 1, 2}, 5));
}

TEST(FixedPivotLu, ValuesInAnotherOrderLandInTheirPositions) {
    const Pattern pattern({{2, 1}, {1, 3}}); // positions: (0,0) (1,0) (0,1) (1,1)
    FixedPivotLu lu;
    ASSERT_TRUE(lu.build(2, pattern.columnStart, pattern.rowIndex, {3, 2, 1, 0}, {0, 1}, {0, 1}, 10));
    ASSERT_TRUE(lu.factor({3, 1, 1, 2}, 1e-18));
    std::vector<double> b{5, 10}; // x = (1, 3)
    lu.solve(b);
    EXPECT_NEAR(b[0], 1, 1e-15);
    EXPECT_NEAR(b[1], 3, 1e-15);
}

TEST(FixedPivotLu, SmallOrNonFinitePivotsFail) {
    const Pattern pattern({{1, 1}, {1, 1}});
    FixedPivotLu lu;
    ASSERT_TRUE(lu.build(2, pattern.columnStart, pattern.rowIndex, pattern.positions(), {0, 1}, {0, 1}, 10));
    EXPECT_FALSE(lu.factor(pattern.values, 1e-18)); // the second pivot is 1 − 1
    EXPECT_FALSE(lu.factor({INFINITY, 1, 1, 1}, 1e-18));
    EXPECT_FALSE(lu.factor({1e-19, 0, 0, 1}, 1e-18));
    EXPECT_TRUE(lu.factor({2, 1, 1, 1}, 1e-18));
}

} // namespace
} // namespace kestrovale
