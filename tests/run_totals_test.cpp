// The row-by-row sums of a run and of its stretches of equal rows, against
// the straightforward form, bit for bit; the NaN rule's plain totals.
#include "run_totals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "run_sums_support.h"
#include "support.h"

namespace {

TEST(RunTotals, AddRowsMatchesTheRowByRowSums) {
    Random random(21);
    const int32_t m = 3000;
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::vector<double> v = stretchesOf(random, m, true);
        std::vector<double> w = stretchesOf(random, m, trial % 2 == 0);
        if (trial % 4 == 0) w.assign(m, 1.0);
        const int32_t first = static_cast<int32_t>(random.next() % 100);
        // Short runs too, summed in the header's own loop.
        const int32_t last = trial % 3 == 0 ? first + static_cast<int32_t>(random.next() % 80)
                                            : m - 1 - static_cast<int32_t>(random.next() % 100);
        const RunTotals start{static_cast<double>(trial), 0.1 * trial};
        RunTotals totals = start, either = start;
        addRowsFindingStretches<false>(totals, v.data(), w.data(), first, last);
        // Unit weights also as known equal, so that no stretch compares them.
        addRowsOfAnyLength(either, v.data(), w.data(), first, last, trial % 4 == 0);
        expectSameTotals(totals, addInTurn(start, v, w, first, last));
        expectSameTotals(either, totals);
    }
}

TEST(RunTotals, AddEqualRowsMatchesTheRowByRowSumsAndTellsWhetherTheWeightsAreEqual) {
    Random random(22);
    for (int32_t length : {1, 2, 15, 16, 17, 100, 5000}) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE("length " + std::to_string(length) + ", weights of kind " + std::to_string(kind));
            const double value = 0.1 + length;
            std::vector<double> v(length, value), w(length, kind == 0 ? 1.0 : 0.7);
            if (kind == 2) w[length / 2] = 0.3;  // one weight differs (of one row: the only one)
            const bool equal = kind != 2 || length == 1;
            const RunTotals start{3.0, -1.25};
            RunTotals totals = start;
            EXPECT_EQ(addRowsOfOneValue(totals, value, w.data(), 0, length - 1, false), equal);
            expectSameTotals(totals, addInTurn(start, v, w, 0, length - 1));
            if (equal) {
                RunTotals known = start;
                EXPECT_TRUE(addRowsOfOneValue(known, value, w.data(), 0, length - 1, true));
                expectSameTotals(known, totals);
                // With the one weight given, no weight read: both totals, and
                // the weighted total alone beside a weight total known.
                RunTotals given = start, givenProducts{totals.weight, start.weighted};
                addRowsOfOneValueAndWeight(given, value, w[0], length, true);
                addRowsOfOneValueAndWeight(givenProducts, value, w[0], length, false);
                expectSameTotals(given, totals);
                expectSameTotals(givenProducts, totals);
            }
            // The weighted total alone, beside a weight total already known.
            for (bool knownEqual : {false, equal}) {
                RunTotals products{totals.weight, start.weighted};
                EXPECT_EQ(addProductsOfOneValue(products, value, w.data(), 0, length - 1, knownEqual), equal);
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

}  // namespace
