#pragma once
// LU decomposition with partial pivoting of a small dense row-major matrix: in each column the
// row with the largest magnitude goes first, the first of equal ones.

#include <cstddef>

namespace kestrovale {

// In place: unit lower triangle L below the diagonal, U above it and the reciprocals of U's
// pivots on it (a solve then multiplies instead of dividing). Row i of the factors comes from
// row order[i] of the matrix. False when a pivot is below `smallestPivot` or not finite.
bool denseLuFactor(double* a, std::size_t n, int* order, double smallestPivot);
// Solves with the factors, in place on b.
void denseLuSolve(const double* a, std::size_t n, const int* order, double* b);

} // namespace kestrovale
