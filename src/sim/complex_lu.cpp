/*
 * Solves complex linear systems with a fixed pattern of entries. setPattern must come first: it
 * maps each requested position to a slot in values_ and prepares either compressed columns with a
 * KLU symbolic analysis or a dense n × n buffer. factor then reads values_, and solve overwrites
 * its argument with the solution. In sparse mode the first factorisation is fresh; later ones
 * reuse the old pivot order and mark the next solve for a backward-error check, which on failure
 * triggers a fresh factorisation and a new solve. Dense mode eliminates from scratch on every
 * factor.
 */
#include "sim/complex_lu.h"

#include "sim/klu_handles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace kestrovale {

namespace {

// A solve with refactorised pivots is trusted when its normwise backward error is below this,
// as for the real matrices.
constexpr double residualTolerance = 1e-10;

// KLU keeps complex numbers as pairs of doubles, which is std::complex's own layout.
double* interleaved(std::vector<Complex>& values) {
    // The standard guarantees that an array of std::complex<double> may be read as alternating
    // real and imaginary doubles.
    return reinterpret_cast<double*>(values.data());
}

bool usablePivot(double magnitude, double smallestPivot) {
    // A NaN magnitude fails the comparison and is rejected, as are infinite and too small ones.
    return magnitude >= smallestPivot && !std::isinf(magnitude);
}

} // namespace

struct ComplexLu::Klu : KluHandles {};

ComplexLu::ComplexLu() = default;
ComplexLu::~ComplexLu() = default;
ComplexLu::ComplexLu(ComplexLu&&) noexcept = default;
ComplexLu& ComplexLu::operator=(ComplexLu&&) noexcept = default;

std::vector<int> ComplexLu::setPattern(int n, const std::vector<std::pair<int, int>>& positions,
                                       bool sparse) {
    n_ = n;
    sparse_ = sparse;
    // Dropping klu_ frees the previous analysis and factors; dense mode leaves it empty.
    klu_.reset();
    checkNextSolve_ = false;
    // Distinct positions in column order, then row order: the compressed columns' own order.
    std::map<std::pair<int, int>, int> slotOf;
    // The key is (column, row), so the map's order is column-major and repeated positions collapse
    // to one slot. Positions (0,1), (1,0), (0,1) become keys (1,0), (0,1), the sorted order gives
    // (0,1) slot 0 and (1,0) slot 1, and the returned slots are [1, 0, 1].
    for (const auto& [row, column] : positions)
        slotOf.emplace(std::pair{column, row}, 0);
    int slot = 0;
    for (auto& entry : slotOf)
        entry.second = slot++;
    values_.assign(slotOf.size(), Complex{});

    std::vector<int> slots;
    slots.reserve(positions.size());
    for (const auto& [row, column] : positions)
        slots.push_back(slotOf.at({column, row}));
    if (sparse) {
        columnStart_.assign(std::size_t(n) + 1, 0);
        rowIndex_.clear();
        for (const auto& [position, index] : slotOf) {
            rowIndex_.push_back(position.second);
            // Counts go one place ahead and the prefix sum turns them into column starts: counts
            // 2, 1 give [0, 2, 1] and then [0, 2, 3].
            ++columnStart_[std::size_t(position.first) + 1];
        }
        for (int c = 0; c < n; ++c)
            columnStart_[std::size_t(c) + 1] += columnStart_[std::size_t(c)];
        klu_ = std::make_unique<Klu>();
        klu_->symbolic = klu_analyze(n, columnStart_.data(), rowIndex_.data(), &klu_->common);
    } else {
        denseIndex_.clear();
        for (const auto& [position, index] : slotOf)
            denseIndex_.push_back(position.second * n + position.first);
        dense_.assign(std::size_t(n) * std::size_t(n), Complex{});
        pivots_.assign(std::size_t(n), 0);
    }
    return slots;
}

bool ComplexLu::factor(double smallestPivot) {
    // Kept so that the fallback in sparseSolve applies the same threshold.
    smallestPivot_ = smallestPivot;
    return sparse_ ? sparseFactor(smallestPivot) : denseFactor(smallestPivot);
}

void ComplexLu::solve(std::vector<Complex>& b) {
    if (sparse_)
        sparseSolve(b);
    else
        denseSolve(b);
}

// Partial pivoting by magnitude; L (unit diagonal) and U overwrite the matrix.
bool ComplexLu::denseFactor(double smallestPivot) {
    const std::size_t n = std::size_t(n_);
    // Elimination overwrote the previous factors, so the matrix is rebuilt from values_ each time.
    std::ranges::fill(dense_, Complex{});
    for (std::size_t slot = 0; slot < values_.size(); ++slot)
        dense_[std::size_t(denseIndex_[slot])] += values_[slot];
    Complex* a = dense_.data();
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t best = i;
        for (std::size_t r = i + 1; r < n; ++r)
            if (std::abs(a[r * n + i]) > std::abs(a[best * n + i])) best = r;
        if (!usablePivot(std::abs(a[best * n + i]), smallestPivot)) return false;
        pivots_[i] = int(best);
        // Whole rows are swapped, multipliers already stored included, so L matches the final row
        // order; pivots_[i] records the swap made at step i.
        if (best != i) std::swap_ranges(a + i * n, a + (i + 1) * n, a + best * n);
        const Complex pivot = a[i * n + i];
        for (std::size_t k = i + 1; k < n; ++k) {
            Complex& below = a[k * n + i];
            // A zero multiplier would change nothing in its row, so the update is skipped.
            if (below == Complex{}) continue;
            below /= pivot;
            for (std::size_t j = i + 1; j < n; ++j)
                a[k * n + j] -= below * a[i * n + j];
        }
    }
    return true;
}

