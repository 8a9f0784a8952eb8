/*
 * Checks that GridIndex::search returns every inserted id whose rectangle meets the query area,
 * each id only once. One test uses 2000 random boxes plus very long ones; another uses a query
 * area spanning many cells.
 */
#include "render/grid_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

namespace kestrovale {
namespace {

bool overlap(const FloatRect& a, const FloatRect& b) {
    // Touching edges count as overlap, so a box that only meets the area must still be found.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Whatever the sizes and places, a search finds every rectangle that meets the area, once.
TEST(GridIndex, FindsEveryOverlapOnce) {
    // A fixed seed makes every run use the same boxes and queries.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-200, 200), size(0, 6);
    std::vector<FloatRect> boxes;
    GridIndex index;
    for (int id = 0; id < 2000; ++id) {
        const float x = place(random), y = place(random);
        // Every fiftieth is huge, as a long wire is.
        const float w = id % 50 == 0 ? 5000 : size(random), h = size(random);
        boxes.push_back({x, y, x + w, y + h});
        index.insert(id, boxes.back());
    }
    // A box reaching the far ends of int range checks that the extreme cells are still handled.
    boxes.push_back({-2147483648.0f, -1, 2147483647.0f, 1}); // the whole width of the grid
    index.insert(2000, boxes.back());
    for (int query = 0; query < 500; ++query) {
        const float x = place(random), y = place(random);
        const FloatRect area{x, y, x + size(random), y + size(random)};
        std::vector<int> found;
        index.search(area, found);
        std::vector<int> sorted = found;
        std::ranges::sort(sorted);
        // After sorting, any duplicate id sits next to its copy, which adjacent_find reports.
        EXPECT_EQ(std::ranges::adjacent_find(sorted), sorted.end()) << "a rectangle was offered twice";
        for (int id = 0; id < int(boxes.size()); ++id) {
            if (overlap(boxes[id], area)) {
                // Extra ids in the result are allowed; only missing ones fail.
                EXPECT_TRUE(std::ranges::binary_search(sorted, id)) << id;
            }
        }
    }
}

TEST(GridIndex, AnAreaOverManyCellsSeesEverything) {
    GridIndex index;
    index.insert(0, {0, 0, 1, 1});
    index.insert(1, {1e6f, 1e6f, 1e6f + 1, 1e6f + 1});
    std::vector<int> found;
    // A 2e7-wide area covers a great many cells, yet both far-apart boxes must be found exactly
    // once.
    index.search({-1e7f, -1e7f, 1e7f, 1e7f}, found);
    std::ranges::sort(found);
    EXPECT_EQ(found, (std::vector<int>{0, 1}));
}

} // namespace
} // namespace kestrovale
