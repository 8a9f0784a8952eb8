#include "sim/dense_lu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

namespace kestrovale {

namespace {

// Calls f with n as a compile-time constant up to 8, so that the loops of the small systems the
// Newton iterations solve are unrolled, and as a plain number above.
template <class F>
auto withSize(std::size_t n, F f) {
    switch (n) {
    case 1: return f(std::integral_constant<std::size_t, 1>{});
    case 2: return f(std::integral_constant<std::size_t, 2>{});
    case 3: return f(std::integral_constant<std::size_t, 3>{});
    case 4: return f(std::integral_constant<std::size_t, 4>{});
    case 5: return f(std::integral_constant<std::size_t, 5>{});
    case 6: return f(std::integral_constant<std::size_t, 6>{});
    case 7: return f(std::integral_constant<std::size_t, 7>{});
    case 8: return f(std::integral_constant<std::size_t, 8>{});
    default: return f(n);
    }
}

template <class Size>
bool factor(double* a, Size size, int* pivots, double smallestPivot) {
    const std::size_t n = size;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t best = i;
        for (std::size_t r = i + 1; r < n; ++r)
            if (std::fabs(a[r * n + i]) > std::fabs(a[best * n + i])) best = r;
        const double magnitude = std::fabs(a[best * n + i]);
        if (!(magnitude >= smallestPivot) || std::isinf(magnitude)) return false;
        pivots[i] = int(best);
        if (best != i) std::swap_ranges(a + i * n, a + (i + 1) * n, a + best * n);
        double* rowI = a + i * n;
        const double inverse = 1 / rowI[i];
        rowI[i] = inverse;
        for (std::size_t k = i + 1; k < n; ++k) {
            double* rowK = a + k * n;
            if (rowK[i] == 0) continue;
            const double multiplier = rowK[i] * inverse;
            rowK[i] = multiplier;
            for (std::size_t j = i + 1; j < n; ++j) rowK[j] -= multiplier * rowI[j];
        }
    }
    return true;
}

void exchangeRows(std::size_t n, const int* pivots, double* b) {
    for (std::size_t i = 0; i < n; ++i) std::swap(b[i], b[pivots[i]]);
}

// Forward and back substitution on b, whose rows were exchanged already, column by column:
// each solved unknown is subtracted from the ones still open, so no sum is gathered from
// neighbouring values just written.
template <class Size>
void substitute(const double* a, Size size, double* b) {
    const std::size_t n = size;
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = j + 1; i < n; ++i) b[i] -= a[i * n + j] * b[j];
    for (std::size_t j = n; j-- > 0;) {
        b[j] *= a[j * n + j];
        for (std::size_t i = 0; i < j; ++i) b[i] -= a[i * n + j] * b[j];
    }
}

// A small system is substituted in a local copy that the unrolled loops keep in registers: in
// memory, each unknown would be stored and at once read back as part of a wider load, which the
// processor cannot forward from the store and so waits for.
template <class Size>
void solve(const double* a, Size size, const int* pivots, double* b) {
    exchangeRows(size, pivots, b);
    if constexpr (std::is_integral_v<Size>) {
        substitute(a, size, b);
    } else {
        std::array<double, Size::value> x;
        for (std::size_t i = 0; i < Size::value; ++i) x[i] = b[i];
        substitute(a, size, x.data());
        for (std::size_t i = 0; i < Size::value; ++i) b[i] = x[i];
    }
}

} // namespace

bool denseLuFactor(double* a, std::size_t n, int* pivots, double smallestPivot) {
    return withSize(n, [&](auto size) { return factor(a, size, pivots, smallestPivot); });
}

void denseLuSolve(const double* a, std::size_t n, const int* pivots, double* b) {
    withSize(n, [&](auto size) { solve(a, size, pivots, b); });
}

} // namespace kestrovale
