// The run list: the runs one pass of the fit replaced, its listed runs,
// which the next pass revisits.
#pragma once

#include <cstdint>

#include "fit_paths.h"

// A listed run: one that a pass replaced by a mean other than NaN.
struct ListedRun {
    int32_t first;
    int32_t last;
    double weight;      // its weight total, summed from +0 in row order
    bool equalWeights;  // all its weights have the bits of w[first] (false: not known)
    bool filled;        // its interior holds its value already (a whole-column pass wrote it)
};

// The listed runs of one pass, in row order, on the stack. When a pass
// replaces more runs than fit, the list only records that it overflowed,
// and the next pass scans the whole column (FitPolicy::rowsPerListedRun).
class ListedRuns {
public:
    static constexpr int32_t kCapacity = FitPolicy::kListedRunsCapacity;

    void clear() {
        count_ = 0;
        overflowed_ = false;
    }
    void add(const ListedRun& run) {
        if (count_ == kCapacity) {
            overflowed_ = true;
            return;
        }
        runs_[count_++] = run;
    }
    bool overflowed() const { return overflowed_; }
    bool empty() const { return count_ == 0 && !overflowed_; }
    int32_t count() const { return count_; }
    const ListedRun& operator[](int32_t k) const { return runs_[k]; }
    // The list is rewritten in place while it is read: a pass writes at most
    // one run for the runs it has read, at an index it has read already.
    void set(int32_t k, const ListedRun& run) { runs_[k] = run; }
    void truncate(int32_t count) { count_ = count; }

private:
    ListedRun runs_[kCapacity];
    int32_t count_ = 0;
    bool overflowed_ = false;
};
