#include "sim/sparse_lu.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kestrovale {

namespace {

template <typename Row>
auto findColumn(Row& row, int column) {
    return std::lower_bound(row.begin(), row.end(), column, [](const auto& e, int c) { return e.column < c; });
}

} // namespace

void SparseLu::resize(int n) {
    rows_.assign(n, {});
    rowsInColumn_.assign(n, {});
    order_.assign(n, 0);
    position_.assign(n, 0);
}

void SparseLu::zero() {
    for (auto& row : rows_)
        for (Entry& e : row) e.value = 0;
}

double& SparseLu::entry(int row, int column) {
    auto& r = rows_[row];
    auto it = findColumn(r, column);
    if (it == r.end() || it->column != column) it = r.insert(it, Entry{column, 0});
    return it->value;
}

void SparseLu::add(int row, int column, double value) { entry(row, column) += value; }

double SparseLu::at(int row, int column) const {
    const auto& r = rows_[row];
    const auto it = findColumn(r, column);
    return it != r.end() && it->column == column ? it->value : 0;
}

void SparseLu::assign(const SparseLu& other) {
    rows_.resize(other.rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i].assign(other.rows_[i].begin(), other.rows_[i].end());
    rowsInColumn_.resize(rows_.size());
    order_.resize(rows_.size());
    position_.resize(rows_.size());
}

// row -= factor × pivot row, over the pivot row's entries right of `column`.
void SparseLu::eliminate(int row, int pivotRow, int column, double factor) {
    const auto& pivot = rows_[pivotRow];
    for (auto it = findColumn(pivot, column + 1); it != pivot.end(); ++it) {
        const std::size_t before = rows_[row].size();
        const Entry source = *it; // `pivot` may not move, but copy before inserting into `row`
        entry(row, source.column) -= factor * source.value;
        if (rows_[row].size() != before) rowsInColumn_[source.column].push_back(row);
    }
}

bool SparseLu::factor(double smallestPivot) {
    const int n = size();
    std::iota(order_.begin(), order_.end(), 0);
    std::iota(position_.begin(), position_.end(), 0);
    for (auto& rows : rowsInColumn_) rows.clear();
    for (int r = 0; r < n; ++r)
        for (const Entry& e : rows_[r]) rowsInColumn_[e.column].push_back(r);

    for (int i = 0; i < n; ++i) {
        int best = -1;
        double bestMagnitude = -1;
        for (int r : rowsInColumn_[i]) {
            if (position_[r] < i) continue;
            const double magnitude = std::fabs(at(r, i));
            if (magnitude > bestMagnitude || (magnitude == bestMagnitude && position_[r] < position_[best])) {
                best = r;
                bestMagnitude = magnitude;
            }
        }
        if (best < 0 || !(bestMagnitude >= smallestPivot) || std::isinf(bestMagnitude)) return false;
        const int displaced = order_[i];
        std::swap(order_[i], order_[position_[best]]);
        std::swap(position_[best], position_[displaced]);

        const double pivot = at(best, i);
        for (int r : rowsInColumn_[i]) {
            if (position_[r] <= i) continue;
            double& below = entry(r, i);
            if (below == 0) continue;
            const double factor = below / pivot;
            below = factor;
            eliminate(r, best, i, factor);
        }
    }
    return true;
}

void SparseLu::solve(std::vector<double>& b, std::vector<double>& scratch) const {
    const int n = size();
    scratch.resize(n);
    for (int i = 0; i < n; ++i) scratch[i] = b[order_[i]];
    for (int i = 0; i < n; ++i) {
        double sum = scratch[i];
        for (const Entry& e : rows_[order_[i]]) {
            if (e.column >= i) break;
            sum -= e.value * scratch[e.column];
        }
        scratch[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        const auto& row = rows_[order_[i]];
        double sum = scratch[i], diagonal = 0;
        for (auto it = findColumn(row, i); it != row.end(); ++it) {
            if (it->column == i)
                diagonal = it->value;
            else
                sum -= it->value * scratch[it->column];
        }
        scratch[i] = sum / diagonal;
    }
    std::copy(scratch.begin(), scratch.end(), b.begin());
}

} // namespace kestrovale
