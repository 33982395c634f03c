// The driver of a column's fit: ordered scan, dense passes, whole-column passes; decides bits.
#include "../common/exact_arithmetic.h"

#include "fit_column.h"

#include "../common/each_lane.h"
#include "../common/inlining.h"
#include "counted_rows.h"
#include "dense_pass.h"
#include "listed_runs.h"
#include "pair_vectors.h"
#include "revisit_pass.h"
#include "run_totals.h"

// The driver of the fit: a column already in order is recognised in one
// scan; dense passes come first while they pay; then passes over the whole
// column, and from the first that replaces few runs on, passes that revisit
// only those runs (revisit_pass.h).
//
// A run of one row has unequal ends only when it is a NaN (a NaN is unequal
// to itself), and it is never replaced, as in the straightforward passes:
// replacing it would change its bits (a NaN weight's payload would reach
// the row; a signalling NaN would come out quieted), and a pass that
// replaced it would find it again in every pass and never end. A NaN
// therefore never joins a longer run and ends every run it meets: it stays
// in its row and splits the column into parts that are fitted
// independently. A run whose mean comes out NaN turns into such rows and is
// not revisited.

namespace {

// Compares of kScanBlock consecutive pairs of rows without a branch per
// row: two-lane vectors where the GNU vector extensions are (which GCC and
// clang at -O2 leave as one compare a row otherwise), else one row at a
// time. Each tells whether some pair in rows k ... k + kScanBlock of v
// matches: somePairAt<true>, v[i] >= v[i+1] for some i from k on (a row
// that continues the run above it); somePairAt<false>, the opposite (a row
// that ends one). Always inlined: GCC at -O2 leaves them calls, one a block.
constexpr int32_t kScanBlock = 16;

#if defined(__GNUC__)
// Whether (v[i] >= v[i+1]) == want for some i in k ... k + kScanBlock - 1.
template <bool want>
ALWAYS_INLINED bool somePairAt(const double* v, int32_t k) {
    LanePair found{0, 0};
    eachLane<kScanBlock / 2>([&](auto j) {
        const LanePair pair = loadPair(v + k + 2 * j) >= loadPair(v + k + 2 * j + 1);
        found |= want ? pair : ~pair;
    });
    return (found[0] | found[1]) != 0;
}
#else
template <bool want>
ALWAYS_INLINED bool somePairAt(const double* v, int32_t k) {
    bool found = false;
    for (int32_t i = k; i < k + kScanBlock; ++i) found |= (v[i] >= v[i + 1]) == want;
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
    while (e < m - 1 && v[e] >= v[e + 1]) ++e;
    return e;
}

// The last row of the run that continues down from row e. Most runs of a
// whole-column pass are a few rows long (on a rising stretch, every run is
// one row), so the first kScanBlock rows go one by one, inlined where the
// pass calls it for every run (GCC at -O2 would otherwise leave a call a
// row), and only a longer run goes on to longRunEnd.
ALWAYS_INLINED int32_t runEnd(const double* v, int32_t m, int32_t e) {
    for (const int32_t stop = e + kScanBlock; e < m - 1 && e < stop; ++e)
        if (!(v[e] >= v[e + 1])) return e;
    return longRunEnd(v, m, e);
}

// Whether no row of v[0 ... m-1] continues the run above it (v[i-1] >= v[i]
// nowhere), so that every run is one row and no pass replaces anything. A
// block of rows at a time, without a branch per row.
bool noRunOfTwoRows(const double* v, int32_t m) {
    for (int32_t i = afterBlocksWithout<true>(v, m, 0) + 1; i < m; ++i)
        if (v[i - 1] >= v[i]) return false;
    return true;
}

// One pass over the whole column, every row current before and after it;
// returns whether it replaced a run. `listed`, if given, receives the
// runs it replaced.
inline bool scanWholeColumn(double* v, const double* w, int32_t m, ListedRuns* listed) {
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
            countSummedRows(e - s + 1);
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
    countPass(CountedPass::wholeColumn, pooled);
    return pooled;
}

// The passes after the dense ones, which keep the run list on the stack
// (in a frame of its own, so that the dense passes' blocks and the list
// are never on the stack at once).
NOT_INLINED void passesAfterDensePasses(double* v, const double* w, int32_t m, const FitPaths& paths,
                                        int64_t rowsPerListedRun) {
    if (m < rowsPerListedRun) {
        // No pass of a column this short ever revisits: nothing is listed.
        while (scanWholeColumn(v, w, m, nullptr)) {
        }
        return;
    }
    ListedRuns listed;
    auto fewListed = [&] { return !listed.overflowed() && int64_t{listed.count()} * rowsPerListedRun <= m; };
    do {
        scanWholeColumn(v, w, m, &listed);
    } while (!listed.empty() && !fewListed());
    if (!listed.empty()) revisitListedRuns(v, w, m, listed, paths);
}

}  // namespace

bool fitColumn(double* v, const double* w, int32_t m, const FitPaths& paths, const FitThresholds& forced) {
    if (!runsHere(paths)) return false;
    // Passes over the whole column while they replace runs densely: first
    // dense passes, without a branch per run, while they pay; then plain
    // passes (a list too long to keep, or one listed run for fewer than
    // kRowsPerListedRun rows, where one sweep costs less than widening and
    // summing run by run); from the first pass that replaces few on, every
    // pass revisits. The list only shrinks from then on, and its runs'
    // interiors are left to be written when they leave it.
    // A column already in order (no row continues the run above it) costs
    // one scan; any other column leaves the scan at the end of the block of
    // 16 rows that holds the first such row.
    if (noRunOfTwoRows(v, m)) return true;
    if (!replaceRunsWhileDense(v, w, m, paths.densePass, forced.rowsPerDenseRun, forced.passesPerSweep)) return true;
    passesAfterDensePasses(v, w, m, paths, forced.rowsPerListedRun > 0 ? forced.rowsPerListedRun : kRowsPerListedRun);
    return true;
}
