#include "../common/exact_arithmetic.h"

#include "fit_column.h"

#include <algorithm>
#include <cmath>

#include "dense_pass.h"
#include "interleaved_sums.h"
#include "replaced_runs.h"
#include "run_totals.h"

// The passes are those of the plain form, but once they replace few runs,
// a pass visits only what the pass before it changed. A run of the next
// pass that holds no row the last pass replaced lies inside one run of the
// last pass that was left alone, so its values are all equal and it is
// left alone again: only the runs that hold a replaced run can be replaced.
// Each of those is found by widening a replaced run (whose rows are all
// equal, so it lies inside one run) up and down while the values do not
// increase.
//
// A run of one row can only have unequal ends when it is a NaN, and
// replacing it would change nothing, so it is left alone. A NaN therefore
// never joins a longer run and ends every run it meets: it stays in its row
// and splits the column into parts that are fitted independently. A run
// whose mean comes out NaN turns into such rows and is not revisited.

namespace {

// The last row of the run that continues down from row e.
int32_t runEnd(const double* v, int32_t m, int32_t e) {
    while (e < m - 1 && v[e] >= v[e + 1]) ++e;
    return e;
}

// The first row of the run that continues up from row s, not above row top.
int32_t runStart(const double* v, int32_t top, int32_t s) {
    while (s > top && v[s - 1] >= v[s]) --s;
    return s;
}

// Whether no row of v[0 ... m-1] continues the run above it (v[i-1] >= v[i]
// nowhere), so that every run is one row and no pass replaces anything. A
// block of rows at a time, without a branch per row.
bool noRunOfTwoRows(const double* v, int32_t m) {
    constexpr int32_t kBlock = 16;
    int32_t i = 1;
    for (; i + kBlock <= m; i += kBlock) {
        bool continues = false;
        for (int32_t k = i; k < i + kBlock; ++k) continues |= v[k - 1] >= v[k];
        if (continues) return false;
    }
    for (; i < m; ++i)
        if (v[i - 1] >= v[i]) return false;
    return true;
}

// Writes the value of each of runs[from] ... runs[to - 1] into its interior,
// where it is not there yet.
void fillInteriors(double* v, const ReplacedRuns& runs, int32_t from, int32_t to) {
    for (int32_t k = from; k < to; ++k)
        if (!runs[k].filled) std::fill(v + runs[k].first + 1, v + runs[k].last, v[runs[k].first]);
}

// One pass over the whole column, every row current before and after it;
// returns whether it replaced a run. `replaced`, if given, receives the
// runs it replaced.
inline bool scanWholeColumn(double* v, const double* w, int32_t m, ReplacedRuns* replaced) {
    if (replaced) replaced->clear();
    bool pooled = false;
    for (int32_t s = 0; s < m - 1;) {
        const int32_t e = runEnd(v, m, s);
        if (e > s && v[s] != v[e]) {
            RunTotals totals;
            addShortOrLongRows(totals, v, w, s, e);
            totals = withPlainNaN(totals, v, w, s, e);
            const double mean = runMean(totals);
            std::fill(v + s, v + e + 1, mean);
            pooled = true;
            // Whether its weights are equal is found if a later pass needs it.
            if (replaced && mean == mean) replaced->add({s, e, totals.weight, false, true});
        }
        s = e + 1;
    }
    return pooled;
}

// The runs of one revisiting pass found and summed, waiting to be written:
// runs that are summed row by row are summed together once enough of them
// are waiting. Writing waits too, which changes nothing: a run reads and
// writes only its own rows, and no later run of the pass looks above its
// own first row.
class PendingRuns {
public:
    static constexpr int32_t kCapacity = 64;

    // (Plain fields, so that the arrays are made without being written.)
    struct Run {
        int32_t first, last;  // its rows
        int32_t from, to;     // the listed runs it holds, replaced[from ... to - 1]
        double weight, weighted;  // its totals, once summed
        bool equalWeights;
        int32_t byRows;  // its index among the runs summed row by row, or -1
    };

