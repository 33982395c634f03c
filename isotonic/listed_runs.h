// The run list: the runs one pass of the fit replaced, its listed runs,
// which the next pass revisits, kept on the stack and in the column's own
// rows. Changes no bit: a listed run's rows that hold its entry are written
// with its value before anything reads them as values.
#pragma once

#include <cstdint>

#include "double_bits.h"
#include "fit_paths.h"
#include "run_totals.h"

// A listed run: one that a pass replaced by a mean other than NaN.
struct ListedRun {
    int32_t first;
    int32_t last;
    double weight;      // its weight total, summed from +0 in row order
    bool equalWeights;  // all its weights have the bits of w[first] (false: not known)
    bool filled;        // its interior holds its value already (a whole-column pass wrote it)
    // Its entry is held in its second and third rows (ListedRuns), which a
    // filled run has to have written again when it leaves the list.
    bool inColumn = false;
};

// Where a walk through the list has got to: the next entry on the stack,
// and the first row of the next run listed in the column (kNoRow: none).
struct ListedCursor {
    int32_t index;
    int32_t row;
};

// The listed runs of one pass, in row order: the first ones on the stack
// (at most `capacity`, FitPolicy::listedRunsCapacity), the others in the
// column. A listed run holds its value in its first and last rows, and its
// interior is written when it leaves the list, so its second and third rows
// are free while it waits: a run of kHostRows rows or more can hold its own
// entry there, with the first row of the next run so held. The stack's
// entries and the column's are each in row order, and a walk takes
// whichever comes first. When a whole-column pass replaces, beyond the
// stack's entries, a run too short to hold its entry, the list only records
// that it overflowed, and the next pass scans the whole column.
class ListedRuns {
public:
    static constexpr int32_t kCapacity = FitPolicy::kListedRunsCapacity;
    static constexpr int32_t kHostRows = 4;
    static constexpr int32_t kNoRow = INT32_MAX;

    explicit ListedRuns(double* v, int32_t capacity = kCapacity)
        : v_(v), capacity_(capacity < kCapacity ? capacity : kCapacity) {
        endStack();
    }

    // Empties the list, giving the rows that held entries their runs' value
    // back, so that a pass over the whole column reads values alone.
    void clear() {
        for (int32_t row = head_; row != kNoRow;) {
            const ListedRun run = entryAt(row);
            const int32_t next = nextInColumn(row);
            if (run.filled)
                v_[row + 1] = v_[row + 2] = v_[row];
            else
                fillRows(v_, row + 1, run.last - 1, v_[row]);
            row = next;
        }
        count_ = 0;
        endStack();
        inColumn_ = 0;
        head_ = kNoRow;
        tail_ = -1;
        overflowed_ = false;
    }
    // Lists a run that a whole-column pass replaced, below all listed ones.
    void add(const ListedRun& run) {
        if (count_ < capacity_) {
            runs_[count_++] = run;
            endStack();
        } else if (run.last - run.first + 1 >= kHostRows) {
            host(run);
        } else {
            overflowed_ = true;
        }
    }
    bool overflowed() const { return overflowed_; }
    bool empty() const { return count_ == 0 && inColumn_ == 0 && !overflowed_; }
    // The runs listed, on the stack and in the column.
    int64_t count() const { return int64_t{count_} + inColumn_; }
    int32_t onStack() const { return count_; }

    ListedCursor begin() const { return {0, head_}; }
    // Past the last entry.
    ListedCursor end() const { return {count_, kNoRow}; }
    // The first row of the entry at `at` (kNoRow past the last).
    int32_t firstAt(const ListedCursor& at) const {
        const int32_t stacked = runs_[at.index].first;
        return stacked < at.row ? stacked : at.row;
    }
    // The entry at `at`, which moves to the next one.
    ListedRun take(ListedCursor& at) const {
        if (runs_[at.index].first < at.row) return runs_[at.index++];
        const ListedRun run = entryAt(at.row);
        at.row = nextInColumn(at.row);
        return run;
    }

    // A pass rewrites the list while it reads it, in row order: each run it
    // keeps holds the listed runs read up to `read` (at least one). A run
    // goes to the stack where an entry it has read frees a slot, else into
    // its own rows: a run that read no stack entry holds runs listed in the
    // column, so it is long enough.
    void startRewrite() {
        kept_ = 0;
        inColumn_ = 0;
        head_ = kNoRow;
        tail_ = -1;
    }
    void keep(const ListedRun& run, const ListedCursor& read) {
        if (kept_ < read.index)
            runs_[kept_++] = run;
        else
            host(run);
    }
    void finishRewrite() {
        count_ = kept_;
        endStack();
    }

private:
    // An entry in rows first + 1 (its last row and flags, and the first row
    // of the next entry in the column, plus one: 0 for none) and first + 2
    // (its weight total). A filled run's interior holds its value but in
    // those two rows.
    static constexpr uint64_t kEqualWeights = uint64_t{1} << 31;
    static constexpr uint64_t kFilled = uint64_t{1} << 32;
    static constexpr int kNextShift = 33;

    void host(const ListedRun& run) {
        const uint64_t word =
            static_cast<uint64_t>(run.last) | (run.equalWeights ? kEqualWeights : 0) | (run.filled ? kFilled : 0);
        v_[run.first + 1] = double_bits::fromBits(word);
        v_[run.first + 2] = run.weight;
        if (tail_ < 0) {
            head_ = run.first;
        } else {
            const uint64_t before = double_bits::bitsOf(v_[tail_ + 1]);
            v_[tail_ + 1] = double_bits::fromBits(before | (static_cast<uint64_t>(run.first) + 1) << kNextShift);
        }
        tail_ = run.first;
        ++inColumn_;
    }
    ListedRun entryAt(int32_t row) const {
        const uint64_t word = double_bits::bitsOf(v_[row + 1]);
        return {row,
                static_cast<int32_t>(word & (kEqualWeights - 1)),
                v_[row + 2],
                (word & kEqualWeights) != 0,
                (word & kFilled) != 0,
                true};
    }
    int32_t nextInColumn(int32_t row) const {
        const uint64_t next = double_bits::bitsOf(v_[row + 1]) >> kNextShift;
        return next == 0 ? kNoRow : static_cast<int32_t>(next - 1);
    }

    // The stack's entries end at one whose first row is kNoRow, so that a
    // walk compares rows alone. A pass that rewrites the list writes only
    // slots below the one it reads, and so never that one.
    void endStack() { runs_[count_].first = kNoRow; }

    ListedRun runs_[kCapacity + 1];
    double* v_;
    int32_t capacity_;
    int32_t count_ = 0;
    int32_t kept_ = 0;
    int32_t inColumn_ = 0;
    int32_t head_ = kNoRow;  // the first row of the first run listed in the column
    int32_t tail_ = -1;      // that of the last, while runs are being listed
    bool overflowed_ = false;
};
