// The plain pass over a whole column; decides bits.
#include "../common/exact_arithmetic.h"

#include "whole_column_pass.h"

#include "counted_rows.h"
#include "run_totals.h"
#include "runs.h"

bool noRunOfTwoRows(const double* v, int32_t m) {
    for (int32_t i = afterBlocksWithout<true>(v, m, 0) + 1; i < m; ++i)
        if (continuesRun(v[i - 1], v[i])) return false;
    return true;
}

bool scanWholeColumn(double* v, const double* w, int32_t m, ListedRuns* listed, bool weightsEqual) {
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
            addRowsOfAnyLength(totals, v, w, s, e, weightsEqual);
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
