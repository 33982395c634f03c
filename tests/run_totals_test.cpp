#include "run_totals.h"

#include "binade_sums.h"
#include "interleaved_sums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "reference_cores.h"
#include "support.h"

namespace {

// The totals row by row from `totals`, as the straightforward form sums a run.
RunTotals addInTurn(const RunTotals& totals, const std::vector<double>& v, const std::vector<double>& w, int32_t first,
                    int32_t last) {
    const reference::Totals plain =
        reference::addRows({totals.weight, totals.weighted}, v.data(), w.data(), first, last);
    return {plain.weight, plain.weighted};
}

// Whether w[first ... last] all have the bits of w[first].
bool sameBitsThroughout(const std::vector<double>& w, int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i)
        if (bitsOf(w[i]) != bitsOf(w[first])) return false;
    return true;
}

void expectSameTotals(const RunTotals& actual, const RunTotals& expected) {
    EXPECT_EQ(bitsOf(actual.weight), bitsOf(expected.weight));
    EXPECT_EQ(bitsOf(actual.weighted), bitsOf(expected.weighted));
}

// Stretches of one value each, of lengths on both sides of the lengths at
// which the closed form takes over.
std::vector<double> stretchesOf(std::mt19937_64& random, int32_t m, bool equalValues) {
    const int32_t lengths[] = {1, 2, 15, 16, 17, 63, 64, 65, 300};
    std::normal_distribution<double> value(0, 1);
    std::vector<double> column;
    while (static_cast<int32_t>(column.size()) < m) {
        const int32_t length = lengths[random() % 9];
        column.insert(column.end(), equalValues ? length : 1, value(random));
    }
    column.resize(m);
    return column;
}

TEST(RunTotals, AddRowsMatchesTheRowByRowSums) {
    std::mt19937_64 random(21);
    const int32_t m = 3000;
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::vector<double> v = stretchesOf(random, m, true);
        std::vector<double> w = stretchesOf(random, m, trial % 2 == 0);
        if (trial % 4 == 0) w.assign(m, 1.0);
        const int32_t first = static_cast<int32_t>(random() % 100);
        // Short runs too, summed in the header's own loop.
        const int32_t last =
            trial % 3 == 0 ? first + static_cast<int32_t>(random() % 80) : m - 1 - static_cast<int32_t>(random() % 100);
        const RunTotals start{static_cast<double>(trial), 0.1 * trial};
        RunTotals totals = start, either = start;
        addRows(totals, v.data(), w.data(), first, last);
        addShortOrLongRows(either, v.data(), w.data(), first, last);
        expectSameTotals(totals, addInTurn(start, v, w, first, last));
        expectSameTotals(either, totals);
    }
}

TEST(RunTotals, AddEqualRowsMatchesTheRowByRowSumsAndTellsWhetherTheWeightsAreEqual) {
    std::mt19937_64 random(22);
    for (int32_t length : {1, 2, 15, 16, 17, 100, 5000}) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE("length " + std::to_string(length) + ", weights of kind " + std::to_string(kind));
            const double value = 0.1 + length;
            std::vector<double> v(length, value), w(length, kind == 0 ? 1.0 : 0.7);
            if (kind == 2) w[length / 2] = 0.3;  // one weight differs (of one row: the only one)
            const bool equal = kind != 2 || length == 1;
            const RunTotals start{3.0, -1.25};
            RunTotals totals = start;
            EXPECT_EQ(addEqualRows(totals, value, w.data(), 0, length - 1, false), equal);
            expectSameTotals(totals, addInTurn(start, v, w, 0, length - 1));
            if (equal) {
                RunTotals known = start;
                EXPECT_TRUE(addEqualRows(known, value, w.data(), 0, length - 1, true));
                expectSameTotals(known, totals);
            }
            // The weighted total alone, beside a weight total already known.
            for (bool knownEqual : {false, equal}) {
                RunTotals products{totals.weight, start.weighted};
                EXPECT_EQ(addEqualProducts(products, value, w.data(), 0, length - 1, knownEqual), equal);
                expectSameTotals(products, totals);
            }
        }
    }
}

TEST(RunTotals, SameWeightsComparesBits) {
    const std::vector<double> w = {0.5, 0.5, 0.5, -0.0, 0.0, NAN, NAN};
    EXPECT_TRUE(sameWeights(w.data(), 0, 2));
    EXPECT_TRUE(sameWeights(w.data(), 1, 1));
    EXPECT_FALSE(sameWeights(w.data(), 2, 3));
    EXPECT_FALSE(sameWeights(w.data(), 3, 4));  // -0 and +0 differ in their bits
    EXPECT_TRUE(sameWeights(w.data(), 5, 6));
}

TEST(RunTotals, NaNTotalsAreSummedAgainHoldingTheFirstNaN) {
    const double first = std::nan("3"), second = -std::nan("8");
    const std::vector<double> v = {2, 1, 0.5, 0.25};
    const std::vector<double> w = {1, first, second, 1};
    // Whatever NaN the fast sums ended with, the plain sums' NaN comes back.
    const RunTotals fast{second, second};
    const RunTotals plain = withPlainNaN(fast, v.data(), w.data(), 0, 3);
    EXPECT_EQ(bitsOf(plain.weight), bitsOf(1.0 + first));
    EXPECT_EQ(bitsOf(plain.weighted), bitsOf(2.0 + first * 1.0));
    // Totals that are numbers are left as they are.
    const RunTotals numbers{4.0, 2.5};
    expectSameTotals(withPlainNaN(numbers, v.data(), w.data(), 0, 3), numbers);
}

