// A count of the rows the fit's passes sum, kept only in a build made to count them; changes no bit.
#pragma once

#include <cstdint>

// The rows of every run a pass replaces, over all passes of every fit on
// this thread: the work the method itself must do, against which the
// bench measures its time per summed row. Only a build that defines
// FIT_COUNTS_SUMMED_ROWS (the bench's counting copy of the cores and the
// test of the count) keeps it; in every other build countSummedRows is
// empty and the count costs nothing, so the cores that are timed and
// shipped carry no trace of it.
#if defined(FIT_COUNTS_SUMMED_ROWS)
inline constexpr bool kCountsSummedRows = true;
inline thread_local int64_t summedRowsCounted = 0;
inline void countSummedRows(int64_t rows) { summedRowsCounted += rows; }
#else
inline constexpr bool kCountsSummedRows = false;
inline void countSummedRows(int64_t) {}
#endif
