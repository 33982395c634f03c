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
enum class RevisitSums { chosen, byStretches, byRows };
void fitColumn(double* v, const double* w, int32_t m, RevisitSums sums = RevisitSums::chosen);
