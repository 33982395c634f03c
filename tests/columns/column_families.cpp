// The families of columns of values and of weights, each written once.
#include "column_families.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

double Random::unit() { return std::ldexp(static_cast<double>(next() >> 11), -53); }

double Random::normal() {
    const double radius = std::sqrt(-2 * std::log(1 - unit()));
    return radius * std::cos(6.283185307179586 * unit());
}

std::vector<double> ValueFamily::make(Random& random, int32_t m, int knobAs, int32_t holdAs) const {
    std::vector<double> values(static_cast<size_t>(m));
    ValueRow r{0, m, 0.0, knobAs, 0.0};
    for (int32_t i = 0; i < m;) {
        r.i = i;
        r.u = random.unit();
        const double v = row(random, r);
        const int32_t held = holdAs > 0 ? 1 + static_cast<int32_t>(random.below(1 + random.below(holdAs))) : 1;
        for (int32_t k = 0; k < held && i < m; ++k) values[i++] = v;
    }
    return values;
}

std::vector<double> WeightFamily::make(Random& random, int32_t m) const {
    std::vector<double> weights(static_cast<size_t>(m));
    WeightRow r{0, 1.0};
    for (int32_t i = 0; i < m; ++i) {
        r.i = i;
        weights[i] = row(random, r);
    }
    return weights;
}

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMinNormal = std::numeric_limits<double>::min();
constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();

// The row's place down the column, from 0 towards 1.
double along(const ValueRow& r) { return r.i / static_cast<double>(r.m > 0 ? r.m : 1); }

double noise(Random& random, ValueRow&) { return random.normal(); }
double trendPlusNoise(Random& random, ValueRow& r) { return along(r) + random.normal(); }
double sorted(Random&, ValueRow& r) { return r.i; }
double reversed(Random&, ValueRow& r) { return static_cast<double>(r.m) - r.i; }
double staircase(Random&, ValueRow& r) { return r.i == r.m - 1 ? 0.0 : r.i + 1.0; }
// knob: the first row's value.
double rampAfterAnOutlier(Random&, ValueRow& r) { return r.i == 0 ? r.knob : along(r); }

// knob: a grid of knob quarters to round to (0: not rounded).
double randomWalk(Random& random, ValueRow& r) {
    r.level += random.normal();
    const double grid = r.knob * 0.25;
    return grid > 0 ? std::round(r.level / grid) * grid : r.level;
}

// Steps of -0.5 to 0.5 and a drift of knob / 512 a row.
double driftingRandomWalk(Random&, ValueRow& r) { return r.level += r.u - 0.5 + r.knob / 512.0; }

// A rising ramp; one row in 64 + knob is moved far above or below it.
double rampWithOutliers(Random& random, ValueRow& r) {
    const double n = r.m > 0 ? r.m : 1;
    double v = along(r);
    if (random.oneIn(64 + r.knob)) v += (random.unit() - 0.5) * (1 + r.knob % 8) * 8 / n;
    return v;
}

// 1 with a chance that rises along the column on a logistic curve from
// about 2% to 98% (steeper by 1 + knob % 4), else 0.
double calibrationLabel(Random&, ValueRow& r) {
    const double chance = 1 / (1 + std::exp(-8 * (along(r) - 0.5) * (1 + r.knob % 4)));
    return r.u < chance ? 1.0 : 0.0;
}

// Multiples of 1/8 on a trend that rises by 1/8 every 16 + knob rows.
double tiesOnAGrid(Random& random, ValueRow& r) {
    return (static_cast<int>(random.below(17)) - 8 + r.i / (16 + r.knob)) / 8.0;
}

double quarters(Random& random, ValueRow&) { return random.below(9) / 4.0; }

