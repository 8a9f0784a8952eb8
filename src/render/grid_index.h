#pragma once
// Rectangles found again by the place they cover, so that a test for overlaps looks at the few
// rectangles nearby instead of all of them. The plane is cut into square cells, each listing the
// rectangles that reach into it; a rectangle too large for that is kept aside and offered to
// every search.

#include "model/geometry.h"

#include <cstdint>
#include <vector>

namespace kestrovale {

class GridIndex {
public:
    // Rectangles are numbered by the caller from 0 up, densely.
    void insert(int id, const FloatRect& box);

    // Every rectangle whose cells meet those of `area` (and perhaps a few others), each once, in
    // no particular order; the caller tests for real overlap. `found` is filled, not cleared.
    void search(const FloatRect& area, std::vector<int>& found) const;

private:
    struct Cells {
        std::int64_t left, top, right, bottom; // inclusive
        bool tooMany;
    };
    static Cells cellsOf(const FloatRect& box);

    // The rectangles of a cell in the order they came, as a chain through `links`.
    struct Cell {
        std::uint64_t key = 0;
        int first = -1; // −1: a free slot of the table
        int last = -1;
    };
    struct Link {
        int id;
        int next; // −1 at the end of the chain
    };
    // An open-addressing table of the cells that hold something: some 100,000 rectangles fill
    // about as many cells, which a map of lists would allocate one by one.
    std::vector<Cell> cells;
    std::size_t cellsUsed = 0;
    std::vector<Link> links;
    Cell* findCell(std::uint64_t key);
    const Cell* findCell(std::uint64_t key) const;
    void growCells();
    std::vector<int> large; // rectangles over too many cells, and those beyond any cell
    std::vector<int> all;
    mutable std::vector<std::uint32_t> lastSeen; // per id: the search that found it last
    mutable std::uint32_t searches = 0;
};

} // namespace kestrovale
