// The plain pass over a whole column; decides bits.
#include "../common/exact_arithmetic.h"

#include "whole_column_pass.h"

#include "counted_rows.h"
#include "interleaved_sums.h"
#include "run_totals.h"
#include "runs.h"

bool noRunOfTwoRows(const double* v, int32_t m) {
    for (int32_t i = afterBlocksWithout<true>(v, m, 0) + 1; i < m; ++i)
        if (continuesRun(v[i - 1], v[i])) return false;
    return true;
}

namespace {

// The runs of one whole-column pass that it has found, waiting to be summed
// and written: those summed row by row are summed together, several chains
// at a time, once enough of them wait. Writing waits too, which changes
// nothing: the pass cuts the column into runs by the values it began with,
// and a run reads and writes only its own rows.
class ReplacedRuns {
public:
    ReplacedRuns(double* v, const double* w, ListedRuns* listed, bool weightsEqual, const FitPolicy& policy)
        : v_(v), w_(w), listed_(listed), weightsEqual_(weightsEqual), policy_(policy) {}

    // Run first ... last, to be summed row by row with the others, or at
    // once with its long stretches in closed form where
    // FitPolicy::wholeColumnSums says so.
    void add(int32_t first, int32_t last) {
        RunToSum& run = runs_[count_++];
        startRunToSum(run, first, last, ListedCursor{0, ListedRuns::kNoRow}, 0);
        run.summed = policy_.wholeColumnSums == RunSums::byStretches;
        if (run.summed) {
            RunTotals totals;
            addRowsOfAnyLength(totals, v_, w_, first, last, weightsEqual_);
            run.weight = totals.weight;
            run.weighted = totals.weighted;
        }
        if (count_ == kCapacity) finish();
    }

    // Sums the runs that wait to be summed row by row, then writes each
    // run's mean in row order and lists the runs that keep one.
    void finish() {
        if (count_ == 0) return;
        sumRunsInterleaved(v_, w_, runs_, count_, policy_, nullptr, weightsEqual_);
        for (int32_t r = 0; r < count_; ++r) {
            const RunToSum& run = runs_[r];
            const RunTotals totals = withPlainNaN({run.weight, run.weighted}, v_, w_, run.first, run.last);
            const double mean = runMean(totals);
            fillRows(v_, run.first, run.last, mean);
            // Whether its weights are equal is found if a later pass needs it.
            if (listed_ && mean == mean) listed_->add({run.first, run.last, totals.weight, false, true});
        }
        count_ = 0;
    }

private:
    static constexpr int32_t kCapacity = FitPolicy::kPendingRunsCapacity;

    RunToSum runs_[kCapacity];  // in row order
    int32_t count_ = 0;
    double* v_;
    const double* w_;
    ListedRuns* listed_;
    bool weightsEqual_;
    const FitPolicy& policy_;
};

}  // namespace

bool scanWholeColumn(double* v, const double* w, int32_t m, ListedRuns* listed, bool weightsEqual,
                     const FitPolicy& policy) {
    if (listed) listed->clear();
    bool pooled = false;
    ReplacedRuns replaced(v, w, listed, weightsEqual, policy);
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
            replaced.add(s, e);
            pooled = true;
        }
        s = e + 1;
    }
    replaced.finish();
    countPass(CountedPass::wholeColumn, pooled);
    return pooled;
}
