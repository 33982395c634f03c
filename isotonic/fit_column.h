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
// `policy` says which paths the passes take and when (detectedPolicy() for
// the fit's own; the tests and the bench change it). The caller makes sure
// that the processor runs its path set (isotonicColumns refuses one it
// does not).
void fitColumn(double* v, const double* w, int32_t m, const FitPolicy& policy);
