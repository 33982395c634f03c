#pragma once

#include <cstdint>

// Fits one column in place by repeated passes of pool-adjacent-violators:
// v holds the column's m current values, w its m weights. Each pass cuts
// the column top-down into maximal non-increasing runs and replaces every
// run of two rows or more whose ends differ by the weighted mean of its
// current values, summed row by row; passes repeat until one replaces
// nothing.
//
// `sums` says how the passes that revisit replaced runs sum a run: as the
// fit chooses, or (for the tests) always stretch by stretch or always row
// by row, several runs at once.
//
// `forced` sets the fit's thresholds in place of its own (only the bench
// does, to time each side of a choice); a 0 keeps the fit's own.
enum class RevisitSums { chosen, byStretches, byRows };
struct FitThresholds {
    int64_t rowsPerDenseRun = 0;   // dense passes go on while they replace a run for this many rows
    int passesPerSweep = 0;        // dense passes a sweep makes at most, 1 or 2
    int64_t rowsPerListedRun = 0;  // passes revisit once they list at most a run for this many rows
};
void fitColumn(double* v, const double* w, int32_t m, RevisitSums sums = RevisitSums::chosen,
               const FitThresholds& forced = {});
