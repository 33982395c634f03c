// Whole-column passes without a branch per run; must give the plain pass's bits.
#pragma once

#include <cstdint>

#include "fit_paths.h"

// One sweep down the column v[0 ... m-1] with weights w that makes `passes`
// passes of the fit (1 ... FitPolicy::kMaxPassesPerSweep), each as if it
// came after the one before, without a branch per run: each cuts the column
// into maximal non-increasing runs and replaces every run of two rows or
// more whose ends differ by the weighted mean of its values, each total one
// running sum in row order, with the plain pass's runs, totals, means and
// results. Returns how many runs the last pass replaced. The lanes are
// policy.paths.denseLanes, the blocks those of policy.rowsPerLane. Built
// where the vector extensions are (FIT_PATHS_VECTORS); the caller makes sure
// that the processor runs the lanes (runsOn). Where `weightsEqual` is
// given, the sweep's first pass, which reads every weight, also sets it to
// whether all of w[0 ... m-1] have the bits of w[0] (true when m is 0): a
// couple of vector operations a row until a weight differs, which the
// other sweeps do without.
int64_t replaceRunsDensely(double* v, const double* w, int32_t m, const FitPolicy& policy, int passes,
                           bool* weightsEqual);
