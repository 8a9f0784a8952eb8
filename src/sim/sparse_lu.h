#pragma once
// A large sparse system (thousands of unknowns) factorised by KLU, the sparse LU made for circuit
// matrices: block triangular form and a fill-reducing ordering, computed once per pattern, then
// only numeric factorisations. A dense matrix of such a circuit would not fit in memory.
//
// Entries live in slots. Two stages are stamped: the static matrix (once per restamp) and the
// work matrix (the static values plus what each Newton iteration adds). Each stage records the
// slot of every add in the order the stamps call it, so the next assembly finds its slots by
// position instead of by searching; a stamp that calls in another order or touches a new entry
// is looked up, and a new entry grows the pattern, which is analysed again.
//
// KLU chooses the pivots; the numeric factorisations that keep them, and every solve, run on a
// FixedPivotLu built from that order, whose flat loops cost a fraction of KLU's own refactorisation
// on circuit matrices. Only a pattern whose elimination would take too many operations (a grid of
// tens of thousands of nodes) stays with KLU throughout.

#include "sim/fixed_pivot_lu.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kestrovale {

class SparseLu {
public:
    SparseLu();
    ~SparseLu();
    SparseLu(SparseLu&&) noexcept;
    SparseLu& operator=(SparseLu&&) noexcept;
    SparseLu(const SparseLu&) = delete;
    SparseLu& operator=(const SparseLu&) = delete;

    // An n × n matrix of zeros; the pattern is forgotten.
    void resize(int n);
    int size() const { return n_; }
    // Zeroes the static matrix and points add() at it.
    void beginStatic();
    // Starts the work matrix from the static one and points add() at it.
    void beginWork();
    // Entry (row, column) += value in the stage begun last; 0-based.
    void add(int row, int column, double value) {
        Tape& tape = tapes_[stage_];
        int slot;
        if (tape.cursor < tape.records.size() && tape.records[tape.cursor].key == key(row, column))
            slot = tape.records[tape.cursor].slot;
        else
            slot = record(row, column);
        ++tape.cursor;
        (stage_ == Static ? staticValues_ : workValues_)[std::size_t(slot)] += value;
    }
    double workAt(int row, int column) const;

    // Factorises the work matrix; false when a pivot is below `smallestPivot` or not finite.
    bool factor(double smallestPivot);
    // Solves with the factors, in place on b.
    void solve(std::vector<double>& b);
    // Solves into x and leaves rhs all zero, ready for the next assembly.
    void solveClearing(std::vector<double>& rhs, std::vector<double>& x);

private:
    enum Stage { Static = 0, Work = 1 };
    struct Record {
        std::uint64_t key;
        int slot;
    };
    struct Tape {
        std::vector<Record> records;
        std::size_t cursor = 0;
    };
    struct Klu;

    static std::uint64_t key(int row, int column) { return std::uint64_t(std::uint32_t(row)) << 32 | std::uint32_t(column); }
    int record(int row, int column);
    int slotOf(int row, int column);
    bool analyse();
    bool refactorFixed(double smallestPivot);
    bool refactorAndCheck(double smallestPivot);
    void solveWithFactors(std::vector<double>& b);
    void gatherValues();
    bool fullFactor(double smallestPivot);
    bool pivotsUsable(double smallestPivot) const;
    void takePivotOrder();
    double residualNorm(const std::vector<double>& x, const std::vector<double>& b);

    int n_ = 0;
    Stage stage_ = Static;
    Tape tapes_[2];
    std::unordered_map<std::uint64_t, int> slots_;
    std::vector<int> slotRows_, slotColumns_;
    std::vector<double> staticValues_, workValues_;
    // Compressed columns for KLU, and where each slot's value goes in them.
    std::vector<int> columnStart_, rowIndex_, slotPosition_;
    std::vector<double> values_;
    bool patternChanged_ = true;
    bool checkNextSolve_ = false; // the factors came from a refactorisation with old pivots
    double smallestPivot_ = 0;
    std::vector<double> rhsCopy_, residualScratch_, scaleScratch_;
    std::unique_ptr<Klu> klu_;
    FixedPivotLu fixedPivots_;
    std::vector<int> rowOrder_, columnOrder_; // KLU's last pivot order
    bool fixedPivotsTooLarge_ = false;        // for this pattern
};

} // namespace kestrovale
