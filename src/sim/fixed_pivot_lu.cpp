#include "sim/fixed_pivot_lu.h"
#include "sim/sized.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kestrovale {

namespace {

int slotIn(const std::vector<int>& rowColumns, int rowStart, int column) {
    return rowStart + int(std::ranges::lower_bound(rowColumns, column) - rowColumns.begin());
}

} // namespace

void FixedPivotLu::clear() {
    built_ = false;
    n_ = 0;
}

bool FixedPivotLu::build(int n, const std::vector<int>& columnStart, const std::vector<int>& rowIndex,
                         const std::vector<int>& valuePosition, const std::vector<int>& rowOrder,
                         const std::vector<int>& columnOrder, std::size_t operationLimit) {
    clear();
    std::vector<int> rowInverse(std::size_t(n), 0), columnInverse(std::size_t(n), 0);
    for (int k = 0; k < n; ++k) {
        rowInverse[std::size_t(rowOrder[std::size_t(k)])] = k;
        columnInverse[std::size_t(columnOrder[std::size_t(k)])] = k;
    }
    // The pattern of B by rows, sorted, with every diagonal entry present.
    auto rows = std::vector<std::vector<int>>(std::size_t(n));
    for (int k = 0; k < n; ++k) rows[std::size_t(k)].push_back(k);
    for (int column = 0; column < n; ++column)
        for (int p = columnStart[std::size_t(column)]; p < columnStart[std::size_t(column) + 1]; ++p)
            rows[std::size_t(rowInverse[std::size_t(rowIndex[std::size_t(p)])])].push_back(
                columnInverse[std::size_t(column)]);
    for (std::vector<int>& row : rows) {
        std::ranges::sort(row);
        row.erase(std::unique(row.begin(), row.end()), row.end());
    }
    if (!eliminate(n, rows, operationLimit)) return false;
    n_ = n;
    rowOrder_ = rowOrder;
    columnOrder_ = columnOrder;
    recordOperations(rows, columnStart, rowIndex, valuePosition, rowInverse, columnInverse);
    built_ = true;
    return true;
}

// Adds the fill-in to `rows`: eliminating pivot k adds row k's part right of the pivot to every
// row below with an entry in column k.
bool FixedPivotLu::eliminate(int n, std::vector<std::vector<int>>& rows, std::size_t operationLimit) {
    auto columnRows = std::vector<std::vector<int>>(std::size_t(n)); // rows below the diagonal, fill included
    for (int i = 0; i < n; ++i)
        for (const int j : rows[std::size_t(i)])
            if (j < i) columnRows[std::size_t(j)].push_back(i);
    std::size_t operations = 0;
    std::vector<int> merged;
    for (int k = 0; k < n; ++k) {
        const std::vector<int>& pivotRow = rows[std::size_t(k)];
        const auto upperBegin = std::ranges::upper_bound(pivotRow, k);
        const std::size_t upperCount = std::size_t(pivotRow.end() - upperBegin);
        std::vector<int>& lower = columnRows[std::size_t(k)];
        operations += lower.size() * upperCount;
        if (operations > operationLimit) return false;
        for (const int i : lower) {
            std::vector<int>& row = rows[std::size_t(i)];
            merged.clear();
            std::set_union(row.begin(), row.end(), upperBegin, pivotRow.end(), std::back_inserter(merged));
            if (merged.size() == row.size()) continue;
            // The new entries below the diagonal of a later column join that column's rows.
            for (auto a = row.begin(), m = merged.begin(); m != merged.end(); ++m) {
                if (a != row.end() && *a == *m) {
                    ++a;
                } else if (*m < i) {
                    columnRows[std::size_t(*m)].push_back(i);
                }
            }
            row.swap(merged);
        }
    }
    return true;
}

