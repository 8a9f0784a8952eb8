#include "model/inline_list.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace kestrovale {
namespace {

using List = InlineList<double, 4>;

std::vector<double> contents(const List& list) { return {list.begin(), list.end()}; }

std::vector<double> counting(std::size_t n) {
    std::vector<double> values(n);
    std::iota(values.begin(), values.end(), 1.0);
    return values;
}

// Sizes below, at and beyond the inline room: every way of filling keeps the values in order.
TEST(InlineList, HoldsAnySizeInOrder) {
    for (const std::size_t n : {0u, 1u, 3u, 4u, 5u, 9u, 40u}) {
        SCOPED_TRACE(n);
        const std::vector<double> expected = counting(n);
        List pushed;
        for (const double v : expected) pushed.push_back(v);
        EXPECT_EQ(contents(pushed), expected);
        List assigned;
        assigned = expected;
        EXPECT_EQ(contents(assigned), expected);
        EXPECT_TRUE(assigned == expected);
        EXPECT_EQ(assigned.size(), n);
        EXPECT_EQ(assigned.empty(), n == 0);
        List filled;
        filled.assign(n, 2.5);
        EXPECT_EQ(contents(filled), std::vector<double>(n, 2.5));
    }
}

// A list that outgrew its room, copied, shrunk and grown again: copies are independent and no
// value of the old contents shows through.
TEST(InlineList, CopiesAndRefillsAfterOutgrowingItsRoom) {
    List list;
    list = counting(7);
    List copy = list;
    copy[0] = -1;
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(copy.size(), 7u);

    list = {8, 9};
    EXPECT_EQ(contents(list), (std::vector<double>{8, 9}));
    list.clear();
    EXPECT_TRUE(list.empty());
    list.assign(6, 0.5);
    EXPECT_EQ(contents(list), std::vector<double>(6, 0.5));

    copy = list;
    EXPECT_EQ(contents(copy), std::vector<double>(6, 0.5));
    const List& self = copy;
    copy = self; // assignment to itself keeps the contents
    EXPECT_EQ(contents(copy), std::vector<double>(6, 0.5));
}

// A copy of a short list reads its own room: neither a change of the original nor the end of a
// temporary it was made from shows through.
TEST(InlineList, ShortCopiesReadTheirOwnItems) {
    List list = {1, 2};
    const List copy = list;
    List assigned;
    assigned = list;
    const List fromTemporary = List{3, 4};
    List grownThenShort;
    grownThenShort = counting(6);
    grownThenShort = list;
    list[0] = -1;
    EXPECT_EQ(contents(copy), (std::vector<double>{1, 2}));
    EXPECT_EQ(contents(assigned), (std::vector<double>{1, 2}));
    EXPECT_EQ(contents(fromTemporary), (std::vector<double>{3, 4}));
    EXPECT_EQ(contents(grownThenShort), (std::vector<double>{1, 2}));
}

} // namespace
} // namespace kestrovale
