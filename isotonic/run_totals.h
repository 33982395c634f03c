// A run's totals and mean: the NaN rule, the row-by-row sums, stretches in closed form; decides bits.
#pragma once

#include <cstdint>
#include <cstring>

#include "../common/inlining.h"
#include "fit_paths.h"

// The functions that add rows of a run to its totals all give the bits of
// the row-by-row sums; they differ in what they may assume and how they add:
//
//   function                    rows it takes                       how
//   addRow                      one (scalar or vector lanes)        the row step every other form repeats
//   addRowsOneByOne             any                                 one by one
//   addRowsFindingStretches     any                                 one by one; found stretches of 64+ same-bit
//                                                                   values and weights in closed form (the
//                                                                   weights not compared where known equal)
//   addRowsOfAnyLength          any                                 addRowsOneByOne below 64 rows, else
//                                                                   addRowsFindingStretches
//   addRowsOfOneValue           all of one value (not read from v)  closed form from 16 rows when weights agree
//   addProductsOfOneValue       as addRowsOfOneValue, weight total  the weighted total alone
//                               known
//   addRowsOfOneValueAndWeight  all of one value and one weight     one by one below 16 rows, else closed
//                               (neither read)                      form
//   addRowsInBinades            any, totals numbers (binade_sums.h) blocks of 64 in whole ulps
//   addRowsOfOneValueInBinades  all of one value, totals numbers    likewise; blocks of 512 where no weight is
//                                                                   below 0 and the totals have room
//   plainTotalsHoldingNaN       any, for totals that came out NaN   one by one, each total held at its first NaN

// Whether two doubles have the same bits (NaNs with one payload are the same;
// +0 and -0 are not): stretches of equal values and weights are found by it.
inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// NaNs follow one rule on every processor and under every compiler. An
// operation with a NaN operand gives that operand's NaN, quieted (the first
// operand's when both are NaN: a total's before the row's, a weight's before
// the value's); an operation that makes a NaN of two numbers (0/0, inf - inf,
// 0 * inf, inf/inf) gives the NaN of kCreatedNaNBits, the one x86 makes,
// which other processors (ARM's default NaN has the sign bit clear) would not.
inline constexpr uint64_t kCreatedNaNBits = 0xfff8000000000000;
inline constexpr uint64_t kQuietBit = uint64_t{1} << 51;