// +0 and -0 among +-1 and +-1/2, which cancel exactly, so that means of +0
// (and of -0, with negative weights) meet zeros of either sign at the ends
// of runs; with an odd knob, a step up now and then gives several levels.
double signedZeros(Random& random, ValueRow& r) {
    static const double pick[] = {0.0, -0.0, 0.0, -0.0, 1.0, -1.0, 0.5, -0.5};
    double v = pick[random.below(8)];
    if (r.knob % 2 && random.oneIn(64)) r.level += 2;
    if (v != 0) v += r.level;
    return v;
}

// +0 and -0 side by side, inside runs and at their ends, among small
// integers on a slow trend.
double signedZerosAmongSmallIntegers(Random& random, ValueRow& r) {
    const uint32_t kind = random.below(5);
    return kind == 0 ? 0.0 : kind == 1 ? -0.0 : static_cast<double>(static_cast<int>(random.below(3)) - 1 + r.i / 50);
}

// Values whose totals cross 2^-1021, below which every sum is exact and the
// closed form counts in units of 2^-1074: around the smallest normal, twice
// it, small multiples of 2^-1030 - knob % 8 (a random exponent of those for
// each value where knob < 0), and subnormals.
double nearTheSmallestNormal(Random& random, ValueRow& r) {
    const double sign = random.oneIn(4) ? -1 : 1;
    double v = 0;
    switch (random.below(4)) {
        case 0:
            v = kMinNormal + (static_cast<int>(random.below(9)) - 4) * kDenormMin;
            break;
        case 1:
            v = 2 * kMinNormal + (static_cast<int>(random.below(9)) - 4) * kDenormMin;
            break;
        case 2: {
            const double significand = 1.0 + random.below(8);
            const int below = r.knob < 0 ? static_cast<int>(random.below(8)) : r.knob % 8;
            v = std::ldexp(significand, -1030 - below);
            break;
        }
        default:
            v = random.below(64) * kDenormMin;
            break;
    }
    return sign * v;
}

double subnormal(Random& random, ValueRow&) { return random.normal() * 1e-310; }
double nearOverflow(Random& random, ValueRow&) { return random.uniform(-1, 1) * 1.7e308; }

double trendOverHugeAndTinyScales(Random& random, ValueRow& r) {
    const double level = along(r) + random.normal();
    return std::ldexp(level, static_cast<int>(random.below(3)) * 300 - 300);
}

// A rising trend; one row in 16 + knob is a NaN (either sign, any payload),
// +Inf or -Inf.
double nanAndInfinities(Random& random, ValueRow& r) {
    double v = r.u - 0.5 + along(r);
    if (random.oneIn(16 + r.knob)) {
        const uint64_t payload = random.next() & ((uint64_t{1} << 51) - 1);
        const uint64_t bits = (random.oneIn(2) ? uint64_t{1} << 63 : 0) | 0x7ff8000000000000 | payload;
        switch (random.below(3)) {
            case 0:
                std::memcpy(&v, &bits, sizeof v);
                break;
            case 1:
                v = kInf;
                break;
            default:
                v = -kInf;
                break;
        }
    }
    return v;
}

// Falling stretches of 40 rows, each starting above the last.
double longDecreasingStretches(Random& random, ValueRow& r) {
    return (r.i / 40) * 0.5 - (r.i % 40) * 0.01 + 0.001 * random.below(2);
}

double unit(Random&, WeightRow&) { return 1.0; }
double equalNonUnit(Random&, WeightRow&) { return 0.3; }
double randomPositive(Random& random, WeightRow&) { return 0.01 + 2 * random.unit(); }
double uniformOnZeroOne(Random& random, WeightRow&) { return random.unit(); }
double uniformFromATenthToTwo(Random& random, WeightRow&) { return random.uniform(0.1, 2); }
double smallIntegers(Random& random, WeightRow&) { return 1.0 + random.below(3); }
double mixedSigns(Random& random, WeightRow&) { return random.uniform(-1, 2); }

// 0.5, 1.5 or 2.5, a new one about every 100 rows.
double equalInStretches(Random& random, WeightRow& r) {
    if (random.oneIn(100)) r.held = 0.5 + random.below(3);
    return r.held;
}

