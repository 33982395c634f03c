// Rows added in blocks of whole ulps against the plain row-by-row sums, bit
// for bit: totals that start inside a binade, at its ends and across zero,
// or reach its ends at the end of a block; increments that are ties, tiny,
// huge or not numbers; weights below 0 among rows of one value.
#include "binade_sums.h"

#include "fit_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "column_families.h"
#include "reference_cores.h"
#include "support.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares with the row-by-row sums of the straightforward form; NaN totals
// only as NaN (the fit sums them again). The rows are added as they stand,
// and again as if all held the first row's value, read from no slot.
void expectSameAsEachRow(const RunTotals& start, const std::vector<double>& v, const std::vector<double>& w) {
    const int32_t last = static_cast<int32_t>(v.size()) - 1;
    const std::vector<double> equal(v.size(), v[0]);
    const reference::Totals plain = reference::addRows({start.weight, start.weighted}, v.data(), w.data(), 0, last);
    const reference::Totals plainEqual =
        reference::addRows({start.weight, start.weighted}, equal.data(), w.data(), 0, last);
    RunTotals blocks = start, blocksEqual = start;
#if FIT_PATHS_BINADE_SUMS
    addRowsInBinades(blocks, v.data(), w.data(), 0, last);
    addRowsOfOneValueInBinades(blocksEqual, v[0], w.data(), 0, last);
#else
    FAIL() << "this build has no sums in binades to compare";
#endif
    for (const auto& [expected, actual] : {std::pair{plain.weight, blocks.weight},
                                           {plain.weighted, blocks.weighted},
                                           {plainEqual.weight, blocksEqual.weight},
                                           {plainEqual.weighted, blocksEqual.weighted}}) {
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(actual));
        else
            EXPECT_EQ(bitsOf(actual), bitsOf(expected)) << "expected " << expected << ", got " << actual;
    }
}

// Whether the tests run the sums in binades: where the processor reports
// AVX2 they must be able to (a failure, not a skip), and where it does not
// they must not run (they would die of an illegal instruction).
bool binadesForced() {
    const bool mustRun = kBinadeSumsBuilt && processorReportsAvx2();
    const bool runs = runsHere({2, true, 4});
    EXPECT_EQ(runs, mustRun) << "the dispatch of the sums in binades disagrees with the processor";
    if (!runs) std::printf("The sums in binades do not run here.\n");
    return runs && mustRun;
}

