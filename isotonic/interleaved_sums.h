// Runs summed row by row, several at once, each in row order; must give the row-by-row bits.
#pragma once

#include <cstdint>

#include "fit_paths.h"
#include "listed_runs.h"
#include "run_totals.h"

// A run whose totals are summed row by row, from +0, in row order. (Plain
// fields, so that arrays of them are made without being written.)
struct RunToSum {
    int32_t first;
    int32_t last;
    double weight;  // out: the two running totals through row `last`
    double weighted;
    bool equalWeights;  // out: whether all its weights have the bits of w[first]
    // The listed runs it holds, listed[from ... to - 1] (none when from ==
    // to): each holds the value of its first row on every row, whatever its
    // interior holds, and is read from that row alone.
    int32_t from;
    int32_t to;
    bool summed;  // in: its totals are summed already (stretch by stretch) and are left as they are
};

// Sums those of runs[0 ... count-1] not yet summed over v and w, several runs at a time: one run's
// two totals are chains of dependent additions, and walking runs one after
// another leaves the processor waiting on every addition. Here up to
// kInterleavedRuns runs are in flight, one row of each per step, each run
// still one running total in row order with its products rounded before
// they are added; a run that ends hands its place to the next in the list.
// The totals are those addRowsOneByOne gives (NaN totals excepted: see
// plainTotalsHoldingNaN).
//
// Once too few runs are left to fill the lanes, each is summed alone, as
// `lastRuns` says: with `chosen`, a long one in binades (addRowsInBinades)
// and others row by row. `listed` holds the runs that the runs' `from` and
// `to` name, if any. Sums in binades that this processor does not run are
// refused: nothing is summed and the result is false.
inline constexpr int32_t kInterleavedRuns = 4;
// With `chosen`, a run left alone is summed in binades from this many rows
// on. Shorter runs spend too many of their rows in the binades that a total
// crosses as it grows from +0, and their blocks mostly fail and are added
// again row by row. One run of a random walk with `rand` weights, in
// binades over row by row, -O3 and -O2 builds alike: 1.4-1.6 at 2048 and
// 4096 rows, 1.13 at 8192, 1.0 at 16384, 0.86-0.89 at 32768 and 65536,
// 0.77 at 131072 (AMD EPYC family 25 model 1); 1.01-1.17 at 10^4 rows in
// six runs on model 17. The bench times both sides at half and twice this.
inline constexpr int32_t kRowsWorthBinades = 16384;
bool sumRunsInterleaved(const double* v, const double* w, RunToSum* runs, int32_t count, LastRunSums lastRuns,
                        const ListedRuns* listed = nullptr);
