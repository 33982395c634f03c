// Whole-column passes without a branch per run, while they pay; must give the plain pass's bits.
#pragma once

#include <cstdint>

#include "fit_paths.h"

// One pass over a whole column that replaces runs without a branch per run:
// the same runs, totals, means and results as the plain pass, for passes
// that still replace much of the column.

// Rows a block of the pass holds at most; its working arrays (24 bytes a
// row, for each pass of a sweep) sit on the stack. Longer lanes begin
// inside a run less often, so fewer rows are summed twice: measured on
// calibration labels, blocks of 2048 rows take about 0.9 of the time of
// blocks of 1024, and blocks of 4096 about 0.9 of that again, at twice
// the stack.
inline constexpr int32_t kDensePassBlockRows = 2048;

// One pass of the fit over v[0 ... m-1] with weights w: cuts the column into
// maximal non-increasing runs and replaces every run of two rows or more
// whose ends differ by the weighted mean of its values, each total one
// running sum in row order. Returns how many runs it replaced. The column is
// cut into blocks of `rowsPerLane` rows per lane (0, or more than fit in
// kDensePassBlockRows: as many as fit); only the tests choose fewer.
// `passes` (1 or 2) passes are made in one sweep down the column, each as if
// it came after the one before; the count is then the last one's. With
// lanes that this processor does not run (runsOn), the column is left as
// it is and the count is -1: the pass is refused, not run.
int64_t replaceRunsDensely(double* v, const double* w, int32_t m, DensePassPath path, int32_t rowsPerLane = 0,
                           int passes = 1);

// A dense pass over a column of m rows pays while it replaces at least one
// run for every rowsPerDenseRun(m) rows: 32, or 64 in columns of 2^19 rows
// or more (measured: see replaceRunsWhileDense).
inline int64_t rowsPerDenseRun(int32_t m) { return m < (1 << 19) ? 32 : 64; }

// Dense passes over v[0 ... m-1] while they pay (rowsPerDenseRun),
// judged before the first from the runs of two rows or more that eight
// stretches of rows spread over the column hold. Returns whether passes
// remain to be made, false once a pass has replaced nothing.
// `forcedRowsPerRun` and `passesPerSweep` (at most; 1 or 2), when not 0,
// force the rate and the passes a sweep makes (only the bench does).
bool replaceRunsWhileDense(double* v, const double* w, int32_t m, DensePassPath path, int64_t forcedRowsPerRun = 0,
                           int passesPerSweep = 0);
