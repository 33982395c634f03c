// The passes of the fit that revisit only the runs the pass before them
// replaced, and their sums of a run; they decide bits as every pass does
// (each total one running sum in row order).
#pragma once

#include <cstdint>

#include "fit_paths.h"
#include "replaced_runs.h"

// Passes over v[0 ... m-1] with weights w, the first from the runs that
// `replaced` lists (the runs the pass before it replaced, each holding its
// value in its first and last rows at least), each after it from the runs
// the one before it replaced, until one replaces nothing; every row then
// holds its fitted value. `replaced` is rewritten in place by each pass.
void revisitReplacedRuns(double* v, const double* w, int32_t m, ReplacedRuns& replaced, const FitPaths& paths);
