// The closed form of repeated addition, step by step across binades; decides bits.
#include "../common/exact_arithmetic.h"

#include "repeated_addition.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "double_bits.h"
#include "fit_paths.h"

// While the total stays inside one binade of ulp u, every step rounds the
// exact sum to a multiple of u, so it adds the increment rounded to a
// multiple of u. Only a tie can make that amount depend on the total: the
// first step that starts inside the binade may differ, but it lands on an
// even multiple of u, and from there on every step adds the same amount D.
// So after two plain steps, j more steps are the exact integer operation
// M + j*D on the total's significand M. A step is taken in that closed form
// only when its result keeps the significand strictly inside the binade, so
// the exact sum it rounds lies inside the binade too. Binade crossings,
// subnormals, overflow and every non-finite total or increment are stepped
// one at a time, and a step that leaves the total unchanged ends the loop,
// since every later step would repeat it. A sum of two NaNs is taken to be
// the first operand's NaN, as x86 gives it, so a NaN total never changes.
//
// Where a binade of the total holds few steps of the increment (the total's
// exponent at most FitPolicy::kPlainStepBinades above the increment's), the
// steps are taken plainly, FitPolicy::kPlainStepsAtOnce at a time, which
// costs less than settling the increment in each binade and dividing. They
// are taken only for a finite total and a normal increment: every step then
// moves the total by 2^48 ulps of it or more, so a few of them leave those
// binades, and no sum is a NaN.
//
// Where the total and the increment are both below 2^-1021 in magnitude,
// every sum that stays below it is exact (its ulp is the smallest
// subnormal), so steps there are taken in closed form too, across zero.
//
// And where the total and the increment lie on one grid 2^g with every
// running total below 2^(53+g), no step rounds at all: the k steps are one
// exact product and one exact sum, taken before anything else; a whole
// total counted by a whole increment (a weight total of unit weights) is
// told apart first, in a few instructions.