void ComplexLu::denseSolve(std::vector<Complex>& b) const {
    const std::size_t n = std::size_t(n_);
    const Complex* a = dense_.data();
    for (std::size_t i = 0; i < n; ++i)
        std::swap(b[i], b[std::size_t(pivots_[i])]);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j)
            b[i] -= a[i * n + j] * b[j];
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = i + 1; j < n; ++j)
            b[i] -= a[i * n + j] * b[j];
        b[i] /= a[i * n + i];
    }
}

bool ComplexLu::pivotsUsable(double smallestPivot) const {
    const auto* diagonal = static_cast<const Complex*>(klu_->numeric->Udiag);
    return std::all_of(diagonal, diagonal + n_,
                       [&](Complex u) { return usablePivot(std::abs(u), smallestPivot); });
}

bool ComplexLu::freshFactor(double smallestPivot) {
    // Old factors are released before the new ones; fresh pivots need no check on the next solve.
    klu_->freeNumeric();
    checkNextSolve_ = false;
    klu_->numeric = klu_z_factor(columnStart_.data(), rowIndex_.data(), interleaved(values_), klu_->symbolic,
                                 &klu_->common);
    return klu_->numeric && klu_->common.status == KLU_OK && pivotsUsable(smallestPivot);
}

// The pivots of the last frequency serve the next as long as the solve says they do.
bool ComplexLu::sparseFactor(double smallestPivot) {
    // Without a symbolic analysis there is nothing to factor with.
    if (!klu_->symbolic) return false;
    if (!klu_->numeric) return freshFactor(smallestPivot);
    // A failing refactorisation or an unusable pivot falls back to choosing pivots afresh.
    if (!klu_z_refactor(columnStart_.data(), rowIndex_.data(), interleaved(values_), klu_->symbolic,
                        klu_->numeric, &klu_->common) ||
        klu_->common.status != KLU_OK || !pivotsUsable(smallestPivot))
        return freshFactor(smallestPivot);
    checkNextSolve_ = true;
    return true;
}

void ComplexLu::sparseSolve(std::vector<Complex>& b) {
    // The right-hand side is copied only when a check is pending, since the solve overwrites b.
    const std::vector<Complex> rhs = checkNextSolve_ ? b : std::vector<Complex>{};
    klu_z_solve(klu_->symbolic, klu_->numeric, n_, 1, interleaved(b), &klu_->common);
    if (!checkNextSolve_) return;
    checkNextSolve_ = false;
    if (residualNorm(b, rhs) <= residualTolerance) return;
    // The rejected result is replaced by the original right-hand side before solving again; if no
    // usable factors come out, every entry is NaN.
    b = rhs;
    if (freshFactor(smallestPivot_))
        klu_z_solve(klu_->symbolic, klu_->numeric, n_, 1, interleaved(b), &klu_->common);
    else
        std::ranges::fill(b, Complex(std::numeric_limits<double>::quiet_NaN())); // no usable factors
}

// |b − A·x| relative to |A|·|x| + |b|, in the largest row of each.
double ComplexLu::residualNorm(const std::vector<Complex>& x, const std::vector<Complex>& b) const {
    std::vector<Complex> residual = b;
    std::vector<double> scale(b.size(), 0.0);
    // Entry p of the compressed columns is slot p of values_, because the slots were numbered in
    // that same column-major order; scale collects the absolute row sums, whose maximum is the
    // infinity norm of A.
    for (int column = 0; column < n_; ++column)
        for (int p = columnStart_[std::size_t(column)]; p < columnStart_[std::size_t(column) + 1]; ++p) {
            const std::size_t row = std::size_t(rowIndex_[std::size_t(p)]);
            residual[row] -= values_[std::size_t(p)] * x[std::size_t(column)];
            scale[row] += std::abs(values_[std::size_t(p)]);
        }
    double worst = 0, normA = 0, normX = 0, normB = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        worst = std::max(worst, std::abs(residual[i]));
        normA = std::max(normA, scale[i]);
        normX = std::max(normX, std::abs(x[i]));
        normB = std::max(normB, std::abs(b[i]));
    }
    // A zero residual returns 0 even when every norm is zero, so no 0/0 occurs.
    if (worst == 0) return 0;
    const double relative = worst / (normA * normX + normB);
    // A non-finite ratio such as one from a NaN solution becomes 1e300, which fails the tolerance.
    return std::isfinite(relative) ? relative : 1e300;
}

} // namespace kestrovale
