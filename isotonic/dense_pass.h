#pragma once

#include <cstdint>

// One pass over a whole column that replaces runs without a branch per run:
// the same runs, totals, means and results as the plain pass, for passes
// that still replace much of the column.

// The ways the pass can run. `detected` takes the one that measured fastest
// among those the processor runs; the others force one (the tests run each).
enum class DensePassPath {
    detected,
    twoLanes,   // 128-bit vectors, which every x86-64 has (or plain code elsewhere)
    fourLanes,  // AVX2; only where the processor has it
};

// Whether this build has the pass at all (a GNU-compatible compiler).
bool densePassAvailable();

// Whether `path` can run on this processor.
bool densePassRuns(DensePassPath path);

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
// it came after the one before; the count is then the last one's.
int64_t replaceRunsDensely(double* v, const double* w, int32_t m,
                           DensePassPath path = DensePassPath::detected,
                           int32_t rowsPerLane = 0, int passes = 1);

// Dense passes over v[0 ... m-1] while they pay: while a pass replaces at
// least one run for every 32 rows (64 in columns of 2^19 rows or more),
// judged before the first from the runs of two rows or more that eight
// stretches of rows spread over the column hold. Returns whether passes
// remain to be made, false once a pass has replaced nothing.
// `rowsPerDenseRun` and `passesPerSweep` (at most; 1 or 2), when not 0,
// force the rate and the passes a sweep makes (only the bench does).
bool replaceRunsWhileDense(double* v, const double* w, int32_t m, int64_t rowsPerDenseRun = 0,
                           int passesPerSweep = 0);
