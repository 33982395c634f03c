#include "run_totals.h"

#include <cmath>
#include <cstring>

#include "repeated_addition.h"

namespace {

// Stretches shorter than this are summed row by row: two dependent
// additions per row cost less than the closed form's steps across the
// binades of the totals.
constexpr int32_t kClosedFormLength = 64;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether weights first ... last all have the same bits (one sweep without
// an early exit, which the compiler vectorises).
bool sameWeights(const double* w, int32_t first, int32_t last) {
    uint64_t common;
    std::memcpy(&common, w + first, sizeof common);
    uint64_t differ = 0;
    for (int32_t i = first + 1; i <= last; ++i) {
        uint64_t bits;
        std::memcpy(&bits, w + i, sizeof bits);
        differ |= bits ^ common;
    }
    return differ == 0;
}

// Sums rows first ... last one by one, holding each total at the first NaN
// it meets. The plain form adds each row to the total held as the first
// operand, and a sum of two NaNs is its first operand's NaN; the compiler
// may order the operands of this form's own additions either way, so a run
// whose totals come out NaN is summed again here with that rule spelt out.
RunTotals sumRowsHoldingNaN(const double* v, const double* w, int32_t first, int32_t last) {
    RunTotals totals;
    for (int32_t i = first; i <= last; ++i) {
        if (!std::isnan(totals.weight)) totals.weight = totals.weight + w[i];
        const double product = w[i] * v[i];
        if (!std::isnan(totals.weighted)) totals.weighted = totals.weighted + product;
    }
    return totals;
}

// Adds rows first ... last one by one.
void addRows(RunTotals& totals, const double* v, const double* w, int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) {
        totals.weight = totals.weight + w[i];
        const double product = w[i] * v[i];
        totals.weighted = totals.weighted + product;
    }
}

}  // namespace

RunTotals sumRun(const double* v, const double* w, int32_t first, int32_t last,
                 int32_t equalFirst, int32_t equalLast) {
    RunTotals totals;
    // Most runs are short: summed in one tight loop.
    if (last - first < kClosedFormLength) {
        addRows(totals, v, w, first, last);
        if (std::isnan(totals.weight) || std::isnan(totals.weighted))
            return sumRowsHoldingNaN(v, w, first, last);
        return totals;
    }
    // A long run: rows are added one by one until a row that may begin a
    // long stretch of equal values (the row T - 1 below holds its value too).
    for (int32_t i = first; i <= last;) {
        if (i != equalFirst &&
            (last - i < kClosedFormLength - 1 || !sameBits(v[i + kClosedFormLength - 1], v[i]))) {
            totals.weight = totals.weight + w[i];
            const double product = w[i] * v[i];
            totals.weighted = totals.weighted + product;
            ++i;
            continue;
        }
        int32_t end = i + 1;
        if (i == equalFirst) end = equalLast + 1;  // known to hold one value
        while (end <= last && sameBits(v[end], v[i])) ++end;
        if (end - i >= kClosedFormLength && sameWeights(w, i, end - 1)) {
            const double product = w[i] * v[i];
            totals.weight = addRepeatedly(totals.weight, w[i], end - i);
            totals.weighted = addRepeatedly(totals.weighted, product, end - i);
        } else {
            addRows(totals, v, w, i, end - 1);
        }
        i = end;
    }
    if (std::isnan(totals.weight) || std::isnan(totals.weighted))
        return sumRowsHoldingNaN(v, w, first, last);
    return totals;
}
