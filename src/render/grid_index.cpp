#include "render/grid_index.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrovale {

namespace {

// Labels and symbols are a few units across: a cell holds a handful of them.
constexpr double cellSize = 4;
// A rectangle over more cells than this (a long wire, a long text) is kept aside.
constexpr std::int64_t mostCellsPerBox = 256;

// Two cells may share a key; a search then offers a few rectangles more, which its caller tests anyway.
std::uint64_t cellKey(std::int64_t x, std::int64_t y) {
    return (std::uint64_t(x) * 0x9E3779B97F4A7C15ULL) ^ std::uint64_t(y);
}

} // namespace

GridIndex::Cells GridIndex::cellsOf(const FloatRect& box) {
    // Grid coordinates stay within ±2^31, so every cell number fits; anything else (NaN) is kept aside.
    const auto cell = [](float v) { return std::floor(double(v) / cellSize); };
    const double left = cell(box.left), top = cell(box.top), right = cell(box.right),
                 bottom = cell(box.bottom);
    const bool finite =
        std::abs(left) < 1e15 && std::abs(top) < 1e15 && std::abs(right) < 1e15 && std::abs(bottom) < 1e15;
    if (!finite || right < left || bottom < top) return {0, 0, 0, 0, true};
    const double count = (right - left + 1) * (bottom - top + 1);
    return {std::int64_t(left), std::int64_t(top), std::int64_t(right), std::int64_t(bottom),
            count > double(mostCellsPerBox)};
}

void GridIndex::insert(int id, const FloatRect& box) {
    if (std::size_t(id) >= lastSeen.size()) lastSeen.resize(std::size_t(id) + 1, 0);
    all.push_back(id);
    const Cells c = cellsOf(box);
    if (c.tooMany) {
        large.push_back(id);
        return;
    }
    for (std::int64_t x = c.left; x <= c.right; ++x) {
        for (std::int64_t y = c.top; y <= c.bottom; ++y) {
            if (2 * (cellsUsed + 1) > cells.size()) growCells();
            const std::uint64_t key = cellKey(x, y);
            Cell& cell = *findCell(key);
            const int link = int(links.size());
            links.push_back({id, -1});
            if (cell.first < 0) {
                cell = {key, link, link};
                ++cellsUsed;
            } else {
                links[std::size_t(cell.last)].next = link;
                cell.last = link;
            }
        }
    }
}

// The cell of `key`, or the free slot where it would go.
GridIndex::Cell* GridIndex::findCell(std::uint64_t key) {
    return const_cast<Cell*>(std::as_const(*this).findCell(key));
}

const GridIndex::Cell* GridIndex::findCell(std::uint64_t key) const {
    const std::size_t mask = cells.size() - 1;
    for (std::size_t slot = std::size_t((key * 0x9E3779B97F4A7C15ULL) >> 32) & mask;;
         slot = (slot + 1) & mask) {
        const Cell& cell = cells[slot];
        if (cell.first < 0 || cell.key == key) return &cell;
    }
}

void GridIndex::growCells() {
    std::vector<Cell> old(std::max<std::size_t>(1024, 2 * cells.size()));
    old.swap(cells);
    for (const Cell& cell : old)
        if (cell.first >= 0) *findCell(cell.key) = cell;
}

void GridIndex::search(const FloatRect& area, std::vector<int>& found) const {
    if (++searches == 0) { // after four billion searches the marks start again
        std::fill(lastSeen.begin(), lastSeen.end(), 0);
        searches = 1;
    }
    const auto take = [&](int id) {
        if (lastSeen[std::size_t(id)] == searches) return;
        lastSeen[std::size_t(id)] = searches;
        found.push_back(id);
    };
    const Cells c = cellsOf(area);
    // An area over too many cells is answered with everything: the caller tests each anyway.
    if (c.tooMany) {
        for (int id : all) take(id);
        return;
    }
    for (int id : large) take(id);
    if (cells.empty()) return;
    for (std::int64_t x = c.left; x <= c.right; ++x) {
        for (std::int64_t y = c.top; y <= c.bottom; ++y) {
            const Cell& cell = *findCell(cellKey(x, y));
            for (int link = cell.first; link >= 0; link = links[std::size_t(link)].next)
                take(links[std::size_t(link)].id);
        }
    }
}

} // namespace kestrovale
