#include "../common/exact_arithmetic.h"

#include "fit_column.h"

#include <algorithm>
#include <cmath>

#include "dense_pass.h"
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

// A run that one pass replaced by a mean other than NaN.
struct ReplacedRun {
    int32_t first;
    int32_t last;
    bool equalWeights;  // all its weights have the bits of w[first] (false: not known)
    bool filled;        // its interior holds its value already (a whole-column pass wrote it)
};

// The runs one pass replaced, in row order, held on the stack. When a pass
// replaces more runs than fit, the list only records that it overflowed,
// and the next pass scans the whole column.
class ReplacedRuns {
public:
    static constexpr int32_t kCapacity = 4096;

    void clear() {
        count_ = 0;
        overflowed_ = false;
    }
    void add(const ReplacedRun& run) {
        if (count_ == kCapacity) {
            overflowed_ = true;
            return;
        }
        runs_[count_++] = run;
    }
    bool overflowed() const { return overflowed_; }
    bool empty() const { return count_ == 0 && !overflowed_; }
    int32_t count() const { return count_; }
    const ReplacedRun& operator[](int32_t k) const { return runs_[k]; }
    // The list is rewritten in place while it is read: a pass writes at most
    // one run for the runs it has read, at an index it has read already.
    void set(int32_t k, const ReplacedRun& run) { runs_[k] = run; }
    void truncate(int32_t count) { count_ = count; }

private:
    ReplacedRun runs_[kCapacity];
    int32_t count_ = 0;
    bool overflowed_ = false;
};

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
            if (replaced && mean == mean) replaced->add({s, e, false, true});
        }
        s = e + 1;
    }
    return pooled;
}

// One pass over the runs that hold a run the last pass replaced; the list
// is rewritten with the runs this pass replaces.
//
// A listed run holds its current value in its first and last rows only;
// its interior is written when it leaves the list. Each run of this pass
// is a chain of stretches that each hold one value: the listed runs, and
// between and around them rows the last pass left alone, which lie inside
// one run that it found with equal ends. So a run is widened over listed
// runs in one step each and summed stretch by stretch, and never looks
// inside a listed run.
void revisitReplacedRuns(double* v, const double* w, int32_t m, ReplacedRuns& replaced) {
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
        RunTotals totals;
        bool equalWeights = true;
        int32_t row = s;  // the first row not yet added
        auto addStretch = [&](int32_t first, int32_t last, bool knownEqual) {
            const bool equal = addEqualRows(totals, v[first], w, first, last, knownEqual);
            equalWeights = equalWeights && equal && sameBits(w[first], w[s]);
        };
        for (int32_t r = k; r < next; ++r) {
            if (row < replaced[r].first) addStretch(row, replaced[r].first - 1, false);
            addStretch(replaced[r].first, replaced[r].last, replaced[r].equalWeights);
            row = replaced[r].last + 1;
        }
        if (row <= e) addStretch(row, e, false);
        if (std::isnan(totals.weight) || std::isnan(totals.weighted)) {
            fillInteriors(v, replaced, k, next);
            totals = plainTotalsHoldingNaN(v, w, s, e);
        }
        const double mean = runMean(totals);
        if (mean == mean) {
            v[s] = mean;
            v[e] = mean;
            replaced.set(kept++, {s, e, equalWeights, false});
        } else {
            std::fill(v + s, v + e + 1, mean);
        }
        k = next;
    }
    replaced.truncate(kept);
}

}  // namespace

void fitColumn(double* v, const double* w, int32_t m) {
    // Passes over the whole column while they replace runs densely: first
    // dense passes, without a branch per run, while they pay; then plain
    // passes (a list too long to keep, or one listed run for fewer than
    // kRowsPerListedRun rows, where one sweep costs less than widening and
    // summing run by run); from the first pass that replaces few on, every
    // pass revisits. The list only shrinks from then on, and its runs'
    // interiors are left to be written when they leave it.
    if (!replaceRunsWhileDense(v, w, m)) return;
    constexpr int64_t kRowsPerListedRun = 64;
    if (m < kRowsPerListedRun) {
        // No pass of a column this short ever revisits: nothing is listed.
        while (scanWholeColumn(v, w, m, nullptr)) {
        }
        return;
    }
    ReplacedRuns replaced;
    scanWholeColumn(v, w, m, &replaced);
    bool revisiting = false;
    while (!replaced.empty()) {
        revisiting = revisiting || (!replaced.overflowed() &&
                                    int64_t{replaced.count()} * kRowsPerListedRun <= m);
        if (revisiting)
            revisitReplacedRuns(v, w, m, replaced);
        else
            scanWholeColumn(v, w, m, &replaced);
    }
}
