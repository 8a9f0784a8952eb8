#include "sim/sparse_lu.h"

#include "sim/klu_handles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kestrovale {

namespace {

// A solve with factors from a refactorisation is trusted when its normwise backward error is
// below this; otherwise the pivots are chosen anew. Fresh pivots give a few units of rounding.
constexpr double residualTolerance = 1e-10;
// The most multiply-adds a factorisation with fixed pivots may take (its operation list holds one
// index for each); beyond it KLU factorises by itself.
constexpr std::size_t fixedPivotOperationLimit = 4'000'000;

} // namespace

struct SparseLu::Klu : KluHandles {};

SparseLu::SparseLu() : klu_(std::make_unique<Klu>()) {}
SparseLu::~SparseLu() = default;
SparseLu::SparseLu(SparseLu&&) noexcept = default;
SparseLu& SparseLu::operator=(SparseLu&&) noexcept = default;

void SparseLu::resize(int n) {
    n_ = n;
    for (Tape& tape : tapes_) tape = {};
    slots_.clear();
    slotRows_.clear();
    slotColumns_.clear();
    staticValues_.clear();
    workValues_.clear();
    patternChanged_ = true;
    klu_ = std::make_unique<Klu>();
}

void SparseLu::beginStatic() {
    stage_ = Static;
    tapes_[Static].cursor = 0;
    std::ranges::fill(staticValues_, 0.0);
}

void SparseLu::beginWork() {
    stage_ = Work;
    tapes_[Work].cursor = 0;
    std::ranges::copy(staticValues_, workValues_.begin());
}

int SparseLu::slotOf(int row, int column) {
    const auto [it, added] = slots_.try_emplace(key(row, column), int(slotRows_.size()));
    if (added) {
        slotRows_.push_back(row);
        slotColumns_.push_back(column);
        staticValues_.push_back(0);
        workValues_.push_back(0);
        patternChanged_ = true;
    }
    return it->second;
}

// The slow path of add(): the tape did not match at its cursor, so the entry is looked up and
// the tape rewritten from here on.
int SparseLu::record(int row, int column) {
    Tape& tape = tapes_[stage_];
    const int slot = slotOf(row, column);
    tape.records.resize(tape.cursor);
    tape.records.push_back({key(row, column), slot});
    return slot;
}

double SparseLu::workAt(int row, int column) const {
    const auto it = slots_.find(key(row, column));
    return it == slots_.end() ? 0 : workValues_[std::size_t(it->second)];
}

// Compressed columns of the pattern, and the fill-reducing analysis of it.
bool SparseLu::analyse() {
    const std::size_t count = slotRows_.size();
    std::vector<int> bySlot(count);
    std::iota(bySlot.begin(), bySlot.end(), 0);
    std::ranges::sort(bySlot, [this](int a, int b) {
        return slotColumns_[a] != slotColumns_[b] ? slotColumns_[a] < slotColumns_[b] : slotRows_[a] < slotRows_[b];
    });
    columnStart_.assign(std::size_t(n_) + 1, 0);
    rowIndex_.resize(count);
    slotPosition_.resize(count);
    values_.resize(count);
    for (std::size_t p = 0; p < count; ++p) {
        const int slot = bySlot[p];
        rowIndex_[p] = slotRows_[slot];
        slotPosition_[std::size_t(slot)] = int(p);
        ++columnStart_[std::size_t(slotColumns_[slot]) + 1];
    }
    std::partial_sum(columnStart_.begin(), columnStart_.end(), columnStart_.begin());

    klu_->freeNumeric();
    fixedPivots_.clear();
    fixedPivotsTooLarge_ = false;
    rowOrder_.clear();
    columnOrder_.clear();
    if (klu_->symbolic) klu_free_symbolic(&klu_->symbolic, &klu_->common);
    klu_->symbolic = klu_analyze(n_, columnStart_.data(), rowIndex_.data(), &klu_->common);
    patternChanged_ = false;
    return klu_->symbolic != nullptr;
}

bool SparseLu::pivotsUsable(double smallestPivot) const {
    const auto* diagonal = static_cast<const double*>(klu_->numeric->Udiag);
    for (int i = 0; i < n_; ++i) {
        const double magnitude = std::fabs(diagonal[i]);
        if (!(magnitude >= smallestPivot) || std::isinf(magnitude)) return false;
    }
    return true;
}

// Fresh pivots. The factors come from the FixedPivotLu built for KLU's order, which performs the
// very elimination KLU did; KLU's own factors serve only a pattern too large for it.
bool SparseLu::fullFactor(double smallestPivot) {
    klu_->freeNumeric();
    klu_->numeric = klu_factor(columnStart_.data(), rowIndex_.data(), values_.data(), klu_->symbolic, &klu_->common);
    checkNextSolve_ = false;
    if (!klu_->numeric || klu_->common.status != KLU_OK || !pivotsUsable(smallestPivot)) return false;
    takePivotOrder();
    if (fixedPivots_.built() && !fixedPivots_.factor(workValues_, smallestPivot)) fixedPivots_.clear();
    return true;
}

