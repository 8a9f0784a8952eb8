#pragma once
// The complex linear systems of the frequency response, Y(ω)·x = b: one pattern for a whole sweep,
// new values at every frequency. Small systems are factorised dense with partial pivoting, as the
// real solver does (dense_lu.h); large ones by KLU's complex variant, the pattern analysed once,
// refactorised with the last pivots at each further frequency and factorised with fresh pivots
// where a solve with the old ones is not accurate (sparse_lu.h does the same for real matrices).

#include <complex>
#include <memory>
#include <utility>
#include <vector>

namespace kestrovale {

using Complex = std::complex<double>;

class ComplexLu {
public:
    ComplexLu();
    ~ComplexLu();
    ComplexLu(ComplexLu&&) noexcept;
    ComplexLu& operator=(ComplexLu&&) noexcept;
    ComplexLu(const ComplexLu&) = delete;
    ComplexLu& operator=(const ComplexLu&) = delete;

    // An n × n matrix with entries at `positions` (row, column, from 0; one position may come
    // several times); held sparse or dense. Returns the slot of every position, where its value
    // goes in values().
    std::vector<int> setPattern(int n, const std::vector<std::pair<int, int>>& positions, bool sparse);
    int size() const { return n_; }
    // The matrix, one value per slot; all of them are set before factor().
    std::vector<Complex>& values() { return values_; }

    // False when a pivot's magnitude is below `smallestPivot` or not finite.
    bool factor(double smallestPivot);
    // Solves with the factors, in place on b.
    void solve(std::vector<Complex>& b);

private:
    struct Klu;

    bool denseFactor(double smallestPivot);
    void denseSolve(std::vector<Complex>& b) const;
    bool sparseFactor(double smallestPivot);
    bool freshFactor(double smallestPivot);
    bool pivotsUsable(double smallestPivot) const;
    void sparseSolve(std::vector<Complex>& b);
    double residualNorm(const std::vector<Complex>& x, const std::vector<Complex>& b) const;

    int n_ = 0;
    bool sparse_ = false;
    std::vector<Complex> values_;
    // Dense: the matrix row by row, factorised in place, and the row exchanged at each step.
    std::vector<int> denseIndex_; // of each slot
    std::vector<Complex> dense_;
    std::vector<int> pivots_;
    // Sparse: the slots are the compressed columns' entries in order.
    std::vector<int> columnStart_, rowIndex_;
    std::unique_ptr<Klu> klu_;
    bool checkNextSolve_ = false; // the factors kept the last pivots
    double smallestPivot_ = 0;
};

} // namespace kestrovale
