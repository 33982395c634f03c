#include "listed_runs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The list takes exactly kCapacity runs; the next one only marks it as
// overflowed, so that the fit's next pass scans the whole column. One run
// too many or too few breaks either the list's bounds or the fit's ending.
TEST(ListedRuns, HoldsExactlyItsCapacityAndThenOverflows) {
    auto runs = std::make_unique<ListedRuns>();
    EXPECT_TRUE(runs->empty());
    for (int32_t k = 0; k < ListedRuns::kCapacity; ++k) {
        runs->add({2 * k, 2 * k + 1, 2.0, true, false});
        ASSERT_EQ(runs->count(), k + 1);
        ASSERT_FALSE(runs->overflowed()) << "after " << k + 1 << " runs";
    }
    EXPECT_EQ((*runs)[ListedRuns::kCapacity - 1].first, 2 * (ListedRuns::kCapacity - 1));
    runs->add({-1, -1, 0.0, false, false});
    EXPECT_TRUE(runs->overflowed());
    EXPECT_EQ(runs->count(), ListedRuns::kCapacity);
    EXPECT_FALSE(runs->empty());
    EXPECT_EQ((*runs)[ListedRuns::kCapacity - 1].first, 2 * (ListedRuns::kCapacity - 1));
    runs->clear();
    EXPECT_TRUE(runs->empty());
    EXPECT_FALSE(runs->overflowed());
}

}  // namespace
