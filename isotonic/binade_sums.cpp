// The sums in binades: 64 rows at a time in whole ulps where provably exact; decides bits.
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
static_assert(kBlockRows % 4 == 0, "a block is taken four rows to a vector");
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

double fromUlps(int64_t ulps, int exponent) {
    const uint64_t magnitude = static_cast<uint64_t>(ulps < 0 ? -ulps : ulps);
    return fromBits((ulps < 0 ? kSign : 0) | (static_cast<uint64_t>(exponent) << 52) |
                    (magnitude - static_cast<uint64_t>(kHidden)));
}

// 1/ulp of the binade of exponent field `exponent` (at least 52).
double inverseUlp(int exponent) { return fromBits(static_cast<uint64_t>(2098 - exponent) << 52); }

// Whether every total within `reach` ulps of `ulps` keeps its sign and lies
// strictly inside the binade.
bool staysInside(int64_t ulps, int64_t reach) {
    const int64_t magnitude = ulps < 0 ? -ulps : ulps;
    return magnitude - reach >= kHidden + 1 && magnitude + reach <= kSignificandEnd - 1;
}

// Four rows to a vector.
using Values = Lanes<4>::Values;
using Masks = Lanes<4>::Masks;

__attribute__((target("avx2"))) inline Values magnitude(Values x) {
    const Masks allButSign = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
    return (Values)((Masks)x & allButSign);
}
// To the nearest whole number, ties to even.
__attribute__((target("avx2"))) inline Values rounded(Values x) { return __builtin_ia32_roundpd256(x, 8); }
__attribute__((target("avx2"))) inline Values larger(Values a, Values b) { return a > b ? a : b; }
// The largest of the four lanes, as std::max pairs them, taken by value: at
// -O2, std::max's references leave the vector in memory and its lanes
// picked by address.
__attribute__((target("avx2"))) inline double largestLane(Values x) {
    const auto most = [](double a, double b) { return a < b ? b : a; };
    return most(most(x[0], x[1]), most(x[2], x[3]));
}

// Adds kBlockRows rows in whole ulps, four rows to a vector; returns false,
// changing nothing, where that would not give the sums row by row. With
// `OneValue`, every row holds the value *v.
template <bool OneValue>
__attribute__((target("avx2"))) bool addBlock(double& weight, double& weighted, const double* v, const double* w) {
    int64_t weightUlps, weightedUlps;
    int weightExponent, weightedExponent;
    if (!ulpsOf(weight, weightUlps, weightExponent) || !ulpsOf(weighted, weightedUlps, weightedExponent)) return false;
    const double weightScale = inverseUlp(weightExponent), weightedScale = inverseUlp(weightedExponent);
    Values weightSum = {}, weightedSum = {}, weightLargest = {}, weightedLargest = {}, offLargest = {};
    for (int32_t t = 0; t < kBlockRows; t += 4) {
        Values rowWeight, value;
        std::memcpy(&rowWeight, w + t, sizeof rowWeight);
        if (OneValue)
            value = Values{v[0], v[0], v[0], v[0]};
        else
            std::memcpy(&value, v + t, sizeof value);
        const Values product = rowWeight * value;
        // The increments in ulps of the totals' binades (exact: a power of
        // two scales them), and rounded to whole ulps.
        const Values weightIn = rowWeight * weightScale, weightedIn = product * weightedScale;
        const Values weightStep = rounded(weightIn);
        const Values weightedStep = rounded(weightedIn);
        // Half an ulp off is a tie; a NaN or an infinity turns the sums NaN
        // or the largest increment infinite.
        offLargest = larger(offLargest, larger(magnitude(weightIn - weightStep), magnitude(weightedIn - weightedStep)));
        weightLargest = larger(weightLargest, magnitude(weightIn));
        weightedLargest = larger(weightedLargest, magnitude(weightedIn));
        weightSum += weightStep;
        weightedSum += weightedStep;
    }
    const double weightMoves = (weightSum[0] + weightSum[1]) + (weightSum[2] + weightSum[3]);
    const double weightedMoves = (weightedSum[0] + weightedSum[1]) + (weightedSum[2] + weightedSum[3]);
    const double weightMost = largestLane(weightLargest);
    const double weightedMost = largestLane(weightedLargest);
    const double offMost = largestLane(offLargest);
    if (!(std::fabs(weightMoves) < kMaxUlps * kBlockRows && std::fabs(weightedMoves) < kMaxUlps * kBlockRows &&
          weightMost < kMaxUlps && weightedMost < kMaxUlps && offMost < 0.5))
        return false;
    // Every running total lies within the block's rows times its largest
    // step of where it began.
    const int64_t weightReach = kBlockRows * (static_cast<int64_t>(weightMost) + 1);
    const int64_t weightedReach = kBlockRows * (static_cast<int64_t>(weightedMost) + 1);
    if (!staysInside(weightUlps, weightReach) || !staysInside(weightedUlps, weightedReach)) return false;
    weight = fromUlps(weightUlps + static_cast<int64_t>(weightMoves), weightExponent);
    weighted = fromUlps(weightedUlps + static_cast<int64_t>(weightedMoves), weightedExponent);
    return true;
}

// Rows first ... last in blocks; with `OneValue`, all hold the value *v.
template <bool OneValue>
void addInBinades(RunTotals& totals, const double* v, const double* w, int32_t first, int32_t last) {
    double weight = totals.weight, weighted = totals.weighted;
    for (int32_t i = first; i <= last;) {
        if (last - i + 1 >= kBlockRows && addBlock<OneValue>(weight, weighted, OneValue ? v : v + i, w + i)) {
            i += kBlockRows;
            continue;
        }
        // A block row by row, across the binade or the tie.
        const int32_t end = std::min(last, i + kBlockRows - 1);
        for (; i <= end; ++i) addRow(weight, weighted, w[i], v[OneValue ? 0 : i]);
    }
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
