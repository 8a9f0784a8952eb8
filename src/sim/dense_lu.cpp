#include "sim/dense_lu.h"

#include "sim/sized.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrovale {

namespace {

// A factorisation unrolled beyond this size would be mostly code; the Newton iterations factor
// blocks of two to six unknowns.
constexpr std::size_t largestUnrolledFactor = 8;
// Every step of a circuit substitutes, so its common sizes are unrolled further.
constexpr std::size_t largestUnrolledSolve = 16;

template <class Size>
bool factor(double* a, Size size, int* order, double smallestPivot) {
    const std::size_t n = size;
    for (std::size_t i = 0; i < n; ++i) order[i] = int(i);
KESTROVALE_UNROLL_SMALL
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t best = i;
KESTROVALE_UNROLL_SMALL
        for (std::size_t r = i + 1; r < n; ++r)
            if (std::fabs(a[r * n + i]) > std::fabs(a[best * n + i])) best = r;
        const double magnitude = std::fabs(a[best * n + i]);
        if (!(magnitude >= smallestPivot) || std::isinf(magnitude)) return false;
        if (best != i) {
            std::swap_ranges(a + i * n, a + (i + 1) * n, a + best * n);
            std::swap(order[i], order[best]);
        }
        double* rowI = a + i * n;
        const double inverse = 1 / rowI[i];
        rowI[i] = inverse;
KESTROVALE_UNROLL_SMALL
        for (std::size_t k = i + 1; k < n; ++k) {
            double* rowK = a + k * n;
            // A large matrix is mostly zeros and skips them; the few entries of an unrolled small
            // one are cheaper to eliminate than to test.
            if (std::is_integral_v<Size> && rowK[i] == 0) continue;
            const double multiplier = rowK[i] * inverse;
            rowK[i] = multiplier;
KESTROVALE_UNROLL_SMALL
            for (std::size_t j = i + 1; j < n; ++j) rowK[j] -= multiplier * rowI[j];
        }
    }
    return true;
}

// Forward and back substitution on x, the right-hand side in the factors' row order, column by
// column: each solved unknown is subtracted from the ones still open, so no sum is gathered from
// neighbouring values just written. The loops of the small sizes are unrolled whole.
template <class Size>
void substitute(const double* a, Size size, double* x) {
    const std::size_t n = size;
KESTROVALE_UNROLL_SMALL
    for (std::size_t j = 0; j < n; ++j)
KESTROVALE_UNROLL_SMALL
        for (std::size_t i = j + 1; i < n; ++i) x[i] -= a[i * n + j] * x[j];
KESTROVALE_UNROLL_SMALL
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t j = n - 1 - k;
        x[j] *= a[j * n + j];
KESTROVALE_UNROLL_SMALL
        for (std::size_t i = 0; i < j; ++i) x[i] -= a[i * n + j] * x[j];
    }
}

// Gathers b in the factors' row order into x, substitutes there and writes the solution back.
template <class Size>
void solveThrough(const double* a, Size size, const int* order, double* b, double* x) {
    const std::size_t n = size;
KESTROVALE_UNROLL_SMALL
    for (std::size_t i = 0; i < n; ++i) x[i] = b[order[i]];
    substitute(a, size, x);
KESTROVALE_UNROLL_SMALL
    for (std::size_t i = 0; i < n; ++i) b[i] = x[i];
}

// The copy of a small system stays in registers: substituted in b itself, each unknown would be
// stored and at once read back as part of a wider load, which the processor cannot forward from
// the store and so waits for.
template <class Size>
void solve(const double* a, Size size, const int* order, double* b) {
    constexpr std::size_t onStack = 64;
    if constexpr (!std::is_integral_v<Size>) {
        std::array<double, Size::value> x;
        solveThrough(a, size, order, b, x.data());
    } else if (size <= onStack) {
        std::array<double, onStack> x;
        solveThrough(a, size, order, b, x.data());
    } else {
        std::vector<double> x(size);
        solveThrough(a, size, order, b, x.data());
    }
}

} // namespace

bool denseLuFactor(double* a, std::size_t n, int* order, double smallestPivot) {
    return withSize<largestUnrolledFactor>(n, [&](auto size) { return factor(a, size, order, smallestPivot); });
}

void denseLuSolve(const double* a, std::size_t n, const int* order, double* b) {
    withSize<largestUnrolledSolve>(n, [&](auto size) { solve(a, size, order, b); });
}

} // namespace kestrovale
