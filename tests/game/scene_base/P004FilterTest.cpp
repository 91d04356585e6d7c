// The draw bag: each value once, in random order, then 0.
#include "game/scene_base/P004Filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using PemmyUnits::FilterEntry;
using PemmyUnits::P004Filter;

namespace {

P004Filter bagOf(std::initializer_list<int> values) {
    P004Filter bag;
    for (int v : values)
        bag.filterList.push_back(FilterEntry{v, false});
    return bag;
}

TEST(DrawBag, EveryValueOnceThenZero) {
    P004Filter bag = bagOf({1, 2, 3});
    std::multiset<int> drawn;
    for (int i = 0; i < 3; ++i)
        drawn.insert(bag.getFilerRandomData());
    EXPECT_EQ(drawn, (std::multiset<int>{1, 2, 3}));
    EXPECT_EQ(bag.getFilerRandomData(), 0);
    EXPECT_EQ(bag.getFilerRandomData(), 0);
    EXPECT_EQ(bag.filterList.size(), 3u);
    EXPECT_TRUE(std::all_of(bag.filterList.begin(), bag.filterList.end(), [](const FilterEntry& e) { return e.used; }));

    P004Filter empty;
    EXPECT_EQ(empty.getFilerRandomData(), 0);
}

TEST(DrawBag, EntriesMarkedUsedBeforehandAreNeverDrawn) {
    P004Filter bag = bagOf({1, 2, 3, 4, 5, 6, 7});
    for (FilterEntry& e : bag.filterList)
        if (e.value == 2 || e.value == 3 || e.value == 5 || e.value == 7) e.used = true;
    std::set<int> drawn;
    for (int i = 0; i < 3; ++i)
        drawn.insert(bag.getFilerRandomData());
    EXPECT_EQ(drawn, (std::set<int>{1, 4, 6}));
    EXPECT_EQ(bag.getFilerRandomData(), 0);
}

// The shuffle gives every free value the same chance: each of three values comes first about a
// third of the time (3000 bags: 1000 +- 150 is more than six standard deviations).
TEST(DrawBag, FirstDrawsAreUniform) {
    int firsts[4] = {};
    for (int i = 0; i < 3000; ++i) {
        P004Filter bag = bagOf({1, 2, 3});
        ++firsts[bag.getFilerRandomData()];
    }
    EXPECT_EQ(firsts[0], 0);
    for (int v = 1; v <= 3; ++v)
        EXPECT_NEAR(firsts[v], 1000, 150) << v;
}

} // namespace
