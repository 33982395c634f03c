// The fit of one column by repeated passes; its bits are the straightforward form's.
#pragma once

#include <cstdint>

#include "fit_paths.h"

// Fits one column in place by repeated passes of pool-adjacent-violators:
// v holds the column's m current values, w its m weights. Each pass cuts
// the column top-down into maximal non-increasing runs and replaces every
// run of two rows or more whose ends differ by the weighted mean of its
// current values, summed row by row; passes repeat until one replaces
// nothing.
//
// `paths` says which paths the passes take (detectedPaths() for the
// fastest; the tests force each). A path set that this processor does not
// run is refused: the column is left as it is and the result is false.
// `forced` sets the fit's thresholds in place of its own (only the bench
// does, to time each side of a choice); a 0 keeps the fit's own.
struct FitThresholds {
    int64_t rowsPerDenseRun = 0;   // dense passes go on while they replace a run for this many rows
    int passesPerSweep = 0;        // dense passes a sweep makes at most, 1 or 2
    int64_t rowsPerListedRun = 0;  // passes revisit once they list at most a run for this many rows
};
bool fitColumn(double* v, const double* w, int32_t m, const FitPaths& paths, const FitThresholds& forced = {});