// Equal in stretches of about 100 rows and so small that the weight totals
// stay near 2^-1022.
double tinyInStretches(Random& random, WeightRow& r) {
    if (r.i == 0 || random.oneIn(100))
        r.held = random.oneIn(2) ? kMinNormal + random.below(3) * kDenormMin : (1 + random.below(4)) * kDenormMin;
    return r.held;
}

// Unit weights below a first row of 0.01 to 2.01.
double unitButTheFirst(Random& random, WeightRow& r) { return r.i == 0 ? 0.01 + 2 * random.unit() : 1.0; }

double zeroAndNegativeAmongPositive(Random& random, WeightRow&) {
    const uint32_t pick = random.below(10);
    return pick == 0 ? 0.0 : pick == 1 ? -random.unit() : pick == 2 ? -0.0 : 2 * random.unit();
}

// One row in 50 a NaN, +Inf, -Inf or 0 among unit weights.
double nanAndInfinitiesAmongUnit(Random& random, WeightRow&) {
    static const double special[] = {kNaN, kInf, -kInf, 0.0};
    return random.oneIn(50) ? special[random.below(4)] : 1.0;
}

}  // namespace

const std::vector<ValueFamily>& valueFamilies() {
    static const std::vector<ValueFamily> families = {
        {"noise", noise, 0, 0},
        {"trend plus noise", trendPlusNoise, 0, 0},
        {"ties on an eighth grid", tiesOnAGrid, 48, 0},
        {"reversed", reversed, 0, 0},
        {"sorted", sorted, 0, 0},
        {"staircase", staircase, 0, 0},
        {"ramp after an outlier of 10", rampAfterAnOutlier, 10, 0},
        {"ramp after an outlier of 100", rampAfterAnOutlier, 100, 0},
        {"blocks of equal values", quarters, 0, 200},
        {"subnormal", subnormal, 0, 0},
        {"near overflow", nearOverflow, 0, 0},
        {"NaNs and infinities on a trend", nanAndInfinities, 24, 0},
        {"calibration labels", calibrationLabel, 0, 0},
        {"signed zeros among small integers", signedZerosAmongSmallIntegers, 0, 0},
        {"trend over huge and tiny scales", trendOverHugeAndTinyScales, 0, 0},
        {"signed zeros", signedZeros, 0, 0},
        {"stretches near the smallest normal", nearTheSmallestNormal, -1, 200},
        {"random walk", randomWalk, 0, 0},
        {"random walk on a quarter grid", randomWalk, 1, 0},
        {"drifting random walk", driftingRandomWalk, 16, 0},
        {"ramp with outliers", rampWithOutliers, 7, 0},
        {"long decreasing stretches", longDecreasingStretches, 0, 0},
    };
    return families;
}

const std::vector<WeightFamily>& weightFamilies() {
    static const std::vector<WeightFamily> families = {
        {"unit", unit},
        {"equal non-unit", equalNonUnit},
        {"random positive", randomPositive},
        {"uniform on [0, 1)", uniformOnZeroOne},
        {"uniform on [0.1, 2)", uniformFromATenthToTwo},
        {"equal in stretches", equalInStretches},
        {"small integers", smallIntegers},
        {"zero and negative among positive", zeroAndNegativeAmongPositive},
        {"mixed signs", mixedSigns},
        {"with NaN and infinities", nanAndInfinitiesAmongUnit},
        {"tiny, equal in stretches", tinyInStretches},
        {"unit but the first", unitButTheFirst},
    };
    return families;
}

namespace {

template <typename Family>
const Family& named(const std::vector<Family>& families, std::string_view name, const char* kind) {
    for (const Family& family : families)
        if (name == family.name) return family;
    throw std::out_of_range("no " + std::string(kind) + " family is named \"" + std::string(name) + "\"");
}

}  // namespace

const ValueFamily& valueFamily(std::string_view name) { return named(valueFamilies(), name, "value"); }
const WeightFamily& weightFamily(std::string_view name) { return named(weightFamilies(), name, "weight"); }
