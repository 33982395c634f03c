// The revisit passes: each widens the runs the pass before it replaced and
// sums them stretch by stretch or row by row; decides bits like every pass.
#include "../common/exact_arithmetic.h"

#include "revisit_pass.h"

#include <algorithm>
#include <cmath>

#include "../common/prefetch.h"
#include "counted_rows.h"
#include "interleaved_sums.h"
#include "run_totals.h"
#include "runs.h"

// The passes are those of the plain form, but a pass visits only what the
// pass before it changed. A run of the next pass that holds no row the
// last pass replaced lies inside one run of the last pass that was left
// alone, so its values are all equal and it is left alone again: only the
// runs that hold a listed run can be replaced. Each of those is found by
// widening a listed run (whose rows are all equal, so it lies inside one
// run) up and down while the values do not increase.

namespace {

// A walk through the list kListedRunsAhead entries ahead of a pass's own,
// for a column that the cache does not hold: the rows a pass visits are
// spread over the column, in row order but too far apart for the
// processor's own prefetchers to foresee. For each entry it passes, the
// rows that the pass reads first when it gets there are asked for: those
// that the widening compares on both sides of the run's ends, and the
// weights of its first and last rows. The entries in the column form a
// chain whose next link is known only once an entry is read, so the walk
// asks for the next entry as soon as it knows its row, and reads it one
// step later. The walk only reads, and only entries that the pass has not
// reached, which stay as they were: a pass writes only the rows of runs it
// has found and the stack slots of entries it has read.
class ListAhead {
public:
    // A walk that asks for nothing unless `on`.
    ListAhead(const double* v, const double* w, const ListedRuns& listed, bool on)
        : v_(v), w_(w), listed_(listed), at_(on ? listed.begin() : listed.end()) {
        for (int32_t k = 0; k < FitPolicy::kListedRunsAhead; ++k) advance();
    }
    // Moves one entry on, as the pass's walk has.
    void advance() {
        if (listed_.firstAt(at_) == ListedRuns::kNoRow) return;
        const ListedRun run = listed_.take(at_);
        prefetch(v_ + (run.first > 0 ? run.first - 1 : 0));
        prefetch(v_ + run.last);
        prefetch(v_ + run.last + 1);  // at most one past the column's last row
        prefetch(w_ + run.first);
        prefetch(w_ + run.last);
        if (run.inColumn && at_.row != ListedRuns::kNoRow) prefetch(v_ + at_.row + 1);
    }

private:
    const double* v_;
    const double* w_;
    const ListedRuns& listed_;
    ListedCursor at_;
};

// Writes the value of each of the `count` listed runs from `from` on into
// its interior, where it is not there yet.
void fillInteriors(double* v, const ListedRuns& listed, ListedCursor from, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        const ListedRun run = listed.take(from);
        if (!run.filled)
            fillRows(v, run.first + 1, run.last - 1, v[run.first]);
        else if (run.inColumn)
            v[run.first + 1] = v[run.first + 2] = v[run.first];
    }
}

// The runs of one revisiting pass found and summed, waiting to be written:
// runs that are summed row by row are summed together once enough of them
// are waiting. Writing waits too, which changes nothing: a run reads and
// writes only its own rows, and no later run of the pass looks above its
// own first row.
class PendingRuns {
public:
    static constexpr int32_t kCapacity = FitPolicy::kPendingRunsCapacity;

    bool full() const { return count_ == kCapacity; }
    // A run of rows first ... last holding the `held` listed runs from
    // `from` on, which end before `read`, to be summed row by row unless the
    // caller sums it and marks it `summed`.
    RunToSum& add(int32_t first, int32_t last, ListedCursor from, int32_t held, ListedCursor read) {
        RunToSum& run = runs_[count_++];
        startRunToSum(run, first, last, from, held);
        read_[count_ - 1] = read;
        return run;
    }

    // Sums the runs that wait to be summed row by row, then writes each
    // run's mean in row order and lists the runs that keep one.
    void finish(double* v, const double* w, ListedRuns& listed, const ColumnWeights& weights, const FitPolicy& policy) {
        if (std::any_of(runs_, runs_ + count_, [](const RunToSum& run) { return !run.summed; }))
            sumRunsInterleaved(v, w, runs_, count_, policy, &listed, weights.allEqual());
        for (int32_t r = 0; r < count_; ++r) {
            const RunToSum& run = runs_[r];
            RunTotals totals{run.weight, run.weighted};
            if (std::isnan(totals.weight) || std::isnan(totals.weighted)) {
                fillInteriors(v, listed, run.from, run.held);
                totals = plainTotalsHoldingNaN(v, w, run.first, run.last);
            }
            const double mean = runMean(totals);
            if (mean == mean) {
                v[run.first] = mean;
                v[run.last] = mean;
                // The list is rewritten in place while this pass reads it:
                // every listed run this one holds has been read.
                listed.keep({run.first, run.last, totals.weight, run.equalWeights, false}, read_[r]);
            } else {
                fillRows(v, run.first, run.last, mean);
            }
        }
        count_ = 0;
    }

private:
    RunToSum runs_[kCapacity];      // in row order
    ListedCursor read_[kCapacity];  // where the list was read up to after each
    int32_t count_ = 0;
};

