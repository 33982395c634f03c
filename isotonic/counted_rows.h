// A count of the rows the fit's passes sum and of its passes, kept only in a build made to count them; changes no bit.
#pragma once

#include <cstdint>

// The kinds of pass a fit makes.
enum class CountedPass : uint8_t { dense, wholeColumn, revisit };

// The rows of every run a pass replaces, over all passes of every fit on
// this thread: the work the method itself must do, against which the
// bench measures its time per summed row; and the passes of each kind that
// replaced a run. Only a build that defines FIT_COUNTS_SUMMED_ROWS (the
// bench's counting copy of the core and the test of the count) keeps them;
// in every other build the functions below are empty and the count costs
// nothing, so the cores that are timed and shipped carry no trace of it.
struct SummedRowsCount {
    int64_t rows = 0;
    int64_t passes[3] = {0, 0, 0};  // by CountedPass
};

#if defined(FIT_COUNTS_SUMMED_ROWS)
inline constexpr bool kCountsSummedRows = true;
inline thread_local SummedRowsCount summedRowsCounted;
inline void countSummedRows(int64_t rows) { summedRowsCounted.rows += rows; }
inline void countPass(CountedPass kind, bool replaced) {
    if (replaced) ++summedRowsCounted.passes[static_cast<int>(kind)];
}
#else
inline constexpr bool kCountsSummedRows = false;
inline void countSummedRows(int64_t) {}
inline void countPass(CountedPass, bool) {}
#endif