// `result`, computed from operands a and b (in that order), as the rule gives it.
inline double withNaNRule(double result, double a, double b) {
    if (result == result) return result;
    uint64_t bits = kCreatedNaNBits;
    if (a != a)
        std::memcpy(&bits, &a, sizeof bits);
    else if (b != b)
        std::memcpy(&bits, &b, sizeof bits);
    bits |= kQuietBit;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// The two running totals of a run that is replaced by its weighted mean.
struct RunTotals {
    double weight = 0.0;    // w[first] + ... + w[last], one running sum in row order
    double weighted = 0.0;  // w[first]*v[first] + ... + w[last]*v[last], likewise
};

// The step that adds one row to a run's running totals, written once for
// every path that adds rows one by one: the weight first, then the product
// of the row's weight and value, rounded, added to the weighted total, each
// total the first operand of its addition. `Number` is double, or a vector
// of doubles whose lanes each add a row of their own. Always inlined: a
// call would take the totals through memory on every row.
// (multiplyRow is its multiplication, for a caller that multiplies several
// rows' weights and values at once and then adds the rows in order, and
// addRowToTotalsPair its two additions where a run's two totals are held in
// one vector. The product is handed back through a reference: a vector
// returned by value would change the calling convention where the caller
// is compiled for AVX and the header is not.)
template <typename Number>
ALWAYS_INLINED void multiplyRow(Number& product, const Number& rowWeight, const Number& value) {
    product = rowWeight * value;
}
template <typename Number>
ALWAYS_INLINED void addProduct(Number& weighted, const Number& rowWeight, const Number& value) {
    Number product;
    multiplyRow(product, rowWeight, value);
    weighted = weighted + product;
}
template <typename Number>
ALWAYS_INLINED void addRow(Number& weight, Number& weighted, const Number& rowWeight, const Number& value) {
    weight = weight + rowWeight;
    addProduct(weighted, rowWeight, value);
}
// The two additions of addRow with a run's two totals held in one vector of
// two doubles, (weight, weighted), and the row's weight and product in
// another: one vector addition makes both, each lane the same as above.
template <typename Pair>
ALWAYS_INLINED void addRowToTotalsPair(Pair& totals, const Pair& rowWeightAndProduct) {
    totals = totals + rowWeightAndProduct;
}

// The sweep that tells whether weights all have one bit pattern, one row at
// a time: the bits where `weight` differs from `common` (the first row's
// bits) are or-ed into `differ`, which stays 0 while they agree. Without a
// branch per row, it runs beside the sums or vectorised on its own.
// On vectors, `Bits` holds as many 64-bit lanes as `Number` has doubles.
template <typename Bits, typename Number>
ALWAYS_INLINED void noteWeightBits(Bits& differ, const Bits& common, const Number& weight) {
    static_assert(sizeof(Bits) == sizeof(Number), "one 64-bit lane of bits for each weight");
    Bits bits;
    std::memcpy(&bits, &weight, sizeof bits);
    differ |= bits ^ common;
}

// The run's mean, weighted / weight, under the NaN rule.
inline double runMean(const RunTotals& totals) {
    return withNaNRule(totals.weighted / totals.weight, totals.weighted, totals.weight);
}

// Adds rows first ... last of v and w to the totals in row order, each
// product rounded before it is added. A long stretch of rows that all hold
// the same value and the same weight adds the same product and the same
// weight on every row, and is added in closed form. `weightsEqual` says
// that every weight has the same bits (ColumnWeights::allEqual), so that a
// stretch's weights are not compared. (A flag of the instance, not an
// argument: with one more argument live across the row-by-row loop, GCC at
// -O2 takes the two totals through shuffles on every row.)
template <bool weightsEqual>
void addRowsFindingStretches(RunTotals& totals, const double* v, const double* w, int32_t first, int32_t last);

// Adds rows first ... last one by one. The totals are held in locals: through
// the reference they would go to memory and back on every row.
inline void addRowsOneByOne(RunTotals& totals, const double* v, const double* w, int32_t first, int32_t last) {
    double weight = totals.weight, weighted = totals.weighted;
    for (int32_t i = first; i <= last; ++i) addRow(weight, weighted, w[i], v[i]);
    totals.weight = weight;
    totals.weighted = weighted;
}

// The rows of a run of any length, as addRowsFindingStretches adds them: a
// run too short to hold a stretch of FitPolicy::kFoundStretchLength rows is
// added one by one in a tight loop here, where a whole-column pass made to
// sum each run at once (FitPolicy::wholeColumnSums) calls it for every run;
// a longer one goes to addRowsFindingStretches.
inline void addRowsOfAnyLength(RunTotals& totals, const double* v, const double* w, int32_t first, int32_t last,
                               bool weightsEqual) {
    if (last - first >= FitPolicy::kFoundStretchLength - 1) {
        if (weightsEqual)
            addRowsFindingStretches<true>(totals, v, w, first, last);
        else
            addRowsFindingStretches<false>(totals, v, w, first, last);
    } else {
        addRowsOneByOne(totals, v, w, first, last);
    }
}

// Adds rows first ... last, which all hold `value`, as addRowsFindingStretches does, without
// reading their slots in v. Returns whether all their weights have the bits
// of w[first]; `knownEqual` says that they do.
bool addRowsOfOneValue(RunTotals& totals, double value, const double* w, int32_t first, int32_t last, bool knownEqual);

// Adds rows first ... last, which all hold `value`, to the weighted total
// alone, as addRowsOfOneValue adds them: the caller holds their weight total,
// summed from +0 over the same rows. Returns whether all their weights have
// the bits of w[first]; `knownEqual` says that they do.
bool addProductsOfOneValue(RunTotals& totals, double value, const double* w, int32_t first, int32_t last,
                           bool knownEqual);

// Adds `count` rows that all hold `value` and whose weights all have the
// bits of `weight`, as addRowsOfOneValue adds them, without reading the
// weights; to the weighted total alone unless `withWeight`.
void addRowsOfOneValueAndWeight(RunTotals& totals, double value, double weight, int32_t count, bool withWeight);

// Whether weights first ... last all have the same bits.
bool sameWeights(const double* w, int32_t first, int32_t last);

// Whether every weight of a column w[0 ... m-1] has the same bits (unit
// weights, say), so that no stretch of it needs its weights compared: one
// for the column's fit, which each of its passes asks. It is known once a
// sweep that reads every weight has told it (`found`: the first dense
// sweep, which compares the weights' bits as it sums them); else the column
// is swept once the stretches whose weights were compared add up to its
// length (`compared`): a column of few passes never pays for the sweep,
// one of many pays for it once. It decides no bit: it only spares
// comparisons whose answer it knows.
class ColumnWeights {
public:
    ColumnWeights(const double* w, int32_t m) : w_(w), m_(m) {}
    // Whether the answer is known, and whether it is known that they are equal.
    bool known() const { return known_; }
    bool allEqual() const { return allEqual_; }
    // The weight every row has when allEqual().
    double weight() const { return w_[0]; }
    void found(bool allEqual) {
        known_ = true;
        allEqual_ = allEqual;
    }
    // `rows` more rows of stretches whose weights were compared.
    void compared(int32_t rows) {
        if (known_) return;
        compared_ += rows;
        if (compared_ >= m_) found(sameWeights(w_, 0, static_cast<int32_t>(m_ - 1)));
    }

private:
    const double* w_;
    int64_t m_;
    int64_t compared_ = 0;
    bool known_ = false;
    bool allEqual_ = false;
};

// Writes `value` into rows first ... last of v (none when last < first).
void fillRows(double* v, int32_t first, int32_t last, double value);

// The totals of rows first ... last as the plain row-by-row sums give them
// under the NaN rule, for when either has come out NaN: those sums hold each
// total at the first NaN it meets, which the closed form, the vector lanes
// and the compiler's ordering of the operands of an addition need not.
RunTotals plainTotalsHoldingNaN(const double* v, const double* w, int32_t first, int32_t last);

// `totals` if both are numbers, else plainTotalsHoldingNaN.
inline RunTotals withPlainNaN(const RunTotals& totals, const double* v, const double* w, int32_t first, int32_t last) {
    if (totals.weight == totals.weight && totals.weighted == totals.weighted) return totals;
    return plainTotalsHoldingNaN(v, w, first, last);
}
