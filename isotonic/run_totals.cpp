#include "run_totals.h"

#include <cmath>
#include <cstring>

#include "repeated_addition.h"

namespace {

// Stretches shorter than this are summed row by row: two dependent
// additions per row cost less than the closed form's set-up.
constexpr int32_t kClosedFormLength = 16;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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

RunTotals sumRun(const double* v, const double* w, int32_t first, int32_t last) {
    RunTotals totals;
    for (int32_t i = first; i <= last;) {
        // One probe tells whether a stretch of equal values can be long enough.
        if (last - i < kClosedFormLength - 1 || !sameBits(v[i + kClosedFormLength - 1], v[i])) {
            addRows(totals, v, w, i, i);
            ++i;
            continue;
        }
        int32_t end = i + 1;
        while (end <= last && sameBits(v[end], v[i]) && sameBits(w[end], w[i])) ++end;
        if (end - i >= kClosedFormLength) {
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
