/*
 * Solves a dense n×n system by splitting it into linear unknowns and a block made of the marked
 * unknowns plus any unknown whose row has no entry outside them. prepare factors the linear part
 * A_LL once and keeps W = A_LL⁻¹·A_LN and the Schur complement A_NN − A_NL·W. On each iteration,
 * begin clears the block's stamps, factor adds them to the complement and factors the m×m result,
 * eliminateLinearRhs solves A_LL·y = b_L and forms A_NL·y, and solve finishes. solve reads y_ and
 * eliminatedRhs_, so it needs eliminateLinearRhs for the same b first.
 */
#include "sim/nonlinear_block.h"

#include "sim/dense_lu.h"
#include "sim/sized.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace kestrovale {

namespace {

// The Newton iterations' blocks: a diode's two unknowns up to a few transistors'.
constexpr std::size_t largestUnrolledBlock = 8;

// Runs f on values of the block's rows that end in `member`: for a small block on a local copy,
// which the loops unrolled for its size keep in registers (see dense_lu.cpp).
template <class Size, class F>
void withBlockScratch(Size, std::vector<double>& member, F f) {
    // A runtime size works on the member in place. A size fixed at compile time works on a local
    // array and copies it back, so the member must hold at least that many values.
    if constexpr (std::is_integral_v<Size>) {
        f(member.data());
    } else {
        std::array<double, Size::value> local;
        f(local.data());
        std::ranges::copy(local, member.begin());
    }
}

} // namespace

bool NonlinearBlock::prepare(const std::vector<double>& matrix, int n, const std::vector<bool>& inBlock,
                             double smallestPivot) {
    const std::size_t size = std::size_t(n);
    const auto at = [&](int row, int column) { return matrix[std::size_t(row) * size + std::size_t(column)]; };
    // An unknown whose row has nothing in the linear part (the branch of a source between two
    // nodes of the block) would leave the linear part singular: it joins the block.
    std::vector<bool> joins(inBlock);
    for (int u = 0; u < n; ++u) {
        bool linearEntry = false;
        // Only columns outside the original inBlock count. A source branch whose row touches only
        // block nodes has no such entry, so it joins the block.
        for (int v = 0; v < n && !linearEntry; ++v) linearEntry = !inBlock[std::size_t(v)] && at(u, v) != 0;
        if (!linearEntry) joins[std::size_t(u)] = true;
    }
    position_.assign(size, -1);
    linear_.clear();
    block_.clear();
    for (int u = 0; u < n; ++u) {
        if (joins[std::size_t(u)]) {
            position_[std::size_t(u)] = int(block_.size());
            block_.push_back(u);
        } else {
            linear_.push_back(u);
        }
    }
    blockSize_ = block_.size();
    linearSize_ = linear_.size();
    const std::size_t l = linearSize_, m = blockSize_;
    rowStart_.resize(size);
    // rowStart_ gives each block unknown the offset of its row in the m×m stamps (position × m),
    // and -1 for linear unknowns.
    for (std::size_t u = 0; u < size; ++u) rowStart_[u] = position_[u] < 0 ? -1 : position_[u] * int(m);

    linearLu_.resize(l * l);
    for (std::size_t i = 0; i < l; ++i)
        for (std::size_t j = 0; j < l; ++j) linearLu_[i * l + j] = at(linear_[i], linear_[j]);
    linearPivots_.resize(l);
    // On false, W, the complement and the block buffers keep their earlier sizes and contents.
    if (!denseLuFactor(linearLu_.data(), l, linearPivots_.data(), smallestPivot)) return false;

    // W column by column: A_LL⁻¹ times each column of A_LN.
    w_.resize(l * m);
    y_.resize(std::max(l, m));
    for (std::size_t j = 0; j < m; ++j) {
        for (std::size_t i = 0; i < l; ++i) y_[i] = at(linear_[i], block_[j]);
        denseLuSolve(linearLu_.data(), l, linearPivots_.data(), y_.data());
        // W is stored row-major, l × m; solve reads its row i against the block solution.
        for (std::size_t i = 0; i < l; ++i) w_[i * m + j] = y_[i];
    }
    lowerLeft_.resize(l * m);
    complement_.resize(m * m);
    for (std::size_t i = 0; i < m; ++i) {
        // A_NL is stored transposed, with lowerLeft_[k·m + i] = A(block i, linear k). This keeps
        // column k contiguous for eliminateSized.
        for (std::size_t k = 0; k < l; ++k) lowerLeft_[k * m + i] = at(block_[i], linear_[k]);
        for (std::size_t j = 0; j < m; ++j) {
            double sum = at(block_[i], block_[j]);
            // Worked example with l = m = 1: A_LL = 2, A_LN = 4, A_NL = 3, A_NN = 10. Then W = 2
            // and the complement is 10 − 3·2 = 4.
            for (std::size_t k = 0; k < l; ++k) sum -= lowerLeft_[k * m + i] * w_[k * m + j];
            complement_[i * m + j] = sum;
        }
    }
    stamps_.assign(m * m, 0.0);
    factors_.resize(m * m);
    blockPivots_.resize(m);
    r_.resize(m);
    eliminatedRhs_.resize(m);
    return true;
}

