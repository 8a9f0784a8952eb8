#pragma once
// Rectangles found again by the place they cover, so that a test for overlaps looks at the few
// rectangles nearby instead of all of them. The plane is cut into square cells, each listing the
// rectangles that reach into it; a rectangle too large for that is kept aside and offered to
// every search.

#include "model/geometry.h"

#include <cstdint>
#include <unordered_map>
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

    std::unordered_map<std::uint64_t, std::vector<int>> cells;
    std::vector<int> large; // rectangles over too many cells, and those beyond any cell
    std::vector<int> all;
    mutable std::vector<std::uint32_t> lastSeen; // per id: the search that found it last
    mutable std::uint32_t searches = 0;
};

} // namespace kestrovale
