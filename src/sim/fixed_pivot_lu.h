#pragma once
// Sparse LU with a pivot order fixed in advance, for refactoring a matrix whose pattern stays and
// whose values change (every Newton iteration of a large circuit). The order comes from a
// factorisation with pivoting; `build` eliminates the pattern symbolically once and records every
// operation, so that a numeric factorisation and a solve are plain loops over flat arrays.
//
// With B = A(rowOrder, columnOrder), pivot k is B(k, k); the factors are B = L·U with a unit lower
// triangle L. While every multiplier stays at most 1 in magnitude, each pivot is the largest of
// its column, so the factors are the ones partial pivoting would have produced.

#include <cstddef>
#include <vector>

namespace kestrovale {

class FixedPivotLu {
public:
    // The pattern of the n × n matrix A in compressed columns; the values that factor() takes
    // lie in another order: value v belongs at position valuePosition[v] of the pattern. False
    // (and nothing usable) when the elimination would take more than `operationLimit`
    // multiply-adds.
    bool build(int n, const std::vector<int>& columnStart, const std::vector<int>& rowIndex,
               const std::vector<int>& valuePosition, const std::vector<int>& rowOrder,
               const std::vector<int>& columnOrder, std::size_t operationLimit);
    bool built() const { return built_; }
    void clear();
    // Factorises A with `values` in the order build() was told. False when a pivot is below
    // `smallestPivot` or not finite.
    bool factor(const std::vector<double>& values, double smallestPivot);
    // The largest multiplier magnitude of the last factorisation.
    double largestMultiplier() const { return largestMultiplier_; }
    // Solves with the factors, in place on b.
    void solve(std::vector<double>& b);
    // Solves A·x = rhs and leaves rhs all zero, ready for the next assembly: the substitution
    // reads each entry once, and clearing it there saves a pass of its own.
    void solveClearing(std::vector<double>& rhs, std::vector<double>& x);

    // Whether the processor has fused multiply-add (x86-64 processors of the last decade do);
    // elsewhere the substitutions multiply and subtract apart.
    static bool processorFuses();
    bool fused = processorFuses(); // cleared by tests, to take the other form

private:
    // From rhs into x; with Clear, rhs is left zero (and must not be x).
    template <bool Fused, bool Clear>
    void substitute(double* rhs, double* x);
    template <bool Clear>
    void substituteFused(double* rhs, double* x);
    template <bool Clear>
    void substituteWith(double* rhs, double* x);
    bool eliminate(int n, std::vector<std::vector<int>>& rows, std::size_t operationLimit);
    void recordOperations(const std::vector<std::vector<int>>& rows, const std::vector<int>& columnStart,
                          const std::vector<int>& rowIndex, const std::vector<int>& valuePosition,
                          const std::vector<int>& rowInverse, const std::vector<int>& columnInverse);

    bool built_ = false;
    int n_ = 0;
    std::vector<int> rowOrder_, columnOrder_;
    std::vector<int> valueSlot_;             // per value: its slot in factors_
    std::vector<int> fillSlot_;              // the slots no position of A fills
    std::vector<int> diagonalSlot_;          // per pivot
    std::vector<int> lowerStart_, lowerSlot_, lowerRow_; // per pivot: the entries below it
    std::vector<int> upperStart_, upperSlot_, upperColumn_; // per pivot: the entries right of it
    // Per pivot: where its entries other than the neighbour's (row or column k + 1) begin.
    std::vector<int> lowerOthersStart_, upperOthersStart_;
    // The pivots that have such entries below them, and those that have them right of them, in
    // increasing order: between them the substitutions follow a plain chain.
    std::vector<int> lowerBranching_, upperBranching_;
    std::vector<int> updateTarget_;          // per (lower, upper) pair of each pivot, in that order
    std::vector<double> factors_, inversePivot_, work_;
    std::vector<double> scaledUpper_; // per upper entry: its value over its row's pivot
    std::vector<double> multiplier_;  // per lower entry, in solve's order
    // Per pivot: the multiplier of the row below it and the scaled entry of the column right of it
    // (0 where there is none).
    std::vector<double> neighbourMultiplier_, neighbourUpper_;
    double largestMultiplier_ = 0;
};

} // namespace kestrovale
