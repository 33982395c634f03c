// The plain pass over a whole column, and the scan that finds a column in order; decides bits.
#pragma once

#include <cstdint>

#include "fit_paths.h"
#include "listed_runs.h"

// Whether no row of v[0 ... m-1] continues the run above it, so that every
// run is one row and no pass replaces anything. A block of rows at a time,
// without a branch per row; any other column leaves the scan at the end of
// the block that holds the first row that continues a run.
bool noRunOfTwoRows(const double* v, int32_t m);

// One pass over the whole column v[0 ... m-1] with weights w, every row
// current before and after it: cuts the column into maximal non-increasing
// runs and replaces every run of two rows or more whose ends differ by its
// weighted mean, each total summed from +0 in row order. Returns whether it
// replaced a run. `listed`, if given, receives the runs it replaced.
// `weightsEqual` says that every weight of the column has the same bits
// (ColumnWeights::allEqual), so that no stretch's weights are compared.
// The runs are summed as `policy.wholeColumnSums` says, on the path set
// `policy.paths`, which the caller makes sure that the processor runs.
bool scanWholeColumn(double* v, const double* w, int32_t m, ListedRuns* listed, bool weightsEqual,
                     const FitPolicy& policy);
