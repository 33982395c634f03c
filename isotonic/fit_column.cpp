#include "fit_column.h"

#include <algorithm>

#include "run_totals.h"

// The passes are those of the plain form, but a pass after the first visits
// only what the pass before it changed. A run of the next pass that holds
// no row the last pass replaced lies inside one run of the last pass that
// was left alone, so its values are all equal and it is left alone again:
// only the runs that hold a replaced run can be replaced. Each of those is
// found by widening a replaced run (whose rows are all equal, so it lies
// inside one run) up and down while the values do not increase.
//
// A run of one row can only have unequal ends when it is a NaN, and
// replacing it would change nothing, so it is left alone. A NaN therefore
// never joins a longer run and ends every run it meets: it stays in its row
// and splits the column into parts that are fitted independently. A run
// whose mean comes out NaN turns into such rows and is not revisited.

namespace {

// The runs one pass replaced by a mean other than NaN, in row order, held
// on the stack. When a pass replaces more runs than fit, the list only
// records that it overflowed, and the next pass scans the whole column.
class ReplacedRuns {
public:
    static constexpr int32_t kCapacity = 1024;

    void clear() {
        count_ = 0;
        overflowed_ = false;
    }
    void add(int32_t first, int32_t last) {
        if (count_ == kCapacity) {
            overflowed_ = true;
            return;
        }
        first_[count_] = first;
        last_[count_] = last;
        ++count_;
    }
    bool overflowed() const { return overflowed_; }
    bool empty() const { return count_ == 0 && !overflowed_; }
    int32_t count() const { return count_; }
    int32_t first(int32_t k) const { return first_[k]; }
    int32_t last(int32_t k) const { return last_[k]; }
    // Keeps the first `count` entries (the list is rewritten in place while
    // it is read: a pass adds at most one run for each run it reads).
    void truncate(int32_t count) { count_ = count; }
    void set(int32_t k, int32_t first, int32_t last) {
        first_[k] = first;
        last_[k] = last;
    }

private:
    int32_t first_[kCapacity];
    int32_t last_[kCapacity];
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

// Replaces rows first ... last by their weighted mean; returns whether the
// mean is a number (a NaN run is never revisited). Rows equalFirst ...
// equalLast, if any, are known to hold one value.
bool replaceRun(double* v, const double* w, int32_t first, int32_t last, int32_t equalFirst = 1,
                int32_t equalLast = 0) {
    const RunTotals totals = sumRun(v, w, first, last, equalFirst, equalLast);
    const double mean = totals.weighted / totals.weight;
    std::fill(v + first, v + last + 1, mean);
    return mean == mean;
}

// One pass over the whole column; `replaced` receives the runs it replaced.
void scanWholeColumn(double* v, const double* w, int32_t m, ReplacedRuns& replaced) {
    replaced.clear();
    for (int32_t s = 0; s < m - 1;) {
        const int32_t e = runEnd(v, m, s);
        if (e > s && v[s] != v[e] && replaceRun(v, w, s, e)) replaced.add(s, e);
        s = e + 1;
    }
}

// One pass over the runs that hold a run the last pass replaced; the list
// is rewritten with the runs this pass replaces.
void revisitReplacedRuns(double* v, const double* w, int32_t m, ReplacedRuns& replaced) {
    const int32_t count = replaced.count();
    int32_t kept = 0;
    int32_t done = -1;  // the last row of this pass's latest run
    for (int32_t k = 0; k < count; ++k) {
        if (replaced.last(k) <= done) continue;  // already inside that run
        // Rows above `done` still hold the values this pass began with, and
        // the run that ended at `done` ended at a decrease of those values.
        const int32_t s = runStart(v, done + 1, replaced.first(k));
        const int32_t e = runEnd(v, m, replaced.last(k));
        done = e;
        if (v[s] != v[e] && replaceRun(v, w, s, e, replaced.first(k), replaced.last(k)))
            replaced.set(kept++, s, e);
    }
    replaced.truncate(kept);
}

}  // namespace

void fitColumn(double* v, const double* w, int32_t m) {
    ReplacedRuns replaced;
    scanWholeColumn(v, w, m, replaced);
    while (!replaced.empty()) {
        if (replaced.overflowed())
            scanWholeColumn(v, w, m, replaced);
        else
            revisitReplacedRuns(v, w, m, replaced);
    }
}
