// The sums in binades: blocks of 64 rows (512 of one value) in whole ulps where provably exact; decides bits.
#include "../common/exact_arithmetic.h"

#include "binade_sums.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "double_bits.h"
#include "fit_paths.h"
#include "lanes.h"

#if FIT_PATHS_BINADE_SUMS

namespace {

using namespace double_bits;

constexpr int32_t kBlockRows = FitPolicy::kBinadeBlockRows;
// Increments below this many ulps: their rounded values, summed over a
// block in any order, stay exact integers in doubles (64 * 2^45 = 2^51).
constexpr double kMaxUlps = 35184372088832.0;  // 2^45
constexpr int32_t kLongBlockRows = FitPolicy::kLongBinadeBlockRows;
static_assert(kLongBlockRows % kBlockRows == 0, "a long block is a number of blocks");
static_assert(kBlockRows % 8 == 0, "a block is taken eight rows, two vectors of four, a step");
static_assert(kBlockRows * kMaxUlps <= 2251799813685248.0, "a block's sums of whole ulps must stay exact (2^51)");

// A total as signed whole ulps of its binade, where its significand lies
// strictly inside the binade (and the binade lies high enough that 1/ulp is
// a normal double); gives its exponent field too.
inline bool ulpsOf(double total, int64_t& ulps, int& exponent) {
    const uint64_t bits = bitsOf(total);
    exponent = exponentField(bits);
    int64_t significand;
    if (exponent < 52 || !interiorSignificand(bits, significand)) return false;
    ulps = (bits & kSign) ? -significand : significand;
    return true;
}

inline double fromUlps(int64_t ulps, int exponent) {
    const uint64_t magnitude = static_cast<uint64_t>(ulps < 0 ? -ulps : ulps);
    return fromBits((ulps < 0 ? kSign : 0) | (static_cast<uint64_t>(exponent) << 52) |
                    (magnitude - static_cast<uint64_t>(kHidden)));
}

// 1/ulp of the binade of exponent field `exponent` (at least 52).
inline double inverseUlp(int exponent) { return fromBits(static_cast<uint64_t>(2098 - exponent) << 52); }

// Whether every total from `down` ulps below `ulps` to `up` ulps above it
// (both at least 0) keeps the sign of `ulps` and lies strictly inside the
// binade.
inline bool staysInside(int64_t ulps, int64_t down, int64_t up) {
    const int64_t magnitude = ulps < 0 ? -ulps : ulps;
    const int64_t shrinks = ulps < 0 ? up : down, grows = ulps < 0 ? down : up;
    return magnitude - shrinks >= kHidden + 1 && magnitude + grows <= kSignificandEnd - 1;
}

// Four rows to a vector.
using Values = Lanes<4>::Values;
using Masks = Lanes<4>::Masks;

__attribute__((target("avx2"))) ALWAYS_INLINED Values magnitude(Values x) {
    const Masks allButSign = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
    return (Values)((Masks)x & allButSign);
}
__attribute__((target("avx2"))) ALWAYS_INLINED Values load(const double* p) {
    Values x;
    std::memcpy(&x, p, sizeof x);
    return x;
}
// To the nearest whole number, ties to even.
__attribute__((target("avx2"))) ALWAYS_INLINED Values rounded(Values x) { return __builtin_ia32_roundpd256(x, 8); }
__attribute__((target("avx2"))) ALWAYS_INLINED Values larger(Values a, Values b) { return a > b ? a : b; }
__attribute__((target("avx2"))) ALWAYS_INLINED Values smaller(Values a, Values b) { return a < b ? a : b; }
// The sum, largest and smallest of the four lanes, taken by value: at -O2,
// std::max's references leave the vector in memory and its lanes picked by
// address.
__attribute__((target("avx2"))) ALWAYS_INLINED double laneSum(Values x) { return (x[0] + x[1]) + (x[2] + x[3]); }
__attribute__((target("avx2"))) ALWAYS_INLINED double largestLane(Values x) {
    const auto most = [](double a, double b) { return a < b ? b : a; };
    return most(most(x[0], x[1]), most(x[2], x[3]));
}
__attribute__((target("avx2"))) ALWAYS_INLINED double smallestLane(Values x) {
    const auto least = [](double a, double b) { return b < a ? b : a; };
    return least(least(x[0], x[1]), least(x[2], x[3]));
}

// What one block of rows adds to the totals in whole ulps of their binades.
struct BlockMoves {
    // The sums of the increments rounded to whole ulps (exact integers where
    // the block passes the tests of movesOf; any sum a NaN or an infinity
    // met is not finite).
    double weight, weighted;
    // The largest distance of an increment from its rounded value: 0.5 is a
    // tie.
    double off;
    // Signed: the largest magnitude of an increment of each total.
    double weightLargest, weightedLargest;
    // Monotone: the smaller of 0 and the smallest weight.
    double leastWeight;
};

// A block's sums in lanes: what its rows add in whole ulps, their largest
// distance from whole ulps, and either the increments' largest magnitudes
// or (`Monotone`) the smallest weight.
template <bool Monotone>
struct LaneSums {
    Values weight = {}, weighted = {}, off = {}, leastWeight = {}, weightLargest = {}, weightedLargest = {};
};

// The increments of four rows, weights rowWeight and values `value`, in
// ulps of the totals' binades (the scales are 1/ulp: exact, a power of two
// scales them), and rounded to whole ulps, the steps; `off`, their largest
// distance from the steps.
struct FourRows {
    Values weightIn, weightedIn, weightStep, weightedStep, off;
};
__attribute__((target("avx2"))) ALWAYS_INLINED FourRows fourRows(Values rowWeight, Values value, Values weightScale,
                                                                 Values weightedScale) {
    FourRows rows;
    rows.weightIn = rowWeight * weightScale;
    rows.weightedIn = (rowWeight * value) * weightedScale;
    rows.weightStep = rounded(rows.weightIn);
    rows.weightedStep = rounded(rows.weightedIn);
    rows.off = larger(magnitude(rows.weightIn - rows.weightStep), magnitude(rows.weightedIn - rows.weightedStep));
    return rows;
}

// Adds eight rows, weights w[0 ... 7] and values v[0 ... 7], to the lanes;
// with `OneValue`, every row holds the value in the lanes of `oneValue` and
// v is not read. The steps of two sets of four rows are added together
// first, so that each sum is a chain of kBlockRows / 8 additions.
template <bool OneValue, bool Monotone>
__attribute__((target("avx2"))) ALWAYS_INLINED void addEightRows(LaneSums<Monotone>& sums, const double* v,
                                                                 const double* w, Values oneValue, Values weightScale,
                                                                 Values weightedScale) {
    const Values lowWeight = load(w), highWeight = load(w + 4);
    const FourRows low = fourRows(lowWeight, OneValue ? oneValue : load(v), weightScale, weightedScale);
    const FourRows high = fourRows(highWeight, OneValue ? oneValue : load(v + 4), weightScale, weightedScale);
    sums.weight += low.weightStep + high.weightStep;
    sums.weighted += low.weightedStep + high.weightedStep;
    sums.off = larger(sums.off, larger(low.off, high.off));
    if constexpr (Monotone) {
        sums.leastWeight = smaller(sums.leastWeight, smaller(lowWeight, highWeight));
    } else {
        sums.weightLargest = larger(sums.weightLargest, larger(magnitude(low.weightIn), magnitude(high.weightIn)));
        sums.weightedLargest =
            larger(sums.weightedLargest, larger(magnitude(low.weightedIn), magnitude(high.weightedIn)));
    }
}

// The `rows` rows at v and w in whole ulps (a multiple of 8), eight rows a
// step.
template <bool OneValue, bool Monotone>
__attribute__((target("avx2"))) ALWAYS_INLINED BlockMoves blockMoves(const double* v, const double* w, int32_t rows,
                                                                     Values oneValue, Values weightScale,
                                                                     Values weightedScale) {
    LaneSums<Monotone> sums;
    // Unrolled whole, the block's loop leaves its steps on the stack.
#pragma GCC unroll 1
    for (int32_t t = 0; t < rows; t += 8)
        addEightRows<OneValue>(sums, OneValue ? v : v + t, w + t, oneValue, weightScale, weightedScale);
    BlockMoves moves;
    moves.weight = laneSum(sums.weight);
    moves.weighted = laneSum(sums.weighted);
    moves.off = largestLane(sums.off);
    if constexpr (Monotone) {
        moves.leastWeight = smallestLane(sums.leastWeight);
    } else {
        moves.weightLargest = largestLane(sums.weightLargest);
        moves.weightedLargest = largestLane(sums.weightedLargest);
    }
    return moves;
}

// A total's move over a block in whole ulps, and how far below and above
// its start the block's running totals may lie.
struct Move {
    int64_t ulps, down, up;
};

// Increments of both signs: each is below kMaxUlps in magnitude, so their
// whole ulps sum exactly in any order, and each step is at most
// ceil(largest) ulps: every running total lies within kBlockRows times that
// of the start. A sum that a NaN or an infinity met fails the first test.
inline bool signedMove(double moves, double largest, Move& move) {
    if (!(std::fabs(moves) < kMaxUlps * kBlockRows && largest < kMaxUlps)) return false;
    move.ulps = static_cast<int64_t>(moves);
    move.down = move.up = kBlockRows * static_cast<int64_t>(std::ceil(largest));
    return true;
}

// Increments of one sign (or 0): the running totals lie between the start
// and the end. Whole numbers of one sign sum exactly while their partial
// sums stay below 2^53, and a rounded partial sum that has reached 2^53
// never falls back below it: a sum that comes out below 2^51 was exact.
inline bool monotoneMove(double moves, Move& move) {
    if (!(std::fabs(moves) < kMaxUlps * kBlockRows)) return false;
    move.ulps = static_cast<int64_t>(moves);
    move.down = std::max(int64_t{0}, -move.ulps);
    move.up = std::max(int64_t{0}, move.ulps);
    return true;
}

// The moves of the block at v and w (or, with `OneValue`, of the value in
// the lanes of `oneValue` and the weights at w), where adding its rows in
// whole ulps gives the row-by-row sums: no increment is a tie, none is not
// finite, and the sums are exact. Rows of one value whose weights are none
// below 0 (-0 is not) add increments of one sign to either total: their
// moves bound their running totals, with no smallest or largest increment
// to take. `monotone` says to try that first; a block with a weight below 0
// clears it, and it and all later blocks take the increments' bounds.
template <bool OneValue>
__attribute__((target("avx2"))) ALWAYS_INLINED bool movesOf(const double* v, const double* w, int32_t rows,
                                                            Values oneValue, Values weightScale, Values weightedScale,
                                                            bool& monotone, Move& weightMove, Move& weightedMove) {
    if (OneValue && monotone) {
        const BlockMoves moves = blockMoves<OneValue, true>(v, w, rows, oneValue, weightScale, weightedScale);
        if (moves.leastWeight >= 0)
            return moves.off < 0.5 && monotoneMove(moves.weight, weightMove) &&
                   monotoneMove(moves.weighted, weightedMove);
        monotone = false;
        if (rows != kBlockRows) return false;
    }
    const BlockMoves moves = blockMoves<OneValue, false>(v, w, kBlockRows, oneValue, weightScale, weightedScale);
    return moves.off < 0.5 && signedMove(moves.weight, moves.weightLargest, weightMove) &&
           signedMove(moves.weighted, moves.weightedLargest, weightedMove);
}

// Rows first ... last in blocks; with `OneValue`, all hold the value *v.
// While both totals stay inside their binades, block follows block with the
// binades' scales kept, so that a block's sums need not wait for those of
// the block before. A block that does not pass, and one that the totals
// begin outside a binade's interior, is added row by row.
template <bool OneValue>
__attribute__((target("avx2"))) void addInBinades(RunTotals& totals, const double* v, const double* w, int32_t first,
                                                  int32_t last) {
    double weight = totals.weight, weighted = totals.weighted;
    const Values oneValue = Values{} + (OneValue ? v[0] : 0.0);
    bool monotone = OneValue;
    int32_t i = first;
    while (last - i + 1 >= kBlockRows) {
        int64_t weightUlps, weightedUlps;
        int weightExponent, weightedExponent;
        if (ulpsOf(weight, weightUlps, weightExponent) && ulpsOf(weighted, weightedUlps, weightedExponent)) {
            const Values weightScale = Values{} + inverseUlp(weightExponent);
            const Values weightedScale = Values{} + inverseUlp(weightedExponent);
            // The next block's rows, and the row up to which blocks are
            // short after a long block did not pass.
            int32_t rows = kBlockRows, shortUntil = i;
            while (last - i + 1 >= kBlockRows) {
                if (last - i + 1 < rows) rows = kBlockRows;
                Move weightMove, weightedMove;
                if (!movesOf<OneValue>(OneValue ? v : v + i, w + i, rows, oneValue, weightScale, weightedScale,
                                       monotone, weightMove, weightedMove) ||
                    !staysInside(weightUlps, weightMove.down, weightMove.up) ||
                    !staysInside(weightedUlps, weightedMove.down, weightedMove.up)) {
                    if (rows == kBlockRows) break;
                    // The same rows again in blocks of kBlockRows.
                    shortUntil = i + rows;
                    rows = kBlockRows;
                    continue;
                }
                i += rows;
                weightUlps += weightMove.ulps;
                weightedUlps += weightedMove.ulps;
                // A long block next where, at this block's pace, both
                // totals would stay inside for twice its rows.
                const int64_t pace = 2 * kLongBlockRows / rows;
                rows = monotone && i >= shortUntil &&
                               staysInside(weightUlps, pace * weightMove.down, pace * weightMove.up) &&
                               staysInside(weightedUlps, pace * weightedMove.down, pace * weightedMove.up)
                           ? kLongBlockRows
                           : kBlockRows;
            }
            weight = fromUlps(weightUlps, weightExponent);
            weighted = fromUlps(weightedUlps, weightedExponent);
            if (last - i + 1 < kBlockRows) break;
        }
        // A block row by row: across the binade, the tie, the number that is
        // not finite.
        for (const int32_t end = i + kBlockRows; i < end; ++i) addRow(weight, weighted, w[i], v[OneValue ? 0 : i]);
    }
    for (; i <= last; ++i) addRow(weight, weighted, w[i], v[OneValue ? 0 : i]);
    totals.weight = weight;
    totals.weighted = weighted;
}

}  // namespace

void addRowsInBinades(RunTotals& totals, const double* v, const double* w, int32_t first, int32_t last) {
    addInBinades<false>(totals, v, w, first, last);
}

void addRowsOfOneValueInBinades(RunTotals& totals, double value, const double* w, int32_t first, int32_t last) {
    addInBinades<true>(totals, &value, w, first, last);
}

#endif
