// The plain pass over a whole column and its scans for run ends; decides bits.
#include "../common/exact_arithmetic.h"

#include "whole_column_pass.h"

#include "../common/inlining.h"
#include "../common/unrolled.h"
#include "fit_paths.h"
#include "lanes.h"
#include "run_totals.h"
#include "runs.h"

namespace {

// Compares of kScanBlock consecutive pairs of rows without a branch per
// row: two-lane vectors where the vector extensions are (which GCC and
// clang at -O2 leave as one compare a row otherwise), else one row at a
// time. Each tells whether some pair in rows k ... k + kScanBlock of v
// matches: somePairAt<true>, a row that continues the run above it from
// row k + 1 on; somePairAt<false>, a row that ends one. Always inlined: GCC
// at -O2 leaves them calls, one a block.
constexpr int32_t kScanBlock = FitPolicy::kScanBlockRows;

#if FIT_PATHS_VECTORS
// Whether continuesRun(v[i], v[i+1]) == want for some i in k ... k + kScanBlock - 1.
template <bool want>
ALWAYS_INLINED bool somePairAt(const double* v, int32_t k) {
    using Pair = Lanes<2>;
    Pair::Masks found{0, 0};
    unrolled<kScanBlock / 2>([&](auto j) {
        Pair::Masks pair;
        markContinues(pair, Pair::load(v + k + 2 * j), Pair::load(v + k + 2 * j + 1));
        found |= want ? pair : ~pair;
    });
    return (found[0] | found[1]) != 0;
}
#else
template <bool want>
ALWAYS_INLINED bool somePairAt(const double* v, int32_t k) {
    bool found = false;
    for (int32_t i = k; i < k + kScanBlock; ++i) found |= continuesRun(v[i], v[i + 1]) == want;
    return found;
}
#endif

// From row s, steps over whole blocks of kScanBlock pairs of rows in which
// no pair matches `want` (somePairAt), while such a block lies inside the
// column; returns the first row of the first block not stepped over, from
// which the rows are to be looked at one by one.
template <bool want>
ALWAYS_INLINED int32_t afterBlocksWithout(const double* v, int32_t m, int32_t s) {
    while (s + kScanBlock < m && !somePairAt<want>(v, s)) s += kScanBlock;
    return s;
}

// The last row of a run that continues down from row e through at least
// kScanBlock rows: whole blocks of rows that all continue it are stepped
// over, then row by row.
int32_t longRunEnd(const double* v, int32_t m, int32_t e) {
    e = afterBlocksWithout<false>(v, m, e);
    while (e < m - 1 && continuesRun(v[e], v[e + 1])) ++e;
    return e;
}

// The last row of the run that continues down from row e. Most runs of a
// whole-column pass are a few rows long (on a rising stretch, every run is
// one row), so the first kScanBlock rows go one by one, inlined where the
// pass calls it for every run (GCC at -O2 would otherwise leave a call a
// row), and only a longer run goes on to longRunEnd.
ALWAYS_INLINED int32_t runEnd(const double* v, int32_t m, int32_t e) {
    for (const int32_t stop = e + kScanBlock; e < m - 1 && e < stop; ++e)
        if (!continuesRun(v[e], v[e + 1])) return e;
    return longRunEnd(v, m, e);
}

}  // namespace

bool noRunOfTwoRows(const double* v, int32_t m) {
    for (int32_t i = afterBlocksWithout<true>(v, m, 0) + 1; i < m; ++i)
        if (continuesRun(v[i - 1], v[i])) return false;
    return true;
}

bool scanWholeColumn(double* v, const double* w, int32_t m, ListedRuns* listed) {
    if (listed) listed->clear();
    bool pooled = false;
    for (int32_t s = 0; s < m - 1;) {
        const int32_t e = runEnd(v, m, s);
        if (e == s) {
            // After a run of one row a rising stretch may follow, all of
            // whose rows are runs of one row: whole blocks of them are
            // stepped over.
            s = afterBlocksWithout<true>(v, m, s + 1);
            continue;
        }
        if (v[s] != v[e]) {
            RunTotals totals;
            addRowsOfAnyLength(totals, v, w, s, e);
            totals = withPlainNaN(totals, v, w, s, e);
            const double mean = runMean(totals);
            fillRows(v, s, e, mean);
            pooled = true;
            // Whether its weights are equal is found if a later pass needs it.
            if (listed && mean == mean) listed->add({s, e, totals.weight, false, true});
        }
        s = e + 1;
    }
    return pooled;
}
