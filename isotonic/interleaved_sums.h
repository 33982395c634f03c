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
    // The listed runs it holds, `held` of them from `from` on (none when
    // `held` is 0): each holds the value of its first row on every row,
    // whatever its interior holds, and is read from that row alone.
    ListedCursor from;
    int32_t held;
    bool summed;  // in: its totals are summed already (stretch by stretch) and are left as they are
};

// Makes `run` the run of rows first ... last holding the `held` listed runs
// from `from` on, its totals +0, not yet summed. It is written field by
// field where it waits: a run built elsewhere and copied in would be
// stored in pieces and read back whole, which the processor cannot forward
// from its stores (a stall a run).
inline void startRunToSum(RunToSum& run, int32_t first, int32_t last, ListedCursor from, int32_t held) {
    run.first = first;
    run.last = last;
    run.weight = 0.0;
    run.weighted = 0.0;
    run.equalWeights = false;
    run.from = from;
    run.held = held;
    run.summed = false;
}

// Sums those of runs[0 ... count-1] not yet summed over v and w, several
// runs at a time: one run's two totals are chains of dependent additions,
// and walking runs one after another leaves the processor waiting on every
// addition. Here up to FitPolicy::kInterleavedRuns runs are in flight, each
// a chain of its own, two rows of each a step (a last odd row alone), each
// run still one running total in row order with its products rounded before
// they are added; a run that ends hands its chain to the next. With
// policy.paths.chainLanes 4 two chains share one 256-bit vector (AVX2),
// else each has a 128-bit one. The runs are taken in batches of
// FitPolicy::kPendingRunsCapacity, and in a batch the longest are put in
// flight first (orderOfRuns). The totals are those addRowsOneByOne gives
// (NaN totals excepted: see plainTotalsHoldingNaN).
//
// Once too few runs of a batch are left to fill the chains, each is summed
// alone in binades (addRowsInBinades) where policy.paths.binadeSums and
// policy.rowsWorthBinades of its rows or more are yet to be added; the
// others row by row, two chains at a time while two are left, the last
// alone. `listed` holds the runs that the runs' `from` and `held` name, if
// any. `weightsEqual` says that every weight of the column has the same
// bits (ColumnWeights::allEqual): a run summed alone then has its weights
// not compared again. The caller makes sure that the processor runs the
// path set.
void sumRunsInterleaved(const double* v, const double* w, RunToSum* runs, int32_t count, const FitPolicy& policy,
                        const ListedRuns* listed = nullptr, bool weightsEqual = false);