void NonlinearBlock::begin() { std::ranges::fill(stamps_, 0.0); }

void NonlinearBlock::addStampsTo(std::vector<double>& matrix, int n) const {
    for (std::size_t i = 0; i < blockSize_; ++i)
        for (std::size_t j = 0; j < blockSize_; ++j)
            matrix[std::size_t(block_[i]) * std::size_t(n) + std::size_t(block_[j])] += stamps_[i * blockSize_ + j];
}

bool NonlinearBlock::factor(double smallestPivot) {
    withSize<largestUnrolledBlock>(blockSize_, [this](auto m) {
        const std::size_t entries = m * m;
        // The complement is fixed from prepare, and only the stamps change between iterations, so
        // each factorisation starts from their sum.
        for (std::size_t k = 0; k < entries; ++k) factors_[k] = complement_[k] + stamps_[k];
    });
    return denseLuFactor(factors_.data(), blockSize_, blockPivots_.data(), smallestPivot);
}

void NonlinearBlock::eliminateLinearRhs(const std::vector<double>& b) {
    withSize<largestUnrolledBlock>(blockSize_, [&](auto m) { eliminateSized(m, b); });
}

// A_NL·y_L column by column: each row's sum still adds in the order of the linear unknowns.
template <class Size>
void NonlinearBlock::eliminateSized(Size size, const std::vector<double>& b) {
    const std::size_t l = linearSize_, m = size;
    for (std::size_t i = 0; i < l; ++i) y_[i] = b[std::size_t(linear_[i])];
    // y_ is left holding A_LL⁻¹·b_L, and solveSized reuses it for the linear unknowns.
    denseLuSolve(linearLu_.data(), l, linearPivots_.data(), y_.data());
    withBlockScratch(size, eliminatedRhs_, [&](double* sums) {
        for (std::size_t i = 0; i < m; ++i) sums[i] = 0;
        for (std::size_t k = 0; k < l; ++k) {
            const double yk = y_[k];
            const double* column = lowerLeft_.data() + k * m;
            for (std::size_t i = 0; i < m; ++i) sums[i] += column[i] * yk;
        }
    });
}

void NonlinearBlock::solve(const std::vector<double>& b, std::vector<double>& x) {
    withSize<largestUnrolledBlock>(blockSize_, [&](auto m) { solveSized(m, b, x); });
}

template <class Size>
void NonlinearBlock::solveSized(Size size, const std::vector<double>& b, std::vector<double>& x) {
    const std::size_t l = linearSize_, m = size;
    withBlockScratch(size, r_, [&](double* r) {
        // The block's reduced right side: b_N − A_NL·A_LL⁻¹·b_L.
        for (std::size_t i = 0; i < m; ++i) r[i] = b[std::size_t(block_[i])] - eliminatedRhs_[i];
        denseLuSolve(factors_.data(), m, blockPivots_.data(), r);
        for (std::size_t i = 0; i < m; ++i) x[std::size_t(block_[i])] = r[i];
        for (std::size_t i = 0; i < l; ++i) {
            // Back-substitution for the linear unknowns: x_L = y − W·x_N, with x_N just solved.
            double sum = y_[i];
            const double* row = w_.data() + i * m;
            for (std::size_t j = 0; j < m; ++j) sum -= row[j] * r[j];
            x[std::size_t(linear_[i])] = sum;
        }
    });
}

} // namespace kestrovale