void FixedPivotLu::recordOperations(const std::vector<std::vector<int>>& rows, const std::vector<int>& columnStart,
                                    const std::vector<int>& rowIndex, const std::vector<int>& valuePosition,
                                    const std::vector<int>& rowInverse, const std::vector<int>& columnInverse) {
    const std::size_t n = std::size_t(n_);
    std::vector<int> rowStart(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) rowStart[i + 1] = rowStart[i] + int(rows[i].size());
    const auto slotOf = [&](int i, int j) { return slotIn(rows[std::size_t(i)], rowStart[std::size_t(i)], j); };

    std::vector<int> positionSlot(rowIndex.size());
    for (std::size_t column = 0; column < n; ++column)
        for (int p = columnStart[column]; p < columnStart[column + 1]; ++p)
            positionSlot[std::size_t(p)] = slotOf(rowInverse[std::size_t(rowIndex[std::size_t(p)])], columnInverse[column]);
    valueSlot_.resize(valuePosition.size());
    for (std::size_t v = 0; v < valuePosition.size(); ++v) valueSlot_[v] = positionSlot[std::size_t(valuePosition[v])];

    std::vector<std::vector<int>> below(n); // rows with an entry below each pivot, in order
    for (std::size_t i = 0; i < n; ++i)
        for (const int j : rows[i])
            if (j < int(i)) below[std::size_t(j)].push_back(int(i));
    diagonalSlot_.assign(n, 0);
    lowerStart_.assign(1, 0);
    upperStart_.assign(1, 0);
    lowerOthersStart_.clear(), upperOthersStart_.clear();
    lowerBranching_.clear(), upperBranching_.clear();
    lowerSlot_.clear(), lowerRow_.clear(), upperSlot_.clear(), upperColumn_.clear(), updateTarget_.clear();
    for (int k = 0; k < n_; ++k) {
        diagonalSlot_[std::size_t(k)] = slotOf(k, k);
        for (const int j : rows[std::size_t(k)]) {
            if (j <= k) continue;
            upperSlot_.push_back(slotOf(k, j));
            upperColumn_.push_back(j);
        }
        for (const int i : below[std::size_t(k)]) {
            lowerSlot_.push_back(slotOf(i, k));
            lowerRow_.push_back(i);
            for (std::size_t u = std::size_t(upperStart_.back()); u < upperSlot_.size(); ++u)
                updateTarget_.push_back(slotOf(i, upperColumn_[u]));
        }
        // Rows and columns come in increasing order: a neighbour entry is the first of its list.
        const auto startOfOthers = [k](const std::vector<int>& start, const std::vector<int>& index) {
            const int first = start.back();
            return first < int(index.size()) && index[std::size_t(first)] == k + 1 ? first + 1 : first;
        };
        lowerOthersStart_.push_back(startOfOthers(lowerStart_, lowerRow_));
        upperOthersStart_.push_back(startOfOthers(upperStart_, upperColumn_));
        lowerStart_.push_back(int(lowerSlot_.size()));
        upperStart_.push_back(int(upperSlot_.size()));
        if (lowerOthersStart_.back() < lowerStart_.back()) lowerBranching_.push_back(k);
        if (upperOthersStart_.back() < upperStart_.back()) upperBranching_.push_back(k);
    }
    factors_.assign(std::size_t(rowStart[n]), 0.0);
    std::vector<bool> fromMatrix(factors_.size(), false);
    for (const int slot : valueSlot_) fromMatrix[std::size_t(slot)] = true;
    fillSlot_.clear();
    for (std::size_t slot = 0; slot < factors_.size(); ++slot)
        if (!fromMatrix[slot]) fillSlot_.push_back(int(slot));
    inversePivot_.assign(n, 0.0);
    scaledUpper_.assign(upperSlot_.size(), 0.0);
    multiplier_.assign(lowerSlot_.size(), 0.0);
    neighbourMultiplier_.assign(n, 0.0);
    neighbourUpper_.assign(n, 0.0);
    work_.assign(std::size_t(n) + 1, 0.0); // one past the end, read as the last unknown's neighbour
}

// The next pivot is carried in a register while this one's updates land on it, for the same
// reason as in solve(): in a chain each pivot is the previous one's last update.
bool FixedPivotLu::factor(const std::vector<double>& values, double smallestPivot) {
    if (n_ == 0) return true;
    for (const int slot : fillSlot_) factors_[std::size_t(slot)] = 0;
    for (std::size_t p = 0; p < valueSlot_.size(); ++p) factors_[std::size_t(valueSlot_[p])] = values[p];
    double* lu = factors_.data();
    const int* target = updateTarget_.data();
    double largest = 0;
    double pivot = lu[diagonalSlot_[0]];
    for (int k = 0; k < n_; ++k) {
        if (!(std::fabs(pivot) >= smallestPivot) || std::isinf(pivot)) return false;
        const double inverse = 1 / pivot;
        inversePivot_[std::size_t(k)] = inverse;
        const int nextDiagonal = k + 1 < n_ ? diagonalSlot_[std::size_t(k) + 1] : -1;
        double nextPivot = nextDiagonal >= 0 ? lu[nextDiagonal] : 0;
        const int upperBegin = upperStart_[std::size_t(k)], upperEnd = upperStart_[std::size_t(k) + 1];
        for (int u = upperBegin; u < upperEnd; ++u) scaledUpper_[std::size_t(u)] = lu[upperSlot_[std::size_t(u)]] * inverse;
        for (int l = lowerStart_[std::size_t(k)]; l < lowerStart_[std::size_t(k) + 1]; ++l) {
            const double multiplier = multiplier_[std::size_t(l)] = lu[lowerSlot_[std::size_t(l)]] *= inverse;
            largest = std::max(largest, std::fabs(multiplier));
            for (int u = upperBegin; u < upperEnd; ++u) {
                const int slot = *target++;
                const double update = multiplier * lu[upperSlot_[std::size_t(u)]];
                if (slot == nextDiagonal)
                    nextPivot -= update;
                else
                    lu[slot] -= update;
            }
        }
        if (nextDiagonal >= 0) lu[nextDiagonal] = nextPivot;
        pivot = nextPivot;
        const int lowerBegin = lowerStart_[std::size_t(k)];
        neighbourMultiplier_[std::size_t(k)] = lowerOthersStart_[std::size_t(k)] > lowerBegin ? multiplier_[std::size_t(lowerBegin)] : 0;
        neighbourUpper_[std::size_t(k)] = upperOthersStart_[std::size_t(k)] > upperBegin ? scaledUpper_[std::size_t(upperBegin)] : 0;
    }
    largestMultiplier_ = largest;
    return true;
}

