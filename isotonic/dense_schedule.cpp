// The dense passes' schedule: the probes that judge a column dense, and the sweeps; decides bits as the passes do.
#include "../common/exact_arithmetic.h"

#include "dense_schedule.h"

#include <algorithm>
#include <cstring>

#include "dense_pass.h"
#include "lanes.h"
#include "runs.h"

#if FIT_PATHS_VECTORS

namespace {

// How many runs of two rows or more v[0 ... m-1] holds: no pass replaces more.
int64_t runsOfTwoRowsOrMore(const double* v, int32_t m) {
    // A run of two rows or more begins where a row continues the run above
    // it and the row above does not. Each row is tested on its own, two rows
    // to a vector.
    using Values = Lanes<2>::Values;
    using Masks = Lanes<2>::Masks;
    int64_t count = m >= 2 && continuesRun(v[0], v[1]) ? 1 : 0;
    Masks counts = {};
    int32_t i = 2;
    for (; i + 1 < m; i += 2) {
        Values twoAbove, above, rows;
        std::memcpy(&twoAbove, v + i - 2, sizeof twoAbove);
        std::memcpy(&above, v + i - 1, sizeof above);
        std::memcpy(&rows, v + i, sizeof rows);
        Masks continues, aboveContinues;
        markContinues(continues, above, rows);
        markContinues(aboveContinues, twoAbove, above);
        counts -= continues & ~aboveContinues;
    }
    for (; i < m; ++i) count += int64_t{continuesRun(v[i - 1], v[i])} & int64_t{!continuesRun(v[i - 2], v[i - 1])};
    return count + counts[0] + counts[1];
}

// How many runs of two rows or more begin in FitPolicy::kProbedRows rows of
// v[0 ... m-1], taken as kProbeStretches stretches spread evenly from the
// first rows to the last. Where runs are sparse at the top and dense further
// down (labels whose chance of a 1 grows along the column), the first rows
// alone would say that no dense pass pays. A stretch that begins inside a
// run does not count that run: in a column that is one long run, every
// stretch would.
int64_t runsInProbes(const double* v, int32_t m) {
    constexpr int32_t kStretches = FitPolicy::kProbeStretches;
    constexpr int32_t length = FitPolicy::kProbedRows / kStretches;
    int64_t runs = runsOfTwoRowsOrMore(v, length);
    for (int32_t k = 1; k < kStretches; ++k) {
        // From two rows above the stretch, less a run that begins there.
        const double* above = v + int64_t{m - length} * k / (kStretches - 1) - 2;
        runs += runsOfTwoRowsOrMore(above, length + 2) - (continuesRun(above[0], above[1]) ? 1 : 0);
    }
    return runs;
}

}  // namespace

bool passesRemainAfterDensePasses(double* v, const double* w, int32_t m, ColumnWeights& weights,
                                  const FitPolicy& policy) {
    constexpr int32_t kProbedRows = FitPolicy::kProbedRows;
    if (m < kProbedRows) return true;
    const int64_t rowsPerRun = policy.rowsPerDenseRun(m);
    const int maxPasses = std::clamp(policy.passesPerSweep, 1, FitPolicy::kMaxPassesPerSweep);
    // Runs of the first pass, as the probes suggest.
    int64_t runs = runsInProbes(v, m) * m / kProbedRows;
    if (runs * rowsPerRun < m) return true;
    for (;;) {
        // A pass replaces about half as many runs as the one before it or
        // fewer; while the pass after next still looks dense, two passes
        // share a sweep. The second pass may turn out sparse: it is an exact
        // pass all the same, only dearer than a revisiting one.
        const int passes = runs * rowsPerRun >= 2 * int64_t{m} ? maxPasses : 1;
        // The first sweep reads every weight, and finds whether all have
        // the first one's bits on the way.
        bool weightsEqual = false;
        runs = replaceRunsDensely(v, w, m, policy, passes, weights.known() ? nullptr : &weightsEqual);
        if (!weights.known()) weights.found(weightsEqual);
        if (runs == 0) return false;
        if (runs * rowsPerRun < m) return true;
    }
}

#else  // no vector extensions: the fit keeps to the plain passes

bool passesRemainAfterDensePasses(double*, const double*, int32_t, ColumnWeights&, const FitPolicy&) { return true; }

#endif