    bool full() const { return count_ == kCapacity; }
    void addSummed(const Run& run) { runs_[count_++] = run; }
    void addToSumByRows(Run run) {
        run.byRows = rowCount_;
        rows_[rowCount_++] = {run.first, run.last, 0.0, 0.0, false, run.from, run.to};
        runs_[count_++] = run;
    }

    // Sums the runs that wait to be summed row by row, then writes each
    // run's mean in row order and lists the runs that keep one.
    void finish(double* v, const double* w, ReplacedRuns& replaced, int32_t& kept) {
        if (rowCount_ > 0) sumRunsInterleaved(v, w, rows_, rowCount_, LastRunSums::detected, &replaced);
        for (int32_t r = 0; r < count_; ++r) {
            Run& run = runs_[r];
            if (run.byRows >= 0) {
                run.weight = rows_[run.byRows].weight;
                run.weighted = rows_[run.byRows].weighted;
                run.equalWeights = rows_[run.byRows].equalWeights;
            }
            RunTotals totals{run.weight, run.weighted};
            if (std::isnan(totals.weight) || std::isnan(totals.weighted)) {
                fillInteriors(v, replaced, run.from, run.to);
                totals = plainTotalsHoldingNaN(v, w, run.first, run.last);
            }
            const double mean = runMean(totals);
            if (mean == mean) {
                v[run.first] = mean;
                v[run.last] = mean;
                replaced.set(kept++, {run.first, run.last, totals.weight, run.equalWeights, false});
            } else {
                std::fill(v + run.first, v + run.last + 1, mean);
            }
        }
        count_ = 0;
        rowCount_ = 0;
    }

private:
    Run runs_[kCapacity];
    RunToSum rows_[kCapacity];
    int32_t count_ = 0;
    int32_t rowCount_ = 0;
};

// Whether every weight of the column has the same bits (unit weights), so
// that no stretch needs its weights compared. The column is swept once the
// stretches whose weights were compared add up to its length: a column of
// few passes never pays for the sweep, one of many pays for it once.
class ColumnWeights {
public:
    ColumnWeights(const double* w, int32_t m) : w_(w), m_(m) {}
    bool allEqual() const { return allEqual_; }
    void compared(int32_t rows) {
        if (swept_) return;
        compared_ += rows;
        if (compared_ < m_) return;
        swept_ = true;
        allEqual_ = sameWeights(w_, 0, m_ - 1);
    }

private:
    const double* w_;
    int64_t m_;
    int64_t compared_ = 0;
    bool swept_ = false;
    bool allEqual_ = false;
};

// Sums run `run` stretch by stretch: the listed runs it holds, and the rows
// between and around them, which hold one value each. A run that begins
// where its first listed run begins takes that run's weight total, the
// same chain of additions over the same rows.
void sumByStretches(PendingRuns::Run& run, const double* v, const double* w, const ReplacedRuns& replaced,
                    ColumnWeights& weights) {
    const bool allEqual = weights.allEqual();
    RunTotals totals;
    bool equalWeights = true;
    const int32_t s = run.first;
    int32_t row = s;  // the first row not yet added
    auto addStretch = [&](int32_t first, int32_t last, bool knownEqual) {
        if (!knownEqual && last - first + 1 >= kKnownStretchLength) weights.compared(last - first + 1);
        const bool equal = addEqualRows(totals, v[first], w, first, last, knownEqual);
        equalWeights = equalWeights && equal && sameBits(w[first], w[s]);
    };
    int32_t r = run.from;
    if (replaced[r].first == s) {
        totals.weight = replaced[r].weight;
        const bool equal =
            addEqualProducts(totals, v[s], w, s, replaced[r].last, replaced[r].equalWeights || allEqual);
        equalWeights = equal;
        row = replaced[r].last + 1;
        ++r;
    }
    for (; r < run.to; ++r) {
        if (row < replaced[r].first) addStretch(row, replaced[r].first - 1, allEqual);
        addStretch(replaced[r].first, replaced[r].last, replaced[r].equalWeights || allEqual);
        row = replaced[r].last + 1;
    }
    if (row <= run.last) addStretch(row, run.last, allEqual);
    run.weight = totals.weight;
    run.weighted = totals.weighted;
    run.equalWeights = equalWeights;
}

// Whether every listed run from ... to - 1 has weights known to be equal.
bool listedWeightsEqual(const ReplacedRuns& replaced, int32_t from, int32_t to) {
    for (int32_t r = from; r < to; ++r)
        if (!replaced[r].equalWeights) return false;
    return true;
}

// One pass over the runs that hold a run the last pass replaced; the list
// is rewritten with the runs this pass replaces.
//
// A listed run holds its current value in its first and last rows only;
// its interior is written when it leaves the list, or when a run that holds
// it is summed row by row. Each run of this pass is a chain of stretches
// that each hold one value: the listed runs, and between and around them
// rows the last pass left alone, which lie inside one run that it found
// with equal ends. So a run is widened over listed runs in one step each.
void revisitReplacedRuns(double* v, const double* w, int32_t m, ReplacedRuns& replaced,
                         PendingRuns& pending, ColumnWeights& weights, RevisitSums sums) {
    const int32_t count = replaced.count();
    int32_t kept = 0;
    int32_t done = -1;  // the last row of this pass's latest run
    for (int32_t k = 0; k < count;) {
        // Rows above `done` still hold the values this pass began with, and
        // the run that ended at `done` ended at a decrease of those values.
        const int32_t s = runStart(v, done + 1, replaced[k].first);
        int32_t e = replaced[k].last;
        int32_t next = k + 1;  // the first listed run below this run
        while (e < m - 1 && v[e] >= v[e + 1]) {
            ++e;
            if (next < count && e == replaced[next].first) e = replaced[next++].last;
        }
        done = e;
        if (v[s] == v[e]) {  // left alone: its listed runs leave the list
            fillInteriors(v, replaced, k, next);
            k = next;
            continue;
        }
        // Stretch by stretch when every listed run it holds is known to have
        // equal weights, so that long stretches are added in closed form;
        // else row by row, together with other runs of the pass.
        PendingRuns::Run run{s, e, k, next, 0.0, 0.0, false, -1};
        const bool byStretches = sums == RevisitSums::byStretches ||
                                 (sums == RevisitSums::chosen &&
                                  (weights.allEqual() || listedWeightsEqual(replaced, k, next)));
        if (byStretches) {
            sumByStretches(run, v, w, replaced, weights);
            pending.addSummed(run);
        } else {
            pending.addToSumByRows(run);
        }
        if (pending.full()) pending.finish(v, w, replaced, kept);
        k = next;
    }
    pending.finish(v, w, replaced, kept);
    replaced.truncate(kept);
}

}  // namespace

