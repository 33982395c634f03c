// The row-by-row sums of a run and of its stretches of equal rows; decides bits.
#include "../common/exact_arithmetic.h"

#include "run_totals.h"

#include <cmath>
#include <cstring>

#include "../common/unrolled.h"
#include "repeated_addition.h"

namespace {

// Adds `count` rows that all hold `value` and `weight`, in closed form; to
// the weight total too when `withWeight`.
template <bool withWeight>
void addInClosedForm(RunTotals& totals, double value, double weight, int32_t count) {
    const double product = weight * value;
    if (withWeight) totals.weight = addRepeatedly(totals.weight, weight, count);
    totals.weighted = addRepeatedly(totals.weighted, product, count);
}

// Adds rows first ... last, which all hold `value`, one by one (to the
// weight total too when `withWeight`); returns whether all their weights
// have the bits of w[first].
template <bool withWeight>
bool addRowsOfOneValueOneByOne(RunTotals& totals, double value, const double* w, int32_t first, int32_t last) {
    double weight = totals.weight, weighted = totals.weighted;
    uint64_t common;
    std::memcpy(&common, w + first, sizeof common);
    uint64_t differ = 0;
    for (int32_t i = first; i <= last; ++i) {
        if (withWeight)
            addRow(weight, weighted, w[i], value);
        else
            addProduct(weighted, w[i], value);
        noteWeightBits(differ, common, w[i]);
    }
    totals.weight = weight;
    totals.weighted = weighted;
    return differ == 0;
}

// addRowsOfOneValue, and with `withWeight` false addProductsOfOneValue.
template <bool withWeight>
bool addRowsOfOneValueTo(RunTotals& totals, double value, const double* w, int32_t first, int32_t last,
                         bool knownEqual) {
    if (last - first + 1 < FitPolicy::kKnownStretchLength)
        return addRowsOfOneValueOneByOne<withWeight>(totals, value, w, first, last);
    if (!knownEqual && !sameWeights(w, first, last)) {
        addRowsOfOneValueOneByOne<withWeight>(totals, value, w, first, last);
        return false;
    }
    addInClosedForm<withWeight>(totals, value, w[first], last - first + 1);
    return true;
}

}  // namespace

template <bool weightsEqual>
void addRowsFindingStretches(RunTotals& totals, const double* v, const double* w, int32_t first, int32_t last) {
    // Rows are added one by one, in the same loop that looks for a row that
    // may begin a long stretch of equal values (the row FitPolicy::kFoundStretchLength
    // - 1 below holds its value too).
    for (int32_t i = first; i <= last;) {
        double weight = totals.weight, weighted = totals.weighted;
        for (; i <= last && (last - i < FitPolicy::kFoundStretchLength - 1 ||
                             !sameBits(v[i + FitPolicy::kFoundStretchLength - 1], v[i]));
             ++i)
            addRow(weight, weighted, w[i], v[i]);
        totals.weight = weight;
        totals.weighted = weighted;
        if (i > last) break;
        int32_t end = i + 1;
        while (end <= last && sameBits(v[end], v[i])) ++end;
        if (end - i >= FitPolicy::kFoundStretchLength && (weightsEqual || sameWeights(w, i, end - 1))) {
            addInClosedForm<true>(totals, v[i], w[i], end - i);
        } else {
            addRowsOneByOne(totals, v, w, i, end - 1);
        }
        i = end;
    }
}

template void addRowsFindingStretches<false>(RunTotals&, const double*, const double*, int32_t, int32_t);
template void addRowsFindingStretches<true>(RunTotals&, const double*, const double*, int32_t, int32_t);

bool addRowsOfOneValue(RunTotals& totals, double value, const double* w, int32_t first, int32_t last, bool knownEqual) {
    return addRowsOfOneValueTo<true>(totals, value, w, first, last, knownEqual);
}

bool addProductsOfOneValue(RunTotals& totals, double value, const double* w, int32_t first, int32_t last,
                           bool knownEqual) {
    return addRowsOfOneValueTo<false>(totals, value, w, first, last, knownEqual);
}

void addRowsOfOneValueAndWeight(RunTotals& totals, double value, double weight, int32_t count, bool withWeight) {
    if (count < FitPolicy::kKnownStretchLength) {
        double weightTotal = totals.weight, weighted = totals.weighted;
        for (int32_t i = 0; i < count; ++i) {
            if (withWeight)
                addRow(weightTotal, weighted, weight, value);
            else
                addProduct(weighted, weight, value);
        }
        totals.weight = weightTotal;
        totals.weighted = weighted;
    } else if (withWeight) {
        addInClosedForm<true>(totals, value, weight, count);
    } else {
        addInClosedForm<false>(totals, value, weight, count);
    }
}

// Whether weights first ... last all have the same bits: one sweep without
// an early exit, four rows a step into four accumulators, written out so
// that -O2 steps as -O3 does (which otherwise leaves it a row a step).
bool sameWeights(const double* w, int32_t first, int32_t last) {
    constexpr int32_t kStep = 4;
    uint64_t common;
    std::memcpy(&common, w + first, sizeof common);
    uint64_t differ[kStep] = {0, 0, 0, 0};
    int32_t i = first + 1;
    for (; i + kStep - 1 <= last; i += kStep)
        unrolled<kStep>([&](auto k) { noteWeightBits(differ[k], common, w[i + k]); });
    for (; i <= last; ++i) noteWeightBits(differ[0], common, w[i]);
    return (differ[0] | differ[1] | differ[2] | differ[3]) == 0;
}

// Eight rows a step, written out: GCC at -O2 makes std::fill one 8-byte
// store a row, and this a vector store every two rows.
void fillRows(double* v, int32_t first, int32_t last, double value) {
    constexpr int32_t kStep = 8;
    int32_t i = first;
    for (; i + kStep - 1 <= last; i += kStep) unrolled<kStep>([&](auto k) { v[i + k] = value; });
    for (; i <= last; ++i) v[i] = value;
}

RunTotals plainTotalsHoldingNaN(const double* v, const double* w, int32_t first, int32_t last) {
    // Each row is added to the total held as the first operand, so a NaN
    // total stays as it is.
    RunTotals plain;
    for (int32_t i = first; i <= last; ++i) {
        if (plain.weight == plain.weight) plain.weight = withNaNRule(plain.weight + w[i], plain.weight, w[i]);
        const double product = withNaNRule(w[i] * v[i], w[i], v[i]);
        if (plain.weighted == plain.weighted)
            plain.weighted = withNaNRule(plain.weighted + product, plain.weighted, product);
    }
    return plain;
}
