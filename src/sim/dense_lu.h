#pragma once
// LU decomposition with partial pivoting of a small dense row-major matrix: in each column the
// row with the largest magnitude goes first, the first of equal ones.

#include <cstddef>

namespace kestrovale {

// In place: unit lower triangle L and upper triangle U, rows permuted as `pivots` records
// (n entries). False when a pivot is below `smallestPivot` or not finite.
bool denseLuFactor(double* a, std::size_t n, int* pivots, double smallestPivot);
// Solves with the factors, in place on b; `scratch` holds n values.
void denseLuSolve(const double* a, std::size_t n, const int* pivots, double* b, double* scratch);

} // namespace kestrovale