// Rebuilds the fixed-pivot factorisation when KLU chose another order than last time. A pattern
// found too large for it once stays with KLU until it changes: the symbolic elimination that finds
// out costs as much as a few factorisations.
void SparseLu::takePivotOrder() {
    if (fixedPivotsTooLarge_) return;
    std::vector<int> rows(std::size_t(n_), 0), columns(std::size_t(n_), 0);
    klu_extract(klu_->numeric, klu_->symbolic, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, rows.data(), columns.data(), nullptr, nullptr, &klu_->common);
    if (rows == rowOrder_ && columns == columnOrder_) return;
    rowOrder_ = std::move(rows);
    columnOrder_ = std::move(columns);
    fixedPivotsTooLarge_ =
        !fixedPivots_.build(n_, columnStart_, rowIndex_, slotPosition_, rowOrder_, columnOrder_, fixedPivotOperationLimit);
}

// Keeps the pivot order of the last full factorisation. A multiplier above 1 means some pivot is
// no longer the largest of its column; then solve() checks the result and chooses pivots anew
// when the values have moved too far for the old order.
bool SparseLu::refactorFixed(double smallestPivot) {
    const bool factored = fixedPivots_.factor(workValues_, smallestPivot);
    checkNextSolve_ = factored && fixedPivots_.largestMultiplier() > 1;
    if (factored && !checkNextSolve_) return true;
    gatherValues(); // for the residual, or for KLU
    return factored || fullFactor(smallestPivot);
}

// The same with KLU's refactorisation, which cannot tell whether its pivots are still the largest.
bool SparseLu::refactorAndCheck(double smallestPivot) {
    if (!klu_refactor(columnStart_.data(), rowIndex_.data(), values_.data(), klu_->symbolic, klu_->numeric,
                      &klu_->common) ||
        klu_->common.status != KLU_OK || !pivotsUsable(smallestPivot))
        return fullFactor(smallestPivot);
    checkNextSolve_ = true;
    return true;
}

bool SparseLu::factor(double smallestPivot) {
    if (patternChanged_ && !analyse()) return false;
    smallestPivot_ = smallestPivot;
    if (klu_->numeric && fixedPivots_.built()) return refactorFixed(smallestPivot);
    gatherValues();
    return klu_->numeric ? refactorAndCheck(smallestPivot) : fullFactor(smallestPivot);
}

// The work matrix's values in KLU's compressed columns.
void SparseLu::gatherValues() {
    for (std::size_t slot = 0; slot < workValues_.size(); ++slot) values_[std::size_t(slotPosition_[slot])] = workValues_[slot];
}

// |b − A·x| relative to |A|·|x| + |b|, in the largest row of each (the normwise backward error).
double SparseLu::residualNorm(const std::vector<double>& x, const std::vector<double>& b) {
    std::vector<double>& residual = residualScratch_;
    std::vector<double>& scale = scaleScratch_;
    residual = b;
    scale.assign(b.size(), 0.0);
    for (int column = 0; column < n_; ++column) {
        const double xc = x[std::size_t(column)];
        for (int p = columnStart_[column]; p < columnStart_[column + 1]; ++p) {
            residual[std::size_t(rowIndex_[p])] -= values_[std::size_t(p)] * xc;
            scale[std::size_t(rowIndex_[p])] += std::fabs(values_[std::size_t(p)]);
        }
    }
    double worstResidual = 0, normA = 0, normX = 0, normB = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        worstResidual = std::max(worstResidual, std::fabs(residual[i]));
        normA = std::max(normA, scale[i]);
        normX = std::max(normX, std::fabs(x[i]));
        normB = std::max(normB, std::fabs(b[i]));
    }
    if (worstResidual == 0) return 0; // also for b = 0 and x = 0, where the quotient is 0/0
    const double relative = worstResidual / (normA * normX + normB);
    return std::isfinite(relative) ? relative : 1e300;
}

void SparseLu::solveWithFactors(std::vector<double>& b) {
    if (fixedPivots_.built())
        fixedPivots_.solve(b);
    else
        klu_solve(klu_->symbolic, klu_->numeric, n_, 1, b.data(), &klu_->common);
}

void SparseLu::solveClearing(std::vector<double>& rhs, std::vector<double>& x) {
    if (!checkNextSolve_ && fixedPivots_.built()) {
        fixedPivots_.solveClearing(rhs, x);
        return;
    }
    x = rhs;
    std::ranges::fill(rhs, 0.0);
    solve(x);
}

void SparseLu::solve(std::vector<double>& b) {
    if (!checkNextSolve_) {
        solveWithFactors(b);
        return;
    }
    checkNextSolve_ = false;
    rhsCopy_ = b;
    solveWithFactors(b);
    if (residualNorm(b, rhsCopy_) <= residualTolerance) return;
    // The old pivots no longer suit these values: factorise with fresh pivoting and solve again.
    b = rhsCopy_;
    if (fullFactor(smallestPivot_))
        solveWithFactors(b);
    else
        std::ranges::fill(b, std::numeric_limits<double>::quiet_NaN()); // no usable factors: not finite

}

} // namespace kestrovale
