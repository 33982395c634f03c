// The marks of the benchmarks' goals: a choice whose sides time the same
// within their spread is not reported as missed, and nothing else is spared.
#include "goal_mark.h"

#include <gtest/gtest.h>

namespace {

TEST(GoalMark, MarksMissesAndChoicesWithinTheirSpread) {
    const struct {
        double ratio, goal;
        bool choice;
        double error;
        const char* mark;
    } cases[] = {
        {0.98, 1.0, false, 0.0, ""},
        {1.0, 1.0, true, 0.0, ""},
        {1.3, 0.0, false, 0.0, ""},  // no goal
        {1.02, 1.0, false, 0.05, "MISSED"},  // not a choice: the spread spares nothing
        {1.02, 1.0, true, 0.005, "MISSED"},  // above twice the error
        {1.02, 1.0, true, 0.0, "MISSED"},    // no repetitions to tell
        {1.02, 1.0, true, 0.02, "within spread (+-4%)"},
        {1.039, 1.0, true, 0.02, "within spread (+-4%)"},
        {1.041, 1.0, true, 0.02, "MISSED"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(goalMark(c.ratio, c.goal, c.choice, c.error), c.mark)
            << c.ratio << " against " << c.goal << ", error " << c.error;
}

}  // namespace
