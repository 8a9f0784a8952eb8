#pragma once
// Newton iterations of a dense circuit that refactor only the unknowns the non-linear elements
// touch. With the unknowns split into the linear part L and the non-linear block N,
//
//     [ A_LL  A_LN ] [x_L]   [b_L]
//     [ A_NL  A_NN ] [x_N] = [b_N]      (only A_NN changes between Newton iterations)
//
// A_LL is factorised once per static matrix, together with W = A_LL⁻¹·A_LN and the Schur
// complement S₀ = A_NN − A_NL·W. Each iteration then adds its stamps D to S₀, factorises the
// small S₀ + D and recovers the linear unknowns:
//
//     y_L = A_LL⁻¹·b_L,   (S₀ + D)·x_N = b_N − A_NL·y_L,   x_L = y_L − W·x_N.

#include <cstddef>
#include <vector>

namespace kestrovale {

class NonlinearBlock {
public:
    // Splits the n unknowns of the row-major `matrix` by `inBlock` (widened by the unknowns whose
    // row has no entry in the linear part) and eliminates the linear part; false when the linear
    // part alone is singular (then the whole matrix must be used).
    bool prepare(const std::vector<double>& matrix, int n, const std::vector<bool>& inBlock, double smallestPivot);
    // Starts an iteration's stamps D from zero.
    void begin();
    // D(row, column) += value (0-based); false, adding nothing, when either unknown lies outside
    // the block. Every Newton stamp passes here, so it is one test of both signs.
    bool add(int row, int column, double value) {
        const int start = rowStart_[std::size_t(row)], position = position_[std::size_t(column)];
        if ((start | position) < 0) return false;
        stamps_[std::size_t(start + position)] += value;
        return true;
    }
    // Adds D to a full row-major matrix, for an iteration that must be solved whole.
    void addStampsTo(std::vector<double>& matrix, int n) const;
    // Factorises S₀ + D; false when a pivot is below `smallestPivot`.
    bool factor(double smallestPivot);
    // Eliminates the linear rows of the right-hand side b (all n unknowns): y_L = A_LL⁻¹·b_L and
    // A_NL·y_L. The non-linear elements stamp only into the block's rows, so this holds for every
    // iteration of a part.
    void eliminateLinearRhs(const std::vector<double>& b);
    // x = the solution for the right-hand side b, whose linear rows were eliminated last.
    void solve(const std::vector<double>& b, std::vector<double>& x);

private:
    template <class Size>
    void eliminateSized(Size blockSize, const std::vector<double>& b);
    template <class Size>
    void solveSized(Size blockSize, const std::vector<double>& b, std::vector<double>& x);

    std::size_t blockSize_ = 0, linearSize_ = 0;
    std::vector<int> position_;         // per unknown: index in the block, or -1
    std::vector<int> rowStart_;         // per unknown: where its row of D starts, or -1
    std::vector<int> linear_, block_;   // the unknowns of each part, in order
    std::vector<double> linearLu_;      // A_LL factorised
    std::vector<int> linearPivots_;
    std::vector<double> w_;             // A_LL⁻¹·A_LN, linearSize × blockSize
    std::vector<double> lowerLeft_;     // A_NL by columns: linearSize × blockSize
    std::vector<double> complement_;    // S₀
    std::vector<double> stamps_;        // D
    std::vector<double> factors_;       // S₀ + D factorised
    std::vector<int> blockPivots_;
    std::vector<double> y_, r_, eliminatedRhs_; // eliminatedRhs_: A_NL·y_L
};

} // namespace kestrovale
