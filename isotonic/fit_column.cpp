// The driver of a column's fit: which passes follow one another; decides bits as its passes do.
#include "../common/exact_arithmetic.h"

#include "fit_column.h"

#include "../common/inlining.h"
#include "dense_schedule.h"
#include "listed_runs.h"
#include "revisit_pass.h"
#include "run_totals.h"
#include "whole_column_pass.h"

// The driver of the fit: a column already in order is recognised in one
// scan; dense passes come first while they pay; then passes over the whole
// column, and from the first that replaces few runs on, passes that revisit
// only those runs (revisit_pass.h).
//
// A run of one row has unequal ends only when it is a NaN (a NaN is unequal
// to itself), and it is never replaced, as in the straightforward passes:
// replacing it would change its bits (a NaN weight's payload would reach
// the row; a signalling NaN would come out quieted), and a pass that
// replaced it would find it again in every pass and never end. A NaN
// therefore never joins a longer run and ends every run it meets: it stays
// in its row and splits the column into parts that are fitted
// independently. A run whose mean comes out NaN turns into such rows and is
// not revisited.

namespace {

// The passes after the dense ones, which keep the run list on the stack
// (in a frame of its own, so that the dense passes' blocks and the list
// are never on the stack at once) and, beyond its capacity, in the column.
NOT_INLINED void passesAfterDensePasses(double* v, const double* w, int32_t m, ColumnWeights& weights,
                                        const FitPolicy& policy) {
    const int64_t rowsPerListedRun = policy.rowsPerListedRun;
    if (m < rowsPerListedRun) {
        // No pass of a column this short ever revisits: nothing is listed.
        while (scanWholeColumn(v, w, m, nullptr, weights.allEqual(), policy)) {
        }
        return;
    }
    ListedRuns listed(v, policy.listedRunsCapacity);
    auto fewListed = [&] { return !listed.overflowed() && listed.count() * rowsPerListedRun <= m; };
    do {
        scanWholeColumn(v, w, m, &listed, weights.allEqual(), policy);
    } while (!listed.empty() && !fewListed());
    if (!listed.empty()) revisitListedRuns(v, w, m, listed, weights, policy);
}

}  // namespace

void fitColumn(double* v, const double* w, int32_t m, const FitPolicy& policy) {
    // Passes over the whole column while they replace runs densely: first
    // dense passes, without a branch per run, while they pay; then plain
    // passes (one listed run for fewer than policy.rowsPerListedRun rows,
    // where one sweep costs less than widening and summing run by run, or
    // a list that overflowed); from the first pass that replaces few on,
    // every pass revisits. The list only shrinks from then on, and its runs'
    // interiors are left to be written when they leave it. Whether the
    // column's weights all have one bit pattern is known from the first
    // dense sweep, if one is made, and every later pass takes it from there.
    if (noRunOfTwoRows(v, m)) return;
    ColumnWeights weights(w, m);
    if (!passesRemainAfterDensePasses(v, w, m, weights, policy)) return;
    passesAfterDensePasses(v, w, m, weights, policy);
}
