#include "listed_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

std::vector<ListedRun> walk(const ListedRuns& runs) {
    std::vector<ListedRun> seen;
    for (ListedCursor at = runs.begin(); runs.firstAt(at) != ListedRuns::kNoRow;) seen.push_back(runs.take(at));
    return seen;
}

// The list takes exactly its capacity on the stack, then runs long enough to
// hold their entries in their own rows; the first run too short for that
// marks it as overflowed, so that the fit's next pass scans the whole
// column. A walk gives every run back in row order, and emptying the list
// gives the rows that held entries their run's value back.
TEST(ListedRuns, HoldsItsCapacityOnTheStackThenLongRunsInTheColumnThenOverflows) {
    const int32_t m = 60;
    std::vector<double> v(m);
    for (int32_t i = 0; i < m; ++i) v[i] = 100.0 - i;
    const std::vector<ListedRun> added = {
        {0, 1, 2.0, true, false},  {2, 4, 3.0, false, false},    {5, 6, 2.0, true, false},    // the stack
        {10, 13, 4.5, true, true}, {20, 29, -0.0, false, false}, {40, 43, 4.0, false, true},  // the column
    };
    auto runs = std::make_unique<ListedRuns>(v.data(), 3);
    EXPECT_TRUE(runs->empty());
    for (const ListedRun& run : added) {
        std::fill(v.begin() + run.first, v.begin() + run.last + 1, v[run.first]);
        runs->add(run);
        ASSERT_FALSE(runs->overflowed()) << "after the run from row " << run.first;
    }
    EXPECT_EQ(runs->count(), 6);
    EXPECT_EQ(runs->onStack(), 3);
    const std::vector<ListedRun> seen = walk(*runs);
    ASSERT_EQ(seen.size(), added.size());
    for (size_t k = 0; k < added.size(); ++k) {
        EXPECT_EQ(seen[k].first, added[k].first);
        EXPECT_EQ(seen[k].last, added[k].last);
        EXPECT_EQ(double_bits::bitsOf(seen[k].weight), double_bits::bitsOf(added[k].weight));
        EXPECT_EQ(seen[k].equalWeights, added[k].equalWeights);
        EXPECT_EQ(seen[k].filled, added[k].filled);
        EXPECT_EQ(seen[k].inColumn, k >= 3);
    }
    EXPECT_NE(double_bits::bitsOf(v[21]), double_bits::bitsOf(v[20]));
    std::fill(v.begin() + 50, v.begin() + 54, v[50]);
    runs->add({50, 53, 1.0, false, false});
    EXPECT_FALSE(runs->overflowed());
    runs->add({55, 56, 1.0, false, false});
    EXPECT_TRUE(runs->overflowed());
    EXPECT_FALSE(runs->empty());
    runs->clear();
    EXPECT_TRUE(runs->empty());
    for (int32_t i = 0; i < m; ++i) {
        const bool listedInColumn =
            (i >= 10 && i <= 13) || (i >= 20 && i <= 29) || (i >= 40 && i <= 43) || (i >= 50 && i <= 53);
        if (listedInColumn) {
            EXPECT_EQ(v[i], v[i - i % 10]) << "row " << i;
        }
    }
}

}  // namespace
