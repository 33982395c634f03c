// When the dense passes run and how many share a sweep; decides bits as the passes do.
#pragma once

#include <cstdint>

#include "fit_paths.h"
#include "run_totals.h"

// Dense passes over v[0 ... m-1] with weights w while they pay: while a pass
// replaces at least one run for every policy.rowsPerDenseRun(m) rows, judged
// before the first from the runs that policy's probes hold; two to a sweep
// while the pass after next still looks dense. Returns whether passes remain
// to be made: false once a pass has replaced nothing, so that the column is
// fitted. The first sweep, if any, tells `weights` whether every weight
// has the same bits.
bool passesRemainAfterDensePasses(double* v, const double* w, int32_t m, ColumnWeights& weights,
                                  const FitPolicy& policy);
