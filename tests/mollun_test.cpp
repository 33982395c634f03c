/*
 * Checks a plug-in that fits each column of a matrix with the non-decreasing sequence closest to
 * it in weighted least squares. Calls that should succeed go through `fit`, which builds the host
 * arrays, checks success and shape, and returns the values; refused calls go to `callChecked`
 * directly so that their message can be compared. Small columns are pinned to the bit against
 * tables, while random ones are compared within a tolerance with `stackFit`, a second solver
 * written here. Data is column-major throughout, so row i of column j is at j * rows + i.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

const host::Plugin& mollun() { return loadedPlugin("mollun"); }

// Fits y with weights w, both of these extents; expects success.
std::vector<double> fit(const std::vector<mwSize>& extents, const std::vector<double>& y,
                        const std::vector<double>& w, const std::vector<mwSize>& wExtents = {}) {
    host::Array data = host::makeDouble(extents, y);
    // Leaving `wExtents` empty gives the weights the extents of y; the page tests pass their own
    // to make the two differ.
    host::Array weights = host::makeDouble(wExtents.empty() ? extents : wExtents, w);
    const host::CallResult result = callChecked(mollun(), 1, {data.get(), weights.get()});
    EXPECT_TRUE(result.ok()) << result.error;
    // Stops before a missing output is read. The failure is already recorded, so a caller that
    // expects an empty result still fails.
    if (!result.ok()) return {};
    // The result is two-dimensional whatever the input: y of 2x2x2 must give 2x2, with the later
    // pages dropped.
    EXPECT_EQ(host::shapeOf(result.output.get()),
              (std::vector<mwSize>{extents[0], extents.size() > 1 ? extents[1] : 1}));
    return host::doubles(result.output.get());
}

std::vector<double> fitColumn(const std::vector<double>& y, const std::vector<double>& w) {
    return fit({static_cast<mwSize>(y.size()), 1}, y, w);
}

// Equal bit for bit, except that any NaN matches any NaN.
void expectSameValues(const std::vector<double>& actual, const std::vector<double>& expected) {
    // Guards the indexing below. A failed ASSERT leaves this helper only, and the calling test
    // goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        // Comparing bits tells 0.0 from -0.0 and catches an error in the last place. A NaN is let
        // through only where one is expected, since its sign and payload are not part of the
        // result.
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(actual[i])) << "row " << i << " is " << actual[i];
        else
            EXPECT_EQ(bitsOf(actual[i]), bitsOf(expected[i]))
                << "row " << i << " is " << actual[i] << ", not " << expected[i];
    }
}

// One column with its weights and the exact fit expected of it, one value of `x` for each row of
// `y`.
struct ColumnCase {
    const char* name;
    std::vector<double> y;
    std::vector<double> w;  // all ones when empty
    std::vector<double> x;
};
// Shown by its name in test output (printing its bytes would read padding).
void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.name; }

// Empty because the parameter holds all a case needs. Both tables of columns below feed the one
// test.
class MollunColumn : public testing::TestWithParam<ColumnCase> {};

TEST_P(MollunColumn, FitsBitForBit) {
    const ColumnCase& c = GetParam();
    const std::vector<double> w = c.w.empty() ? std::vector<double>(c.y.size(), 1.0) : c.w;
    expectSameValues(fitColumn(c.y, w), c.x);
}

// The weighted mean decides each pooled value: {3, 1} with weights {1, 3} gives (3 + 3) / 4 = 1.5,
// and {2, 1} with {2, -1} gives (4 - 1) / 1 = 3. MeansOfMeans would be 7.2 / 4 = 1.8 exactly; the
// value one step below pins the rounding of averaging in passes. In {0.3, 0.1, 0.2} the first two
// average to 0.2, which ties with the third and must be left as it is.
INSTANTIATE_TEST_SUITE_P(
    Columns, MollunColumn,
    testing::Values(ColumnCase{"OneRunOfThree", {3, 2, 1}, {}, {2, 2, 2}},
                    ColumnCase{"OneViolation", {1, 3, 2, 4}, {}, {1, 2.5, 2.5, 4}},
                    ColumnCase{"SortedReadsNoWeight", {1, 2, 3}, {nan, nan, nan}, {1, 2, 3}},
                    ColumnCase{"TiesContinueARun", {2, 2, 1}, {}, {5.0 / 3, 5.0 / 3, 5.0 / 3}},
                    ColumnCase{"EqualEndsAreLeftAlone", {2, 2}, {}, {2, 2}},
                    ColumnCase{"EqualRunThenRise", {2, 2, 3}, {}, {2, 2, 3}},
                    ColumnCase{"Weighted", {3, 1}, {1, 3}, {1.5, 1.5}},
                    ColumnCase{"UnreadNaNWeight", {3, 2, 5}, {1, 1, nan}, {2.5, 2.5, 5}},
                    ColumnCase{"SeveralPasses", {1, 2, 3, 4, 5, 0}, {}, {1, 2, 3, 3, 3, 3}},
                    ColumnCase{"MeansOfMeans",
                               {3, 1, 3, 0.2},
                               {},
                               {1.7999999999999998, 1.7999999999999998, 1.7999999999999998,
                                1.7999999999999998}},
                    ColumnCase{"EqualMeansNotAveragedAgain", {0.3, 0.1, 0.2}, {}, {0.2, 0.2, 0.2}},
                    ColumnCase{"ZeroWeight", {5, 2, 1}, {0, 1, 1}, {1.5, 1.5, 1.5}},
                    ColumnCase{"NegativeWeight", {2, 1}, {2, -1}, {3, 3}},
                    ColumnCase{"WeightsSumToZero", {2, 1}, {1, -1}, {inf, inf}},
                    ColumnCase{"InfiniteData", {inf, 0}, {}, {inf, inf}},
                    ColumnCase{"NaNInTheLastRow", {3, 2, nan}, {}, {2.5, 2.5, nan}},
                    ColumnCase{"NaNInTheLastRowWeighted",
                               {2, 1, 0, nan},
                               {1, 2, 3, 1},
                               {0.6666666666666666, 0.6666666666666666, 0.6666666666666666, nan}}),
    caseName<ColumnCase>);

// Columns that hold or produce a NaN above the last row: each call ends, the
// NaN stays in the rows it came from, and the parts around it are fitted alone.
INSTANTIATE_TEST_SUITE_P(
    NaNColumns, MollunColumn,
    testing::Values(
        ColumnCase{"NaNInTheMiddle", {3, nan, 2, 1}, {}, {3, nan, 1.5, 1.5}},
        ColumnCase{"NaNFirst", {nan, 2, 1}, {}, {nan, 1.5, 1.5}},
        ColumnCase{"NaNSplitsTwoFits", {5, 4, nan, 3, 2, 1}, {}, {4.5, 4.5, nan, 2, 2, 2}},
        ColumnCase{"TwoNaNs", {nan, nan, 1, 0}, {}, {nan, nan, 0.5, 0.5}},
        ColumnCase{"NaNWeightInAReplacedRun", {3, 1, 5}, {nan, 1, 1}, {nan, nan, 5}},
        ColumnCase{"ZeroTotals", {2, 1, 3}, {0, 0, 1}, {nan, nan, 3}},
        ColumnCase{"ZeroTimesInfinity", {inf, 0}, {0, 1}, {nan, nan}},
        ColumnCase{"InfinitiesMeet", {inf, 5, -inf}, {}, {nan, nan, nan}},
        ColumnCase{
            "NaNMeanThenItsNeighbours", {1, 3, 2, 0, 2}, {1, nan, 1, 1, 1}, {1, nan, nan, nan, 2}}),
    caseName<ColumnCase>);

// An independent weighted isotonic fit: adjacent violators merged on a
// stack of blocks, each block keeping its totals.
std::vector<double> stackFit(const std::vector<double>& y, const std::vector<double>& w) {
    // Adjacent rows that share one fitted value, total / weight. Keeping the two sums instead of
    // the mean lets blocks merge by addition, without rounding a mean each time.
    struct Block {
        double weight, total;
        size_t rows;
    };
    std::vector<Block> blocks;
    for (size_t i = 0; i < y.size(); ++i) {
        blocks.push_back({w[i], w[i] * y[i], 1});
        // A merge lowers the mean of the last block or leaves it, which can create a violation
        // with the one before, so the test repeats back down the stack. For {1, 3, 2, 4} with unit
        // weights, 2 joins 3 as weight 2, total 5; 1 < 2.5 ends the loop, 4 stays alone, and the
        // fit is {1, 2.5, 2.5, 4}.
        while (blocks.size() > 1) {
            const Block& last = blocks.back();
            const Block& before = blocks[blocks.size() - 2];
            // Strict, so equal means merge too; that changes no fitted value beyond rounding. The
            // divisions and the order argument need positive weights, which the random tests
            // supply.
            if (before.total / before.weight < last.total / last.weight) break;
            // Built as a copy before the stack changes, because `last` refers to the element that
            // pop_back destroys and `before` to the one then overwritten.
            const Block merged = {before.weight + last.weight, before.total + last.total,
                                  before.rows + last.rows};
            blocks.pop_back();
            blocks.back() = merged;
        }
    }
    std::vector<double> x;
    // Repeats each block's mean once per row it covers, so the result is as long as y.
    for (const Block& block : blocks) x.insert(x.end(), block.rows, block.total / block.weight);
    return x;
}

TEST(Mollun, RandomColumnsAreNonDecreasingLeastSquaresFits) {
    // A fixed seed makes a failing trial come back on the next run with the same standard library.
    std::mt19937_64 random(181226);
    for (int trial = 0; trial < 40; ++trial) {
        // From 2 to 61 rows and 1 to 5 columns; a single row has nothing to order and is tested
        // separately.
        const mwSize rows = static_cast<mwSize>(2 + random() % 60);
        const mwSize columns = static_cast<mwSize>(1 + random() % 5);
        std::normal_distribution<double> noise(0, 3);
        std::uniform_real_distribution<double> weight(0.01, 5);
        std::vector<double> y, w;
        for (mwSize k = 0; k < rows * columns; ++k) {
            // k % rows is the row within the column, so the upward trend restarts at the top of
            // each column. Noise with deviation 3 against a slope of 0.1 leaves many descents to
            // pool.
            y.push_back(0.1 * static_cast<double>(k % rows) + noise(random));
            // Every fourth trial uses unit weights, the others weights of at least 0.01, so no
            // block total in `stackFit` can be zero.
            w.push_back(trial % 4 == 0 ? 1.0 : weight(random));
        }
        const std::vector<double> x = fit({rows, columns}, y, w);
        ASSERT_EQ(x.size(), y.size());
        for (mwSize j = 0; j < columns; ++j) {
            SCOPED_TRACE("trial " + std::to_string(trial) + ", column " + std::to_string(j));
            // Each column is cut out and solved alone, which also shows that no pooling crosses
            // from the foot of one column into the next.
            const auto begin = static_cast<std::ptrdiff_t>(j * rows);
            const std::vector<double> expected =
                stackFit({y.begin() + begin, y.begin() + begin + rows},
                         {w.begin() + begin, w.begin() + begin + rows});
            for (mwSize i = 0; i < rows; ++i) {
                if (i > 0) {
                    // No tolerance here: rows pooled together must hold the same value, so even a
                    // last-bit descent is an error.
                    EXPECT_LE(x[begin + i - 1], x[begin + i]);
                }
                // The two solvers may add and divide in different orders, so they agree only up to
                // rounding.
                EXPECT_NEAR(x[begin + i], expected[i], 1e-9);
            }
        }
    }
}

// Columns long and rough enough for the fit's dense passes (256 rows or
// more, with a short run every few rows): the paths the plug-in's dispatch
// takes, which the baseline-processor leg runs on a processor without AVX2.
TEST(Mollun, LongRoughColumnsAreNonDecreasingLeastSquaresFits) {
    std::mt19937_64 random(181227);
    std::normal_distribution<double> noise(0, 1);
    std::uniform_real_distribution<double> weight(0.01, 5);
    for (const mwSize rows : {mwSize{300}, mwSize{5000}}) {
        for (const bool unitWeights : {true, false}) {
            SCOPED_TRACE(std::to_string(rows) + (unitWeights ? " rows, unit weights" : " rows, random weights"));
            std::vector<double> y(rows), w(rows, 1.0);
            for (mwSize i = 0; i < rows; ++i) {
                // The trend rises by only 0.3 over 300 rows and 5 over 5000, against noise of
                // deviation 1, so descents are frequent and pooling reaches across many rows.
                y[i] = 0.001 * static_cast<double>(i) + noise(random);
                if (!unitWeights) w[i] = weight(random);
            }
            const std::vector<double> x = fitColumn(y, w), expected = stackFit(y, w);
            ASSERT_EQ(x.size(), y.size());
            for (mwSize i = 0; i < rows; ++i) {
                if (i > 0) {
                    // ASSERT rather than EXPECT, so that a broken fit reports its first bad row
                    // and not thousands.
                    ASSERT_LE(x[i - 1], x[i]) << "row " << i;
                }
                ASSERT_NEAR(x[i], expected[i], 1e-9) << "row " << i;
            }
        }
    }
}

// The first page holds the columns {3, 1} and {2, 0}, which pool to 2 and 1. Extra pages are put
// on y alone, on w alone and on both, with values that would show if read, such as NaN weights.
// The first two calls also show that y and w need only agree in their first two extents.
TEST(Mollun, OnlyTheFirstPageTakesPart) {
    const std::vector<double> firstPage = {3, 1, 2, 0};
    const std::vector<double> expected = {2, 2, 1, 1};
    expectSameValues(fit({2, 2, 2}, {3, 1, 2, 0, 9, -9, 8, -8}, {1, 1, 1, 1}, {2, 2}), expected);
    expectSameValues(fit({2, 2}, firstPage, {1, 1, 1, 1, nan, nan, nan, nan}, {2, 2, 2}), expected);
    expectSameValues(fit({2, 2, 1, 3}, {3, 1, 2, 0, 5, 4, 3, 2, 1, 0, 1, 0},
                         {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}),
                     expected);
}

// With one row each column is a single value and already in order, so NaN, zero, negative and
// infinite weights must leave no trace. Of the six values in the 1x3x2 input only the first three
// come back.
TEST(Mollun, OneRowIsCopiedWhateverTheWeights) {
    expectSameValues(fit({1, 4}, {4, -1, nan, 2}, {nan, 0, -1, inf}), {4, -1, nan, 2});
    expectSameValues(fit({1, 3, 2}, {4, 2, 9, -1, -2, -3}, {0, 0, 0}, {1, 3}), {4, 2, 9});
    // One row and no page: nothing is read, the result stays zero.
    expectSameValues(fit({1, 3, 0}, {}, {1, 1, 1}, {1, 3}), {0, 0, 0});
}

// `fit` also checks the shape, so 0x4 and 4x0 must survive as such. The last call has no page
// either, yet succeeds: with no columns there is nothing to read, unlike the 2x2x0 input refused
// below.
TEST(Mollun, EmptyInputsGiveEmptyResults) {
    EXPECT_TRUE(fit({0, 4}, {}, {}).empty());
    EXPECT_TRUE(fit({4, 0}, {}, {}).empty());
    EXPECT_TRUE(fit({4, 0, 0}, {}, {}, {4, 0}).empty());
}

// A call that must fail, with the one message it must give. A case may hold several faults at
// once, and `message` then says which check has to come first.
struct RefusedCall {
    const char* name;
    int nlhs;
    // One entry per input, so the length of the list is also the number of inputs passed.
    std::vector<std::vector<mwSize>> extents;  // of double inputs, unless overridden below
    // Applies to the second input only, as `yComplex` does to the first; with a single input it
    // has no effect.
    mxClassID wClass;
    bool yComplex;
    const char* message;
};
// Shown by its name in test output (printing its bytes would read padding).
void PrintTo(const RefusedCall& c, std::ostream* os) { *os << c.name; }

class MollunRefuses : public testing::TestWithParam<RefusedCall> {};

TEST_P(MollunRefuses, WithItsMessageAndNoResult) {
    const RefusedCall& c = GetParam();
    // Owns the arrays for the whole call, which receives only pointers to them.
    std::vector<host::Array> inputs;
    for (size_t k = 0; k < c.extents.size(); ++k)
        inputs.push_back(host::makeArray(k == 1 ? c.wClass : mxDOUBLE_CLASS, c.extents[k],
                                         k == 0 && c.yComplex));
    const host::CallResult result = callChecked(mollun(), c.nlhs, pointersOf(inputs));
    EXPECT_EQ(result.error, c.message);
    EXPECT_EQ(result.output, nullptr);
}

const char* const inputCount = "This function takes 2 input";
const char* const sameSize = "Inputs must have the same size";
const char* const noPage = "Inputs with a third or fourth dimension of 0 have no data to fit";

// Cases with two faults fix the order of the checks: input count before output count, output count
// before complex values, those before the class of w, and the number of dimensions before the
// sizes. ColumnW has 15 elements just as the 5x3 y does, so its refusal shows that extents are
// compared and not element counts.
INSTANTIATE_TEST_SUITE_P(
    InTheirOrder, MollunRefuses,
    testing::Values(
        RefusedCall{"OneInput", 1, {{5, 3}}, mxDOUBLE_CLASS, false, inputCount},
        RefusedCall{
            "ThreeInputsNoOutput", 0, {{5, 3}, {5, 3}, {5, 3}}, mxDOUBLE_CLASS, false, inputCount},
        RefusedCall{"NoOutput", 0, {{5, 3}, {5, 3}}, mxDOUBLE_CLASS, false, expected::outputCount},
        RefusedCall{"TwoOutputs", 2, {{5, 3}, {5, 3}}, mxINT32_CLASS, true, expected::outputCount},
        RefusedCall{"ComplexYBeforeInt32W",
                    1,
                    {{5, 3}, {5, 3}},
                    mxINT32_CLASS,
                    true,
                    expected::complexValues},
        RefusedCall{"Int32W", 1, {{5, 3}, {5, 3}}, mxINT32_CLASS, false, expected::wrongClass},
        RefusedCall{"FiveDimensionalY",
                    1,
                    {{5, 3, 1, 1, 2}, {3, 5}},
                    mxDOUBLE_CLASS,
                    false,
                    expected::tooManyDims},
        RefusedCall{"FiveDimensionalW",
                    1,
                    {{5, 3}, {5, 3, 1, 1, 2}},
                    mxDOUBLE_CLASS,
                    false,
                    expected::tooManyDims},
        RefusedCall{"TransposedW", 1, {{5, 3}, {3, 5}}, mxDOUBLE_CLASS, false, sameSize},
        RefusedCall{"ColumnW", 1, {{5, 3}, {15, 1}}, mxDOUBLE_CLASS, false, sameSize},
        RefusedCall{"OneColumnW", 1, {{5, 3}, {5, 1}}, mxDOUBLE_CLASS, false, sameSize},
        RefusedCall{"ScalarW", 1, {{5, 3}, {1, 1}}, mxDOUBLE_CLASS, false, sameSize},
        // Each of the four ways to lack a first page; the fit would read one.
        RefusedCall{"YThirdExtentZero", 1, {{2, 2, 0}, {2, 2}}, mxDOUBLE_CLASS, false, noPage},
        RefusedCall{"YFourthExtentZero", 1, {{2, 2, 1, 0}, {2, 2}}, mxDOUBLE_CLASS, false, noPage},
        RefusedCall{"WThirdExtentZero", 1, {{2, 2}, {2, 2, 0}}, mxDOUBLE_CLASS, false, noPage},
        RefusedCall{"WFourthExtentZero", 1, {{2, 2}, {2, 2, 1, 0}}, mxDOUBLE_CLASS, false, noPage}),
    caseName<RefusedCall>);

// Kept out of the table, whose inputs are all built by `makeArray`. Both arrays are 3x3, so a size
// mismatch cannot be the cause of the refusal.
TEST(Mollun, RefusesASparseWeight) {
    host::Array y = host::makeDouble({3, 3}, std::vector<double>(9, 1.0));
    host::Array w = host::makeSparse(3, 3, {1, 2});
    const host::CallResult result = callChecked(mollun(), 1, {y.get(), w.get()});
    EXPECT_EQ(result.error, expected::sparse);
}

}  // namespace