void fitColumn(double* v, const double* w, int32_t m, RevisitSums sums, const FitThresholds& forced) {
    // Passes over the whole column while they replace runs densely: first
    // dense passes, without a branch per run, while they pay; then plain
    // passes (a list too long to keep, or one listed run for fewer than
    // kRowsPerListedRun rows, where one sweep costs less than widening and
    // summing run by run); from the first pass that replaces few on, every
    // pass revisits. The list only shrinks from then on, and its runs'
    // interiors are left to be written when they leave it.
    // A column already in order (no row continues the run above it) costs
    // one scan; any other column leaves the scan at its first such row.
    if (noRunOfTwoRows(v, m)) return;
    if (!replaceRunsWhileDense(v, w, m, forced.rowsPerDenseRun, forced.passesPerSweep)) return;
    const int64_t kRowsPerListedRun = forced.rowsPerListedRun > 0 ? forced.rowsPerListedRun : 64;
    if (m < kRowsPerListedRun) {
        // No pass of a column this short ever revisits: nothing is listed.
        while (scanWholeColumn(v, w, m, nullptr)) {
        }
        return;
    }
    ReplacedRuns replaced;
    auto fewListed = [&] {
        return !replaced.overflowed() && int64_t{replaced.count()} * kRowsPerListedRun <= m;
    };
    do {
        scanWholeColumn(v, w, m, &replaced);
    } while (!replaced.empty() && !fewListed());
    if (replaced.empty()) return;
    PendingRuns pending;
    ColumnWeights weights(w, m);
    do {
        revisitReplacedRuns(v, w, m, replaced, pending, weights, sums);
    } while (!replaced.empty());
}