TEST(BinadeSums, MatchTheRowByRowSums) {
    if (!binadesForced()) return;
    Random random(31);
    const double big = std::ldexp(1.0, 53);
    // The ulps of the binades just below and just above 2^11.
    const double ulp42 = std::ldexp(1.0, -42), ulp41 = std::ldexp(1.0, -41);
    const struct {
        const char* name;
        RunTotals start;
        std::function<double(int32_t)> value, weight;
    } cases[] = {
        {"random walk values, weights on (0, 1)",
         {0.0, 0.0},
         [&, level = 0.0](int32_t) mutable { return level += random.uniform(-1, 1); },
         [&](int32_t) { return random.uniform(0, 1); }},
        {"values of both signs around zero",
         {3.0, -0.5},
         [&](int32_t) { return random.uniform(-1, 1); },
         [&](int32_t) { return random.uniform(0, 2); }},
        {"negative values, negative totals",
         {-7.0, -1e6},
         [&](int32_t) { return -random.uniform(1, 3); },
         [&](int32_t) { return random.uniform(0.5, 1); }},
        {"zero, negative and signed-zero weights",
         {1.0, 2.0},
         [&](int32_t) { return random.uniform(-2, 2); },
         [&](int32_t i) {
             return i % 5 == 0 ? 0.0 : i % 7 == 0 ? -0.0 : i % 3 == 0 ? -0.25 : 1.0;
         }},
        // Totals whose ulp is 2 and increments of 1: every step is a tie.
        {"ties of half an ulp", {big + 2, big + 6}, [](int32_t) { return 1.0; }, [](int32_t) { return 1.0; }},
        {"ties now and then on a grid",
         {big + 2, big},
         [&](int32_t) { return std::floor(random.uniform(0, 8)) * 0.25; },
         [&](int32_t) { return std::floor(random.uniform(1, 5)); }},
        {"totals just below a power of two",
         {1024 - 1e-9, 2048 - 1e-6},
         [&](int32_t) { return random.uniform(0, 1e-3); },
         [&](int32_t) { return random.uniform(0, 1e-9); }},
        {"totals falling onto a power of two",
         {1024 + 1e-9, -(512 + 1e-7)},
         [&](int32_t) { return random.uniform(0, 1e-9); },
         [&](int32_t) { return -random.uniform(0, 1e-11); }},
        {"tiny totals and subnormal products",
         {1e-300, 1e-290},
         [&](int32_t) { return random.uniform(-1, 1) * 1e-20; },
         [&](int32_t) { return random.uniform(0, 1) * 1e-300; }},
        {"huge totals and increments",
         {1e307, -1e307},
         [&](int32_t) { return random.uniform(-1, 1) * 1e300; },
         [&](int32_t) { return random.uniform(0, 1) * 1e7; }},
        {"increments far below half an ulp",
         {1e20, 1e25},
         [&](int32_t) { return random.uniform(0, 1); },
         [&](int32_t) { return random.uniform(0, 1e3); }},
        // A block may take its rows in whole ulps only while every running
        // total stays inside the binade: steps of 0.6 ulp each move it a
        // whole ulp, steps of 1.6 ulps two.
        {"150 ulps below 2^11, steps of 0.6 ulp",
         {1000.5, 2048 - 150 * ulp42},
         [&](int32_t) { return 0.6 * ulp42; },
         [](int32_t) { return 1.0; }},
        {"356 ulps above 2^11, steps of -1.6 ulps",
         {1000.5, 2048 + 356 * ulp41},
         [&](int32_t) { return -1.6 * ulp41; },
         [](int32_t) { return 1.0; }},
        // Increments of about 10^306 ulps that cancel in pairs: a block's
        // moves are 0, while its running totals leave the binade.
        {"increments of 10^306 ulps that cancel",
         {1e6, 1.5},
         [](int32_t i) { return i % 2 ? -1e290 : 1e290; },
         [](int32_t) { return 1.0; }},
        // A weight below 0 takes the weight total below 2^10, where it
        // rounds to half ulps, and the next one back: a block whose moves
        // alone bounded its running totals would add -3 + 4 ulps.
        {"weights below 0 that take the total below 2^10 and back",
         {1024 + 2 * ulp42, 2e6},
         [](int32_t) { return 1.0; },
         [&](int32_t i) { return i % 2 ? 3.6 * ulp42 : -3.3 * ulp42; }},
    };
    for (const auto& c : cases) {
        for (int32_t m : {1, 63, 64, 65, 200, 5000}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(m) + " rows");
            const std::vector<double> v = generate(m, c.value);
            const std::vector<double> w = generate(m, c.weight);
            expectSameAsEachRow(c.start, v, w);
        }
    }
}

// Totals far enough inside their binades for blocks of rows with weights
// and values of about 1 to be taken in whole ulps.
const RunTotals kTotalsInBlocks{1e6 + 0.5, 2e6 + 0.25};

// Totals that reach the ends of their binades at and around the ends of
// blocks (of 64 rows, and the long ones of 512 that rows of one value take):
// the weighted total starts j ulps inside the binade [2^10, 2^11) (or its
// negative) and steps s ulps a row towards its end, with unit weights and
// one value. Past the end, an ulp is twice or half as long, and steps of a
// fraction of an ulp round another way: a block that let its totals reach
// the end or beyond would give other bits.
TEST(BinadeSums, BlocksThatReachTheEndsOfABinade) {
    if (!binadesForced()) return;
    const double ulp = std::ldexp(1.0, -42);
    const struct {
        const char* name;
        double end, step;  // the end the total goes to, and its step in ulps
    } cases[] = {
        {"up to 2^11", 2048, 1.0},
        {"up to 2^11 in steps of 0.6 ulp", 2048, 0.6},
        {"up to 2^11 in steps of 1.6 ulps", 2048, 1.6},
        {"down to 2^10", 1024, -1.0},
        // The last step lands 0.4 ulp below 2^10, where it rounds to half ulps.
        {"down to 2^10 in steps of 1.4 ulps", 1024, -1.4},
        {"down to 2^10 in steps of 0.6 ulp", 1024, -0.6},
        {"down to -2^11 in steps of 0.6 ulp", -2048, -0.6},
        {"up to -2^10 in steps of 1.4 ulps", -1024, 1.4},
    };
    for (const auto& c : cases) {
        for (int32_t blockRows : {FitPolicy::kBinadeBlockRows, 512, 1024}) {
            for (int32_t within : {-1, 0, 1}) {
                // j ulps inside: the totals reach the end in about blockRows rows.
                const double j = std::round(std::fabs(c.step)) * blockRows + within;
                const RunTotals start{1e6 + 0.5, c.end + (c.step > 0 ? -j : j) * ulp};
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(j) + " ulps inside");
                const int32_t m = 3 * blockRows;
                expectSameAsEachRow(start, std::vector<double>(m, c.step * ulp), std::vector<double>(m, 1.0));
            }
        }
    }
}