// Sums run `run` stretch by stretch: the listed runs it holds, and the rows
// between and around them, which hold one value each. A run that begins
// where its first listed run begins takes that run's weight total, the
// same chain of additions over the same rows.
void sumByStretches(RunToSum& run, const double* v, const double* w, const ListedRuns& listed, ColumnWeights& weights) {
    const bool allEqual = weights.allEqual();
    RunTotals totals;
    bool equalWeights = true;
    const int32_t s = run.first;
    int32_t row = s;  // the first row not yet added
    // In a column whose weights are all alike, no stretch reads them: at
    // 10^7 rows a stretch's first weight is a read from memory.
    auto addStretch = [&](int32_t first, int32_t last, bool knownEqual) {
        if (allEqual) {
            addRowsOfOneValueAndWeight(totals, v[first], weights.weight(), last - first + 1, true);
            return;
        }
        if (!knownEqual && last - first + 1 >= FitPolicy::kKnownStretchLength) weights.compared(last - first + 1);
        const bool equal = addRowsOfOneValue(totals, v[first], w, first, last, knownEqual);
        equalWeights = equalWeights && equal && sameBits(w[first], w[s]);
    };
    ListedCursor at = run.from;
    for (int32_t k = 0; k < run.held; ++k) {
        const ListedRun held = listed.take(at);
        if (k == 0 && held.first == s) {
            totals.weight = held.weight;
            if (allEqual)
                addRowsOfOneValueAndWeight(totals, v[s], weights.weight(), held.last - s + 1, false);
            else
                equalWeights = addProductsOfOneValue(totals, v[s], w, s, held.last, held.equalWeights);
        } else {
            if (row < held.first) addStretch(row, held.first - 1, false);
            addStretch(held.first, held.last, held.equalWeights);
        }
        row = held.last + 1;
    }
    if (row <= run.last) addStretch(row, run.last, false);
    run.weight = totals.weight;
    run.weighted = totals.weighted;
    run.equalWeights = equalWeights;
}

// Whether each of the `count` listed runs from `from` on has weights known
// to be equal.
bool listedWeightsEqual(const ListedRuns& listed, ListedCursor from, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        if (!listed.take(from).equalWeights) return false;
    return true;
}

// One pass over the runs that hold a run the last pass replaced; the list
// is rewritten with the runs this pass replaces.
//
// A listed run holds its current value in its first and last rows only;
// its interior is written when it leaves the list (a run summed row by row
// reads it from its first row). Each run of this pass is a chain of stretches
// that each hold one value: the listed runs, and between and around them
// rows the last pass left alone, which lie inside one run that it found
// with equal ends. So a run is widened over listed runs in one step each.
void revisitOnce(double* v, const double* w, int32_t m, ListedRuns& listed, PendingRuns& pending,
                 ColumnWeights& weights, const FitPolicy& policy) {
    const RunSums sums = policy.revisitSums;
    int32_t done = -1;  // the last row of this pass's latest run
    bool replaced = false;
    ListedCursor at = listed.begin();
    const bool fromMemory = m >= policy.listedRunsAheadFromRows;
    ListAhead ahead(v, w, listed, fromMemory);
    listed.startRewrite();
    while (listed.firstAt(at) != ListedRuns::kNoRow) {
        // Rows above `done` still hold the values this pass began with, and
        // the run that ended at `done` ended at a decrease of those values.
        const ListedCursor from = at;
        const ListedRun firstHeld = listed.take(at);
        ahead.advance();
        const int32_t s = runStart(v, done + 1, firstHeld.first);
        int32_t e = firstHeld.last;
        int32_t held = 1;
        // Down the rows between listed runs in blocks where they continue
        // the run (runEnd, which reads no row past the next listed run's
        // first: the rows after it may hold an entry of the list), over
        // each listed run it reaches in one step.
        while (e < m - 1 && continuesRun(v[e], v[e + 1])) {
            const int32_t next = listed.firstAt(at);
            const int32_t limit = next == ListedRuns::kNoRow ? m - 1 : std::min(next, m - 1);
            e = runEnd(v, limit + 1, e + 1);
            if (e != next) break;
            e = listed.take(at).last;
            ahead.advance();
            ++held;
        }
        done = e;
        if (v[s] == v[e]) {  // left alone: its listed runs leave the list
            fillInteriors(v, listed, from, held);
            continue;
        }
        // Stretch by stretch when every listed run it holds is known to have
        // equal weights, so that long stretches are added in closed form;
        // else row by row, together with other runs of the pass.
        countSummedRows(e - s + 1);
        replaced = true;
        RunToSum& run = pending.add(s, e, from, held, at);
        const bool byStretches =
            sums == RunSums::byStretches ||
            (sums == RunSums::chosen && (weights.allEqual() || listedWeightsEqual(listed, from, held)));
        if (byStretches) {
            sumByStretches(run, v, w, listed, weights);
            run.summed = true;
        } else if (fromMemory) {
            // Its weights are read when its batch is summed, after the
            // runs that follow it in the batch have been found: the first
            // of them are asked for now, the processor's own prefetchers
            // following a longer run on.
            const int32_t stop = std::min(e, s + FitPolicy::kPrefetchedWeightRows - 1);
            for (int32_t r = s; r <= stop; r += 8) prefetch(w + r);  // 64-byte lines
        }
        if (pending.full()) pending.finish(v, w, listed, weights, policy);
    }
    pending.finish(v, w, listed, weights, policy);
    listed.finishRewrite();
    countPass(CountedPass::revisit, replaced);
}

}  // namespace

void revisitListedRuns(double* v, const double* w, int32_t m, ListedRuns& listed, ColumnWeights& weights,
                       const FitPolicy& policy) {
    PendingRuns pending;
    do {
        revisitOnce(v, w, m, listed, pending, weights, policy);
    } while (!listed.empty());
}
