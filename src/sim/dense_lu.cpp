#include "sim/dense_lu.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace kestrovale {

bool denseLuFactor(double* a, std::size_t n, int* pivots, double smallestPivot) {
    std::iota(pivots, pivots + n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t best = i;
        for (std::size_t r = i + 1; r < n; ++r)
            if (std::fabs(a[r * n + i]) > std::fabs(a[best * n + i])) best = r;
        const double magnitude = std::fabs(a[best * n + i]);
        if (!(magnitude >= smallestPivot) || std::isinf(magnitude)) return false;
        if (best != i) {
            std::swap_ranges(a + i * n, a + (i + 1) * n, a + best * n);
            std::swap(pivots[i], pivots[best]);
        }
        const double* rowI = a + i * n;
        for (std::size_t k = i + 1; k < n; ++k) {
            double* rowK = a + k * n;
            if (rowK[i] == 0) continue;
            const double factor = rowK[i] / rowI[i];
            rowK[i] = factor;
            for (std::size_t j = i + 1; j < n; ++j) rowK[j] -= factor * rowI[j];
        }
    }
    return true;
}

void denseLuSolve(const double* a, std::size_t n, const int* pivots, double* b, double* scratch) {
    for (std::size_t i = 0; i < n; ++i) scratch[i] = b[pivots[i]];
    for (std::size_t i = 0; i < n; ++i) {
        double sum = scratch[i];
        for (std::size_t j = 0; j < i; ++j) sum -= a[i * n + j] * scratch[j];
        scratch[i] = sum;
    }
    for (std::size_t i = n; i-- > 0;) {
        double sum = scratch[i];
        for (std::size_t j = i + 1; j < n; ++j) sum -= a[i * n + j] * scratch[j];
        scratch[i] = sum / a[i * n + i];
    }
    std::copy(scratch, scratch + n, b);
}

} // namespace kestrovale
