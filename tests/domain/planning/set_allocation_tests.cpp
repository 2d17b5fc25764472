/*
 * Checks how allocateSets splits a total of sets over slots, first against fixed results and then
 * by properties over a grid of totals and slot counts. The number of slots used is the total
 * divided by three, rounded, kept between one and the slots offered.
 */
#include "domain/planning/set_allocation.h"

#include <gtest/gtest.h>

#include <climits>
#include <numeric>

namespace tvl {
namespace {

struct AllocationCase {
    int total;
    int slots;
    QList<int> setsPerSlot;
};

// For 14 over 4, 14 / 3 rounds to 5 and is capped at 4; 14 = 4 x 3 + 2, so the first two slots get
// the extra sets. A total or slot count of zero or less gives an empty list.
TEST(AllocateSets, SpreadsAboutThreeSetsPerSlotWithExtrasFirst) {
    const AllocationCase cases[] = {
        {9, 4, {3, 3, 3}},  // the fourth slot stays empty
        {10, 4, {4, 3, 3}},
        {12, 4, {3, 3, 3, 3}},
        {14, 4, {4, 4, 3, 3}},
        {16, 4, {4, 4, 4, 4}},
        {20, 3, {7, 7, 6}},
        {2, 4, {2}},
        {1, 4, {1}},
        {4, 4, {4}},        // 4 / 3 rounds to one slot
        {5, 4, {3, 2}},     // 5 / 3 rounds to two
        {7, 1, {7}},
        {0, 4, {}},
        {-3, 4, {}},
        {9, 0, {}},
        {9, -1, {}},
    };
    for (const AllocationCase& c : cases) {
        const SetAllocation allocation = allocateSets(c.total, c.slots);
        EXPECT_EQ(allocation.setsPerSlot, c.setsPerSlot) << c.total << " over " << c.slots;
    }
}

TEST(AllocateSets, SetsAlwaysAddUpToTheTotal) {
    for (int slots = 1; slots <= 6; ++slots) {
        for (int total = 1; total <= 40; ++total) {
            const QList<int> sets = allocateSets(total, slots).setsPerSlot;
            ASSERT_FALSE(sets.isEmpty());
            EXPECT_LE(sets.size(), slots);
            EXPECT_EQ(std::accumulate(sets.cbegin(), sets.cend(), 0), total) << total << " over " << slots;
            // Extra sets go to the earliest slots, and no slot gets more than one more than another.
            EXPECT_TRUE(std::is_sorted(sets.crbegin(), sets.crend())) << total << " over " << slots;
            // The list is in descending order, so first minus last is the widest gap.
            EXPECT_LE(sets.first() - sets.last(), 1) << total << " over " << slots;
        }
    }
    EXPECT_EQ(allocateSets(INT_MAX, 1).setsPerSlot, QList<int>{INT_MAX});
}

}  // namespace
}  // namespace tvl