namespace {

// a - m·v, in one fused instruction or as a product and a difference.
template <bool Fused>
[[gnu::always_inline]] inline double minusProduct(double a, double m, double v) {
    if constexpr (Fused)
        return std::fma(-m, v, a);
    else
        return a - m * v;
}

} // namespace

bool FixedPivotLu::processorFuses() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool fuses = __builtin_cpu_supports("fma");
    return fuses;
#else
    return false;
#endif
}

// Both substitutions carry the unknown just computed in a register to its neighbour: in a chain
// of nodes (a ladder, a long line) each unknown depends only on the one before it, and taking it
// back from memory right after storing it would double the time of every link. The neighbour's
// factor is kept apart (0 where there is none), so a chain link is one multiply-subtract, fused
// into one instruction where the processor has one: the link then waits for one operation
// instead of two (and rounds once).
template <bool Fused, bool Clear>
[[gnu::always_inline]] inline void FixedPivotLu::substitute(double* rhs, double* x) {
    double* y = work_.data();
    const int* rowOrder = rowOrder_.data();
    KESTROVALE_UNROLL_FOUR
    for (int k = 0; k < n_; ++k) {
        y[k] = rhs[rowOrder[k]];
        if constexpr (Clear) rhs[rowOrder[k]] = 0;
    }
    // Forward, down the chain to each pivot that also feeds rows further on.
    const int* lowerOthersStart = lowerOthersStart_.data();
    const int* lowerStart = lowerStart_.data();
    const int* lowerRow = lowerRow_.data();
    const double* multiplier = multiplier_.data();
    const double* neighbourMultiplier = neighbourMultiplier_.data();
    double carried = y[0];
    int k = 0;
    for (std::size_t b = 0;; ++b) {
        const int branching = b < lowerBranching_.size() ? lowerBranching_[b] : n_;
        KESTROVALE_UNROLL_FOUR
        for (; k < branching; ++k) {
            y[k] = carried;
            carried = minusProduct<Fused>(y[k + 1], neighbourMultiplier[k], carried);
        }
        if (k == n_) break;
        const double yk = carried;
        y[k] = yk;
        carried = minusProduct<Fused>(y[k + 1], neighbourMultiplier[k], yk);
        for (int l = lowerOthersStart[k], end = lowerStart[k + 1]; l < end; ++l)
            y[lowerRow[l]] = minusProduct<Fused>(y[lowerRow[l]], multiplier[l], yk);
        ++k;
    }
    // Back, with the rows of U divided by their pivots beforehand: each unknown costs one chain of
    // multiply-adds on the unknowns after it, only the neighbour's between branching pivots.
    const int* upperOthersStart = upperOthersStart_.data();
    const int* upperStart = upperStart_.data();
    const int* upperColumn = upperColumn_.data();
    const double* scaledUpper = scaledUpper_.data();
    const double* neighbourUpper = neighbourUpper_.data();
    const double* inversePivot = inversePivot_.data();
    const int* columnOrder = columnOrder_.data();
    double next = 0;
    k = n_ - 1;
    for (std::size_t b = upperBranching_.size();; --b) {
        const int branching = b > 0 ? upperBranching_[b - 1] : -1;
        KESTROVALE_UNROLL_FOUR
        for (; k > branching; --k) {
            next = minusProduct<Fused>(y[k] * inversePivot[k], neighbourUpper[k], next);
            y[k] = next;
            x[columnOrder[k]] = next;
        }
        if (k < 0) break;
        double sum = minusProduct<Fused>(y[k] * inversePivot[k], neighbourUpper[k], next);
        for (int u = upperOthersStart[k], end = upperStart[k + 1]; u < end; ++u)
            sum = minusProduct<Fused>(sum, scaledUpper[u], y[upperColumn[u]]);
        y[k] = next = sum;
        x[columnOrder[k]] = sum;
        --k;
    }
}

template <bool Clear>
#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("fma")]]
#endif
void FixedPivotLu::substituteFused(double* rhs, double* x) {
    substitute<true, Clear>(rhs, x);
}

template <bool Clear>
void FixedPivotLu::substituteWith(double* rhs, double* x) {
    if (n_ == 0) return;
    if (fused)
        substituteFused<Clear>(rhs, x);
    else
        substitute<false, Clear>(rhs, x);
}

void FixedPivotLu::solve(std::vector<double>& b) { substituteWith<false>(b.data(), b.data()); }

void FixedPivotLu::solveClearing(std::vector<double>& rhs, std::vector<double>& x) {
    substituteWith<true>(rhs.data(), x.data());
}

} // namespace kestrovale
