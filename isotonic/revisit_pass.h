// The passes of the fit that revisit only the runs the pass before them
// replaced, and their sums of a run; they decide bits as every pass does
// (each total one running sum in row order).
#pragma once

#include <cstdint>

#include "fit_paths.h"
#include "listed_runs.h"
#include "run_totals.h"

// Passes over v[0 ... m-1] with weights w, the first from the runs that
// `listed` holds (the listed runs of the pass before it, each holding its
// value in its first and last rows at least), each after it from the runs
// the one before it listed, until one replaces nothing; every row then
// holds its fitted value. `listed` is rewritten in place by each pass.
// `weights` is the column's: what the passes before found of its weights'
// bits, and what these find.
void revisitListedRuns(double* v, const double* w, int32_t m, ListedRuns& listed, ColumnWeights& weights,
                       const FitPolicy& policy);
