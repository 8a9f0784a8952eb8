#pragma once
// LU factorisation of a large sparse matrix held by rows. Large circuits (thousands of nodes)
// touch only a few entries per row, so the dense solver's size² storage and size³ work would be
// out of reach; this one stores and eliminates only the entries that exist. Pivoting follows the
// dense solver exactly: in each column the largest magnitude among the remaining rows, the
// first of equal ones, and failure below the smallest pivot.

#include <vector>

namespace kestrovale {

class SparseLu {
public:
    // An n × n matrix of zeros (the pattern is forgotten).
    void resize(int n);
    int size() const { return int(rows_.size()); }
    // Zeroes every value, keeping the pattern and the memory.
    void zero();
    // Entry (row, column) += value; 0-based.
    void add(int row, int column, double value);
    // The values and pattern of `other`, reusing this matrix's memory where it can.
    void assign(const SparseLu& other);
    double at(int row, int column) const;

    // Factorises in place; false when a pivot is below `smallestPivot` or not finite.
    bool factor(double smallestPivot);
    // Solves with the factors, in place on b; `scratch` is resized to the matrix size.
    void solve(std::vector<double>& b, std::vector<double>& scratch) const;

private:
    struct Entry {
        int column;
        double value;
    };
    std::vector<std::vector<Entry>> rows_;         // sorted by column
    std::vector<std::vector<int>> rowsInColumn_;   // rows that hold an entry in each column
    std::vector<int> order_;                       // row at each position after pivoting
    std::vector<int> position_;                    // position of each row

    double& entry(int row, int column); // inserts a zero when absent
    void eliminate(int row, int pivotRow, int column, double factor);
};

} // namespace kestrovale