// Runs summed several at a time, from fewer runs than lanes to many, of
// lengths from two rows up, some adjacent, some apart, some long enough to
// outlast the others many times over.
TEST(RunTotals, InterleavedSumsMatchTheRowByRowSums) {
    std::mt19937_64 random(23);
    const int32_t m = 20000;
    const std::vector<double> v = stretchesOf(random, m, false);
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::vector<double> w = stretchesOf(random, m, true);
        if (trial % 3 == 0) w.assign(m, 1.0);
        std::vector<RunToSum> runs;
        for (int32_t row = 0, count = trial; static_cast<int32_t>(runs.size()) < count;) {
            const bool longLength = random() % 8 == 0;
            const int32_t length = 2 + static_cast<int32_t>(random() % (longLength ? 2000 : 40));
            if (row + length > m) break;
            runs.push_back({row, row + length - 1, 0.0, 0.0, false, 0, 0});
            row += length + static_cast<int32_t>(random() % 3);
        }
        if (trial % 5 == 0 && !runs.empty()) w[runs.back().last] = -0.0;
        for (LastRunSums lastRuns : {LastRunSums::rowByRow, LastRunSums::inBinades}) {
            if (!runsHere({DensePassPath::twoLanes, RevisitSums::chosen, lastRuns})) continue;
            SCOPED_TRACE(lastRuns == LastRunSums::inBinades ? "last runs in binades" : "last runs row by row");
            std::vector<RunToSum> summed = runs;
            ASSERT_TRUE(
                sumRunsInterleaved(v.data(), w.data(), summed.data(), static_cast<int32_t>(summed.size()), lastRuns));
            for (const RunToSum& run : summed) {
                SCOPED_TRACE("rows " + std::to_string(run.first) + " to " + std::to_string(run.last));
                expectSameTotals({run.weight, run.weighted}, addInTurn({}, v, w, run.first, run.last));
                EXPECT_EQ(run.equalWeights, sameBitsThroughout(w, run.first, run.last));
            }
        }
    }
}

// Runs that hold listed runs, whose interiors hold NaNs: each listed run is
// read from its first row alone, as if all its rows held that value. Listed
// runs at a run's ends, side by side, of two rows, making up a whole run,
// and runs long enough to be finished in binades.
TEST(RunTotals, InterleavedSumsReadListedRunsFromTheirFirstRows) {
    std::mt19937_64 random(29);
    const int32_t m = 40000;
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::vector<double> v = stretchesOf(random, m, false);
        std::vector<double> w = stretchesOf(random, m, true);
        if (trial % 3 == 0) w.assign(m, 1.0);
        std::vector<double> stale = v;
        std::vector<RunToSum> runs;
        ReplacedRuns listed;
        for (int32_t row = 0; static_cast<int32_t>(runs.size()) < trial;) {
            const bool longLength = random() % 6 == 0;
            const int32_t length = 2 + static_cast<int32_t>(random() % (longLength ? 6000 : 60));
            if (row + length > m) break;
            RunToSum run{row, row + length - 1, 0.0, 0.0, false, listed.count(), listed.count()};
            for (int32_t at = run.first; at < run.last;) {
                // A listed run from `at`, or a stretch of rows left as they are.
                const bool longRows = random() % 4 == 0;
                const int32_t rows = 2 + static_cast<int32_t>(random() % (longRows ? 3000 : 20));
                const int32_t end = std::min(run.last, at + rows - 1);
                if (random() % 3 != 0) {
                    std::fill(v.begin() + at, v.begin() + end + 1, v[at]);
                    std::fill(stale.begin() + at, stale.begin() + end + 1, std::nan(""));
                    stale[at] = stale[end] = v[at];
                    listed.add({at, end, 0.0, false, false});
                    ++run.to;
                }
                at = end + 1 + static_cast<int32_t>(random() % 2);
            }
            runs.push_back(run);
            row += length + static_cast<int32_t>(random() % 3);
        }
        ASSERT_FALSE(listed.overflowed());
        for (LastRunSums lastRuns : {LastRunSums::chosen, LastRunSums::rowByRow, LastRunSums::inBinades}) {
            if (!runsHere({DensePassPath::twoLanes, RevisitSums::chosen, lastRuns})) continue;
            SCOPED_TRACE("last runs " + std::to_string(static_cast<int>(lastRuns)));
            std::vector<RunToSum> summed = runs;
            ASSERT_TRUE(sumRunsInterleaved(stale.data(), w.data(), summed.data(), static_cast<int32_t>(summed.size()),
                                           lastRuns, &listed));
            for (const RunToSum& run : summed) {
                SCOPED_TRACE("rows " + std::to_string(run.first) + " to " + std::to_string(run.last));
                expectSameTotals({run.weight, run.weighted}, addInTurn({}, v, w, run.first, run.last));
                EXPECT_EQ(run.equalWeights, sameBitsThroughout(w, run.first, run.last));
            }
            if (HasFailure()) return;
        }
    }
}

}  // namespace