// Rows of one value where a tie, a weight below 0 or a -0 weight, a NaN or
// an infinity turns up in one row: the first, the last of a step of eight,
// of a block of 64 and of a long block of 512, or their neighbours. Both
// totals start an odd number of ulps inside their binades and step an even
// number a row, so that a tie rounds the total up to even, unlike its step
// rounded alone.
TEST(BinadeSums, OneValueWithOneRowUnlike) {
    if (!binadesForced()) return;
    Random random(34);
    // ulps of the totals' binades, 2^-33 and 2^-32
    const double weightUlp = std::ldexp(1.0, -33), weightedUlp = std::ldexp(1.0, -32);
    const RunTotals start{1e6 + 0.5 + weightUlp, 2e6 + 0.25 + weightedUlp};
    const struct {
        const char* name;
        double value, weight;  // the unlike row's
    } cases[] = {
        {"a tie in the weight total", 1.0, 1.0 + weightUlp / 2},
        {"a tie in the weighted total", 1.0, 1.0 + weightedUlp / 2},
        {"a weight below 0", 1.0, -0.75},
        {"a -0 weight", 1.0, -0.0},
        {"a NaN weight", 1.0, kNaN},
        {"an infinite weight", 1.0, kInf},
        {"a NaN value", kNaN, 1.0},
        {"an infinite value", -kInf, 1.0},
    };
    const int32_t m = 1200;
    for (const auto& c : cases) {
        for (int32_t row : {0, 7, 8, 62, 63, 64, 511, 512, 519, 575, 1023, 1151, 1199}) {
            SCOPED_TRACE(std::string(c.name) + " in row " + std::to_string(row));
            std::vector<double> w = generate(m, [&](int32_t) { return std::floor(random.uniform(1, 4)); });
            std::vector<double> v(m, 1.0);
            w[row] = c.weight;
            v[row] = c.value;
            // The value read alone is the first row's: the unlike value in row 0.
            expectSameAsEachRow(start, v, w);
            if (HasFailure()) return;
        }
    }
}

// A NaN or an infinity in any row of a few blocks, in the values or the weights.
TEST(BinadeSums, NumbersThatAreNotFiniteInEveryRow) {
    if (!binadesForced()) return;
    Random random(32);
    const int32_t m = 200;
    for (double special : {kNaN, kInf, -kInf}) {
        for (bool inWeights : {false, true}) {
            for (int32_t row = 0; row < m; ++row) {
                SCOPED_TRACE(std::to_string(special) + " in row " + std::to_string(row));
                std::vector<double> v = generate(m, [&](int32_t) { return random.uniform(1, 2); });
                std::vector<double> w = generate(m, [&](int32_t) { return random.uniform(0, 1); });
                (inWeights ? w : v)[row] = special;
                expectSameAsEachRow(kTotalsInBlocks, v, w);
                if (HasFailure()) return;
            }
        }
    }
}

// A zero weight times an infinite value inside a block: the row's product
// is NaN, so the totals must come out NaN, as row by row, not a number.
// From several starting totals: a NaN count of ulps that slipped into a
// block's moves would land on a number from most of them.
TEST(BinadeSums, ZeroWeightTimesInfinityMakesTheTotalsNaN) {
    if (!binadesForced()) return;
    Random random(33);
    const int32_t m = 200;
    const RunTotals starts[] = {kTotalsInBlocks, {1e6 + 0.5, 3e6 + 0.25}, {3e6 + 0.25, 1e6 + 0.5}, {0.0, 0.0}};
    for (const RunTotals& start : starts) {
        for (double infinity : {kInf, -kInf}) {
            for (int32_t row : {0, 1, 63, 64, 100, 199}) {
                SCOPED_TRACE(std::to_string(infinity) + " times a zero weight in row " + std::to_string(row) +
                             ", totals from " + std::to_string(start.weight) + " and " +
                             std::to_string(start.weighted));
                std::vector<double> v = generate(m, [&](int32_t) { return random.uniform(1, 2); });
                std::vector<double> w = generate(m, [&](int32_t) { return random.uniform(0.5, 1); });
                v[row] = infinity;
                w[row] = 0.0;
                expectSameAsEachRow(start, v, w);
            }
        }
    }
}

}  // namespace