namespace {

using namespace double_bits;

// Whether the magnitude lies below 2^-1021: subnormal, zero or the lowest
// normal binade, all of ulp 2^-1074.
bool isTiny(uint64_t bits) { return exponentField(bits) <= 1; }

// A tiny value as a signed multiple of 2^-1074, and back.
int64_t tinyUnits(uint64_t bits) {
    const int64_t magnitude = static_cast<int64_t>(bits & kFraction) + (exponentField(bits) == 1 ? kHidden : 0);
    return (bits & kSign) ? -magnitude : magnitude;
}

double fromTinyUnits(int64_t units) {
    // Units of either sign that are 0 give +0, as a sum that cancels does.
    const uint64_t magnitude = static_cast<uint64_t>(units < 0 ? -units : units);
    const uint64_t exponent = magnitude >= uint64_t{kHidden} ? 1 : 0;
    const uint64_t bits = (units < 0 ? kSign : 0) | (exponent << 52) | (magnitude & kFraction);
    return fromBits(bits);
}

// Steps whose totals are tiny are exact: the total moves by the increment's
// units each step. Returns the steps taken (at least one when the total
// and the increment are tiny, nonzero and k >= 1; else none).
int64_t tinySteps(double& total, double increment, int64_t k) {
    const uint64_t totalBits = bitsOf(total);
    const uint64_t incrementBits = bitsOf(increment);
    if (!isTiny(totalBits) || !isTiny(incrementBits)) return 0;
    const int64_t units = tinyUnits(totalBits);
    const int64_t step = tinyUnits(incrementBits);
    if (step == 0) return 0;
    // Largest j with |units + j*step| <= 2^53 - 1, the sums staying exact.
    const int64_t limit = kSignificandEnd - 1;
    const int64_t room = step > 0 ? limit - units : units + limit;
    const int64_t magnitude = step > 0 ? step : -step;
    int64_t j = room / magnitude;
    if (j > k) j = k;
    if (j <= 0) return 0;
    total = fromTinyUnits(units + j * step);
    return j;
}

// Whether k * step <= room, for step >= 0 and 0 <= room < 2^53, without a
// division and without a product that could overflow: in doubles the
// product is exact whenever it is at most room (a whole number below 2^53),
// and rounding keeps a larger product above room (k beyond 2^53 rounds to
// 2^53 or more).
bool fitsIn(int64_t k, int64_t step, int64_t room) {
    return static_cast<double>(k) * static_cast<double>(step) <= static_cast<double>(room);
}

// From `total` inside a binade: two plain steps settle the increment D,
// then as many closed-form steps as keep the significand inside the binade,
// then the plain step out of it. The plain steps are kept whatever comes of
// them, so that no sum is taken twice. Returns the steps taken, or 0 when
// `total` does not lie inside a binade (then nothing is changed).
int64_t binadeSteps(double& total, double increment, int64_t k) {
    const uint64_t bits = bitsOf(total);
    int64_t start;
    if (!interiorSignificand(bits, start)) return 0;
    const uint64_t binade = bits & ~kFraction;  // sign and exponent
    int64_t settled, next;
    const double first = total + increment;
    total = first;
    const uint64_t firstBits = bitsOf(first);
    if (k == 1 || (firstBits & ~kFraction) != binade || !interiorSignificand(firstBits, settled)) return 1;
    const double second = first + increment;
    total = second;
    const uint64_t secondBits = bitsOf(second);
    if (k == 2 || (secondBits & ~kFraction) != binade || !interiorSignificand(secondBits, next)) return 2;
    const int64_t step = next - settled;  // in units of the binade's ulp, on the magnitude
    // When the second step changed nothing, no later step does.
    if (step == 0) return k;
    int64_t j;
    if (step > 0)
        j = (kSignificandEnd - 1 - next) / step;
    else
        j = (next - (kHidden + 1)) / -step;
    if (j > k - 2) j = k - 2;
    const int64_t significand = next + j * step;
    total = fromBits(binade | static_cast<uint64_t>(significand - kHidden));
    if (2 + j == k) return k;
    total = total + increment;  // out of the binade's interior
    return 3 + j;
}

// A finite double as significand * 2^exponent, the significand a whole
// number below 2^53 (its implicit bit included).
struct Dyadic {
    uint64_t significand;
    int exponent;
};

Dyadic dyadicOf(uint64_t bits) {
    const int field = exponentField(bits);
    return {(bits & kFraction) | (field == 0 ? 0 : uint64_t{kHidden}), (field == 0 ? 1 : field) - 1075};
}

// The number of zero bits below the lowest set bit of a nonzero integer.
int trailingZeros(uint64_t x) {
#if defined(__GNUC__)
    return __builtin_ctzll(x);
#else
    int zeros = 0;
    for (; (x & 1) == 0; x >>= 1) ++zeros;
    return zeros;
#endif
}

// The magnitude of a finite double as a whole number of steps of 2^grid,
// if it is one below 2^53 (`grid` at most the exponent of its lowest set
// bit, so that the number is whole).
bool stepsOfGrid(const Dyadic& x, int grid, uint64_t& steps) {
    const int shift = x.exponent - grid;
    if (x.significand == 0) {
        steps = 0;
        return true;
    }
    if (shift <= 0) {
        steps = x.significand >> -shift;  // the bits shifted out are zeros
        return true;
    }
    if (shift > 52 || (x.significand >> (53 - shift)) != 0) return false;
    steps = x.significand << shift;
    return true;
}

// Where the total and the increment lie on one grid of 2^g and every
// running total stays below 2^53 steps of it, no step rounds: the k steps
// are one exact product and one exact sum (counting by unit weights, or
// adding values on a grid of quarters). Returns whether it took them.
bool exactSteps(double& total, double increment, int64_t k) {
    const uint64_t totalBits = bitsOf(total), incrementBits = bitsOf(increment);
    if (exponentField(totalBits) == 0x7ff || exponentField(incrementBits) == 0x7ff) return false;
    if ((incrementBits & ~kSign) == 0) return false;  // adding a zero: left to the plain steps
    const Dyadic t = dyadicOf(totalBits), d = dyadicOf(incrementBits);
    // Each step is at least the increment's odd part: an increment of many
    // significant bits (most weighted totals) leaves here.
    const int zeros = trailingZeros(d.significand);
    if (!fitsIn(k, static_cast<int64_t>(d.significand >> zeros), kSignificandEnd - 1)) return false;
    int grid = d.exponent + zeros;
    if (t.significand != 0) grid = std::min(grid, t.exponent + trailingZeros(t.significand));
    // Totals below 2^(53+g) are finite only for such grids.
    if (grid > 970) return false;
    uint64_t start, step;
    if (!stepsOfGrid(t, grid, start) || !stepsOfGrid(d, grid, step)) return false;
    // Every running total lies between the first and the last in magnitude:
    // step * k + start < 2^53.
    if (!fitsIn(k, static_cast<int64_t>(step), kSignificandEnd - 1 - static_cast<int64_t>(start))) return false;
    total = total + static_cast<double>(k) * increment;
    return true;
}

// exactSteps where the total and the increment are whole numbers, the
// increment not zero, and every running total at most 2^53 in magnitude,
// told apart in a few instructions without decoding either (a weight total
// of unit weights is one). Returns whether it took the steps.
bool wholeSteps(double& total, double increment, int64_t k) {
    // Both magnitudes are checked before either is converted (a NaN fails
    // here); an increment and a count up to 2^31 keep their product below 2^62.
    constexpr double kTotalLimit = 0x1p53, kStepLimit = 0x1p31;
    if (!(std::fabs(total) <= kTotalLimit && std::fabs(increment) <= kStepLimit && k <= int64_t{1} << 31)) return false;
    const int64_t whole = static_cast<int64_t>(total), step = static_cast<int64_t>(increment);
    if (static_cast<double>(whole) != total || static_cast<double>(step) != increment || step == 0) return false;
    const int64_t reach = (whole < 0 ? -whole : whole) + k * (step < 0 ? -step : step);
    if (reach > kSignificandEnd) return false;
    total = total + static_cast<double>(k) * increment;
    return true;
}

}  // namespace

double addRepeatedly(double total, double increment, int64_t k) {
    if (k <= 0 || wholeSteps(total, increment, k) || exactSteps(total, increment, k)) return total;
    // The highest exponent field of a total whose binade holds few steps of
    // the increment, or -1 where no total steps plainly: a zero, subnormal
    // or non-finite increment.
    const int incrementField = exponentField(bitsOf(increment));
    const int plainStepsField = incrementField == 0 || incrementField == 0x7ff
                                    ? -1
                                    : std::min(incrementField + FitPolicy::kPlainStepBinades, 0x7fe);
    while (k > 0) {
        // A NaN total is the first operand of every later sum and stays.
        if (std::isnan(total)) return total;
        if (k >= FitPolicy::kPlainStepsAtOnce && exponentField(bitsOf(total)) <= plainStepsField) {
            for (int step = 0; step < FitPolicy::kPlainStepsAtOnce; ++step) total = total + increment;
            k -= FitPolicy::kPlainStepsAtOnce;
            continue;
        }
        int64_t taken = tinySteps(total, increment, k);
        if (taken == 0) taken = binadeSteps(total, increment, k);
        if (taken > 0) {
            k -= taken;
            continue;
        }
        const double next = total + increment;
        if (bitsOf(next) == bitsOf(total)) return total;
        total = next;
        --k;
    }
    return total;
}
