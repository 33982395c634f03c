#include "repeated_addition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "support.h"

namespace {

// The k additions one after another: what the closed form must reproduce.
// A sum of two NaNs is the first operand's NaN, as x86 gives it; the loop
// says so itself rather than leave the order of the operands to the
// compiler.
double addInTurn(double total, double increment, int64_t k) {
    for (int64_t step = 0; step < k && !std::isnan(total); ++step) total = total + increment;
    return total;
}

// Checks the closed form against the loop and names the case on failure.
void expectSameAsLoop(double total, double increment, int64_t k) {
    const double expected = addInTurn(total, increment, k);
    const double actual = addRepeatedly(total, increment, k);
    if (bitsOf(actual) != bitsOf(expected)) {
        std::ostringstream message;
        message.precision(17);
        message << "total " << total << " increment " << increment << " k " << k << ": expected " << expected
                << ", got " << actual;
        ADD_FAILURE() << message.str();
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMinNormal = std::numeric_limits<double>::min();
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();

// A total of any kind: of any binade, on a grid, subnormal, huge or not
// finite. (Each draw is a statement of its own, so that the totals do not
// depend on the order in which a compiler evaluates operands.)
double randomTotal(std::mt19937_64& random) {
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> exponent(-1074, 1023);
    switch (kind(random)) {
        case 0:
            return 0.0;
        case 1: {
            const double fraction = unit(random);
            return std::ldexp(fraction, exponent(random));
        }
        case 2:
            return std::ldexp(std::floor(unit(random) * 64), -3);  // multiples of 1/8
        case 3:
            return unit(random) * kMinNormal * 4;  // subnormal and tiny
        case 4: {
            const double sign = unit(random);
            return std::copysign(kMax, sign) * (1 - std::fabs(unit(random)) / 1e3);
        }
        case 5:
            return std::floor(unit(random) * 1e6);  // integers
        case 6:
            return unit(random) < 0 ? -kInf : kInf;
        case 7:
            return kNaN;
        default:
            return unit(random) * 100;
    }
}

// An increment related to the total: a fraction of it of either sign, a tie
// at half an ulp of it or of a neighbouring binade, or of any kind at all.
double randomIncrement(std::mt19937_64& random, double total) {
    std::uniform_int_distribution<int> kind(0, 7);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> shift(0, 60);
    const double scale = total != 0 && std::isfinite(total) ? total : 1.0;
    int binade;
    std::frexp(scale, &binade);
    switch (kind(random)) {
        case 0:
        case 1: {
            const double fraction = scale * unit(random);
            return std::ldexp(fraction, -shift(random));
        }
        case 2: {
            // (n + 1/2) ulps of the total's binade or of the one above or below.
            std::uniform_int_distribution<int> ulps(0, 6), near(-1, 1);
            const double ulp = std::ldexp(1.0, std::max(binade - 53 + near(random), -1074));
            const double tie = (ulps(random) + 0.5) * ulp;
            return unit(random) < 0 ? -tie : tie;
        }
        case 3:
            return unit(random) * kMinSubnormal * 1000;
        case 4: {
            const double fraction = unit(random);
            return std::ldexp(fraction, shift(random) - 10);
        }
        case 5: {
            const double sign = unit(random);
            return std::copysign(kMax, sign) * std::fabs(unit(random)) / 4;
        }
        case 6:
            return std::floor(unit(random) * 8);  // small integers, zero of both signs
        default:
            return randomTotal(random);
    }
}

TEST(AddRepeatedly, MatchesTheLoopOnRandomTotalsIncrementsAndCounts) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int64_t> shortCount(0, 6), longCount(0, 3000);
    for (int trial = 0; trial < 40000; ++trial) {
        const double total = randomTotal(random);
        const double increment = randomIncrement(random, total);
        const int64_t k = trial % 4 == 0 ? shortCount(random) : longCount(random);
        expectSameAsLoop(total, increment, k);
        if (HasFailure()) return;
    }
}

TEST(AddRepeatedly, MatchesTheLoopAtTiesCrossingsAndTheEnds) {
    const double ulpOfOne = std::ldexp(1.0, -52);
    const struct {
        double total, increment;
    } cases[] = {
        {0.0, 1.0},  // integer counting across every binade
        {0.0, 0.1},  // rounding changes with every binade
        {0.0, -0.1},
        {1.0, 0.5 * ulpOfOne},             // a tie that rounds to even: nothing changes
        {1.0 + ulpOfOne, 0.5 * ulpOfOne},  // odd start: one step up, then fixed
        {1.0 + ulpOfOne, 1.5 * ulpOfOne},  // odd start, ties alternate with the parity
        {2.0 - ulpOfOne, 0.5 * ulpOfOne},  // tie straight into the next binade
        {1.0, 0.25 * ulpOfOne},            // below half an ulp: never moves
        {1.0, 0.75 * ulpOfOne},
        {1.0 + 8 * ulpOfOne, -0.7 * ulpOfOne},  // small steps down onto a power of two
        {1.0 + 9 * ulpOfOne, -1.3 * ulpOfOne},
        {1.0 + 12 * ulpOfOne, -2.6 * ulpOfOne},
        {1.0 + 6 * ulpOfOne, -1.5 * ulpOfOne},
        {1e6, -0.3},  // down across binades and through zero
        {-1e6, 0.3},
        {5.0, -2.5},                   // lands on zero exactly: +0, then negative
        {1e-310, -3e-312},             // subnormals across zero
        {kMinNormal, -kMinSubnormal},  // from the lowest normal into subnormals
        {-kMinNormal * 3, kMinSubnormal * 7},
        {kMinSubnormal, kMinSubnormal},
        {2 * kMinNormal - 4 * kMinSubnormal, kMinSubnormal},  // out of the exact tiny range
        {2 * kMinNormal - 9 * kMinSubnormal, 3 * kMinSubnormal},
        {kMax * 0.9, kMax / 1e4},             // overflow to +Inf
        {-kMax * 0.9, -kMax / 1e4},           // overflow to -Inf
        {kMax, kMax * std::ldexp(1.0, -54)},  // exactly half an ulp at the top: a tie
        {kInf, 1.0},
        {kInf, -kInf},  // NaN from infinities of both signs
        {1.0, kInf},
        {1.0, kNaN},
        {kNaN, 1.0},
        {std::nan("5"), -std::nan("9")},  // two NaNs: the total's stays
        {0.0, -0.0},
        {-0.0, -0.0},
        {-0.0, 0.0},
        {-0.0, 1e-300},
        {3.0, 0.0},
    };
    for (const auto& c : cases) {
        for (int64_t k : {0, 1, 2, 3, 4, 5, 7, 100, 4097, 100000}) {
            expectSameAsLoop(c.total, c.increment, k);
            expectSameAsLoop(c.total, -c.increment, k);
            expectSameAsLoop(-c.total, c.increment, k);
        }
    }
}

// Totals on either side of the edges where the closed form changes its
// counting: 2^-1022 (the smallest normal), 2^-1021 (below it every sum is
// exact in units of 2^-1074) and 2^-1020, and in the subnormal range; steps
// of a few units of 2^-1074 or of a normal size cross each edge in a few
// steps, in both directions, from an odd or even significand.
TEST(AddRepeatedly, MatchesTheLoopAtTheSmallestNormalAndBelow) {
    std::vector<double> totals = {0.0, kMinSubnormal, 2 * kMinSubnormal, 3 * kMinSubnormal};
    for (double edge : {kMinNormal, 2 * kMinNormal, 4 * kMinNormal})
        for (int units = -5; units <= 5; ++units) totals.push_back(edge + units * kMinSubnormal);
    const double increments[] = {kMinSubnormal,
                                 2 * kMinSubnormal,
                                 3 * kMinSubnormal,
                                 7 * kMinSubnormal,
                                 kMinNormal - kMinSubnormal,
                                 kMinNormal,
                                 kMinNormal + kMinSubnormal,
                                 2 * kMinNormal - kMinSubnormal,
                                 2 * kMinNormal,
                                 2 * kMinNormal + kMinSubnormal,
                                 3 * kMinNormal,
                                 std::ldexp(1.0, -1000)};
    for (double total : totals) {
        for (double increment : increments) {
            for (int64_t k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 17, 64, 1000}) {
                for (double sign : {1.0, -1.0}) {
                    expectSameAsLoop(sign * total, increment, k);
                    expectSameAsLoop(sign * total, -increment, k);
                }
                if (HasFailure()) return;
            }
        }
    }
}

// Whole totals counted by whole increments, which are exact while every
// running total stays within 2^53: up to that edge, across it (where 2^53 + 1
// rounds to 2^53 and the count stops, or odd counts round in pairs), through
// zero, and at the largest increments taken without decoding.
TEST(AddRepeatedly, MatchesTheLoopCountingWholeNumbersUpTo2To53) {
    const double edge = std::ldexp(1.0, 53);
    const double totals[] = {0.0,
                             -0.0,
                             1.0,
                             5.0,
                             edge,
                             edge - 1,
                             edge - 2,
                             edge - 3,
                             edge - 7,
                             edge - 8,
                             edge - 4099,
                             edge + 2,
                             std::ldexp(1.0, 63),
                             -std::ldexp(1.0, 63),
                             1e300};
    const double increments[] = {1.0,
                                 2.0,
                                 3.0,
                                 7.0,
                                 std::ldexp(1.0, 31) - 1,
                                 std::ldexp(1.0, 31),
                                 std::ldexp(1.0, 31) + 1,
                                 std::ldexp(1.0, 31) + 2,
                                 0.5,
                                 1.5,
                                 1.0 + std::ldexp(1.0, -52)};
    for (double total : totals)
        for (double increment : increments)
            for (int64_t k : {1, 2, 3, 4, 5, 7, 8, 9, 4096, 4097, 4100})
                for (double sign : {1.0, -1.0}) {
                    expectSameAsLoop(sign * total, increment, k);
                    expectSameAsLoop(sign * total, -increment, k);
                }
}

// Totals and increments on one grid of 2^g, where the steps are exact while
// every running total stays below 2^(53+g): counts that end just inside that
// limit and just beyond it, where ties start to round, and increments of many
// significant bits, which can make at most one exact step.
TEST(AddRepeatedly, MatchesTheLoopAtTheEndOfExactSteps) {
    const struct {
        double limit, increment;  // the grid's limit 2^(53+g), an increment on the grid
    } grids[] = {
        {std::ldexp(1.0, 52), 0.5},
        {std::ldexp(1.0, 52), 1.5},
        {std::ldexp(1.0, 43), 0.75 * std::ldexp(1.0, -8)},
        {std::ldexp(1.0, -1000), std::ldexp(3.0, -1055)},
        {std::ldexp(1.0, 1023), std::ldexp(5.0, 1000)},  // near the largest doubles: no total overflows
    };
    for (const auto& g : grids) {
        const double unit = g.limit * std::ldexp(1.0, -53);
        for (int units = 1; units <= 12; ++units) {
            const double total = g.limit - units * unit;
            for (int64_t k = 1; k <= 12; ++k) {
                for (double sign : {1.0, -1.0}) {
                    expectSameAsLoop(sign * total, sign * g.increment, k);
                    expectSameAsLoop(sign * total, -sign * g.increment, k);
                }
            }
        }
        // From zero, the count that ends at the limit's last step and the next ones.
        const int64_t last = static_cast<int64_t>((g.limit - unit) / g.increment);
        if (last < 5000000)
            for (int64_t k : {last - 1, last, last + 1, last + 2, last + 3}) expectSameAsLoop(0.0, g.increment, k);
    }
    // A count so large that its product with the step, rounded to fewer
    // bits than a double has, would seem to fit: from 96 units of the grid
    // below the limit, in steps of 3 units, 2^25 - 1 steps fit and 2^25 + 2
    // go 5 units beyond.
    for (int64_t k = (int64_t{1} << 25) - 1; k <= (int64_t{1} << 25) + 2; ++k)
        expectSameAsLoop(std::ldexp(1.0, 33) - 96, std::ldexp(3.0, -20), k);
    // Increments whose odd part is 2^52 + 1 or near it: one step is exact, two are not.
    for (double increment : {1.0 + std::ldexp(1.0, -52), 3.0 - std::ldexp(1.0, -51), std::ldexp(1.0, -30) * 1.1})
        for (double total : {0.0, 1.0, 0.5, std::ldexp(1.0, 60)})
            for (int64_t k : {1, 2, 3, 64}) expectSameAsLoop(total, increment, k);
}

// Totals within a few binades of the increment, whose binades hold few
// steps and are stepped plainly in groups: counts below, at and above a
// group, totals on either side of the last binade stepped so, at its last
// ulp and at the first of the next, both signs (the total passing through
// zero), and at the top of the range, where the steps overflow.
TEST(AddRepeatedly, MatchesTheLoopFromTotalsNearTheIncrement) {
    const double ulpOfOne = std::ldexp(1.0, -52);
    const double increments[] = {1.0, 1.0 + ulpOfOne,   2.0 - ulpOfOne,        0.1,
                                 1.5, 3.0 * kMinNormal, std::ldexp(1.0, 1019), std::ldexp(1.7, 1022)};
    for (double increment : increments) {
        int binade;
        std::frexp(increment, &binade);
        std::vector<double> totals = {0.0, -0.0, increment, -increment};
        for (int above = -3; above <= 7; ++above) {
            const double power = std::ldexp(1.0, binade + above);  // 2^(binade + above), the start of a binade
            if (!std::isfinite(power)) continue;
            const double ulp = power * std::ldexp(1.0, -52);
            for (double total : {power, power - ulp / 2, power - ulp, power + ulp, 1.5 * power})
                totals.push_back(total);
        }
        for (double total : totals)
            for (int64_t k : {1, 2, 3, 7, 8, 9, 15, 16, 17, 24, 31, 33, 40, 64, 65, 200, 1000})
                for (double sign : {1.0, -1.0}) {
                    expectSameAsLoop(sign * total, increment, k);
                    expectSameAsLoop(sign * total, -increment, k);
                }
        if (HasFailure()) return;
    }
}

// The steps until the total stops changing, for counts far beyond any loop:
// a step that changes nothing is repeated by every later one.
double addUntilFixed(double total, double increment, int64_t k) {
    for (int64_t step = 0; step < k && !std::isnan(total); ++step) {
        const double next = total + increment;
        if (bitsOf(next) == bitsOf(total)) break;
        total = next;
    }
    return total;
}

// Counts up to the largest: each case reaches a total that no step changes
// within a few thousand steps (a tie at 2^53, an increment below half an
// ulp, an infinite or NaN total, a zero increment), and must get there
// without taking its steps one or a group at a time.
TEST(AddRepeatedly, ReachesTheFixedTotalOfHugeCounts) {
    const double edge = std::ldexp(1.0, 53);
    const struct {
        double total, increment;
    } cases[] = {
        {edge - 1000, 1.0},
        {-edge + 5, -1.0},
        {1.0, std::ldexp(1.0, -54)},
        {1e300, 1.0},
        {kInf, kMax},
        {-kInf, kMax},
        {kInf, 1.0},
        {kMax * 0.75, kMax / 8},
        {kNaN, 1.0},
        {kMinNormal, 0.0},
        {kMinSubnormal, -0.0},
        {3 * kMinNormal, 0.0},
        {kMinNormal, 0.5 * kMinSubnormal},
    };
    for (const auto& c : cases)
        for (int64_t k : {int64_t{1} << 40, int64_t{1} << 62, std::numeric_limits<int64_t>::max()}) {
            const double expected = addUntilFixed(c.total, c.increment, k);
            const double actual = addRepeatedly(c.total, c.increment, k);
            EXPECT_EQ(bitsOf(actual), bitsOf(expected))
                << "total " << c.total << " increment " << c.increment << " k " << k;
        }
}

// Many steps across a long span of binades, as a long block of unit weights
// or of a tiny constant gives them.
TEST(AddRepeatedly, MatchesTheLoopOverMillionsOfSteps) {
    for (double increment : {1.0, 0.1, 1.0 / 3, -7.25, 1e-300, 3e-320}) expectSameAsLoop(0.0, increment, 1000000);
    expectSameAsLoop(1e15, 0.7, 1000000);
    // Exact steps whose product alone would overflow, though no total does.
    expectSameAsLoop(-std::ldexp(1.0, 1023), std::ldexp(1.0, 1010), 16384);
}

}  // namespace
