// The fast isotonicColumns against the straightforward form, bit for bit,
// on each path set this processor runs, one instance of the suite for each:
// random and adversarial columns of every length from 0 up and a few large
// ones, several columns to a matrix, each view with its own padded column
// stride.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "buffer_view.h"
#include "column_families.h"
#include "fit_column.h"
#include "fit_paths.h"
#include "interleaved_sums.h"
#include "isotonic_columns.h"
#include "listed_runs.h"
#include "reference_cores.h"
#include "support.h"

// A path set prints as its name in the suite's parameters.
static void PrintTo(const PathSet& set, std::ostream* out) { *out << set.name; }

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A matrix of columns in padded buffers, as three views would address it.
struct Matrix {
    int32_t rows = 0, columns = 0;
    std::vector<double> y, w;  // column j at j * yStride, j * wStride
    int64_t yStride = 0, wStride = 0, xStride = 0;
};

// Whether the suite takes only the path set the fit chooses:
// TEST_PATH_SETS=fastest, which only the run under valgrind sets (there all
// of them would not end in time; the sanitizer builds run every one).
bool fastestPathSetOnly() {
    const char* setting = std::getenv("TEST_PATH_SETS");
    return setting && std::string(setting) == "fastest";
}

// The path sets the suite is instantiated for: every one of the table, or
// the fastest alone.
std::vector<PathSet> pathSetsToTest() {
    std::vector<PathSet> sets;
    for (const PathSet& set : kPathSets)
        if (!fastestPathSetOnly() || set.paths == detectedPaths()) sets.push_back(set);
    return sets;
}

// Every test of the suite runs once for each path set, named after it. A
// set that this processor or build lacks is skipped, and the processor's own
// report decides which must run: all of them with AVX2 in a build that
// carries both vector paths, two lanes row by row alone elsewhere.
class IsotonicColumnsDifferential : public testing::TestWithParam<PathSet> {
protected:
    void SetUp() override {
        const PathSet& set = GetParam();
        const bool mustRun = set.built && (!set.needsAvx2 || processorReportsAvx2());
        if (runsHere(set.paths) != mustRun)
            FAIL() << "the dispatch says " << set.name << (mustRun ? " does not run" : " runs") << " on this processor";
        if (!mustRun) GTEST_SKIP() << set.name << " does not run here";
    }
};

// The path set of the test that runs.
const PathSet& pathSet() { return IsotonicColumnsDifferential::GetParam(); }

// Fits the matrix with the straightforward form and with the fast one on
// the test's path set, each into an x buffer whose padding holds a marker, and
// compares the whole buffers bit for bit.
void expectSameFit(Matrix& matrix) {
    const int64_t size = matrix.xStride * std::max(matrix.columns, 1) + 3;
    const MatrixView<double> y = bufferView(matrix.y.data(), matrix.rows, matrix.columns, matrix.yStride);
    const MatrixView<double> w = bufferView(matrix.w.data(), matrix.rows, matrix.columns, matrix.wStride);
    std::vector<double> plain(size, -12345.0);
    MatrixView<double> plainView = bufferView(plain.data(), matrix.rows, matrix.columns, matrix.xStride);
    reference::isotonicColumns(plainView, y, w);
    std::vector<double> fast(size, -12345.0);
    MatrixView<double> fastView = bufferView(fast.data(), matrix.rows, matrix.columns, matrix.xStride);
    ASSERT_TRUE(isotonicColumns(fastView, y, w, FitPolicy{pathSet().paths})) << "refused";
    for (int64_t k = 0; k < size; ++k) {
        if (bitsOf(fast[k]) != bitsOf(plain[k])) {
            ADD_FAILURE() << "element " << k << " (row " << k % matrix.xStride << " of column " << k / matrix.xStride
                          << "): got " << fast[k] << ", the plain form gives " << plain[k];
            return;
        }
    }
}

// A matrix of `columns` columns of m rows, each padded by 0 to 3 elements.
Matrix makeMatrix(Random& random, int32_t m, const std::vector<std::vector<double>>& values,
                  const std::vector<std::vector<double>>& weights) {
    Matrix matrix;
    matrix.rows = m;
    matrix.columns = static_cast<int32_t>(values.size());
    matrix.yStride = m + random.below(4);
    matrix.wStride = m + random.below(4);
    matrix.xStride = m + random.below(4);
    matrix.y.assign(matrix.yStride * matrix.columns + 1, 777.0);
    matrix.w.assign(matrix.wStride * matrix.columns + 1, -555.0);
    for (int32_t j = 0; j < matrix.columns; ++j) {
        std::copy(values[j].begin(), values[j].end(), matrix.y.begin() + j * matrix.yStride);
        std::copy(weights[j].begin(), weights[j].end(), matrix.w.begin() + j * matrix.wStride);
    }
    return matrix;
}

// Every pairing of value and weight family at one length, three columns to
// a matrix (the family's own column between two of other families).
void expectSameFitOfEveryFamily(Random& random, int32_t m) {
    const auto& values = valueFamilies();
    const auto& weights = weightFamilies();
    for (size_t a = 0; a < values.size(); ++a) {
        for (size_t b = 0; b < weights.size(); ++b) {
            SCOPED_TRACE(std::string(values[a].name) + " with " + weights[b].name +
                         " weights, m = " + std::to_string(m));
            const size_t before = (a + 1) % values.size(), after = (a + 5) % values.size();
            // (The columns are drawn one statement after another: the order in
            // which a compiler evaluates arguments must not change them.)
            const std::vector<std::vector<double>> columns = {values[before].make(random, m), values[a].make(random, m),
                                                              values[after].make(random, m)};
            const std::vector<std::vector<double>> columnWeights = {weights[b].make(random, m),
                                                                    weights[b].make(random, m),
                                                                    weights[(b + 3) % weights.size()].make(random, m)};
            Matrix matrix = makeMatrix(random, m, columns, columnWeights);
            expectSameFit(matrix);
            if (testing::Test::HasFailure()) return;
        }
    }
}

TEST_P(IsotonicColumnsDifferential, EveryFamilyAtShortLengths) {
    Random random(11);
    for (int32_t m = 0; m <= 40; ++m) {
        expectSameFitOfEveryFamily(random, m);
        if (HasFailure()) return;
    }
}

TEST_P(IsotonicColumnsDifferential, EveryLengthUpToThousands) {
    // One pairing of families per length, the pairings taken in turn.
    Random random(12);
    const auto& values = valueFamilies();
    const auto& weights = weightFamilies();
    for (int32_t m = 0; m <= 2500; ++m) {
        // The plain form takes thousands of passes over a long ramp after an
        // outlier; longer ramps are left to the tests of every family.
        const ValueFamily* value = &values[m % values.size()];
        if (m > 600 && value->row == valueFamily("ramp after an outlier of 10").row)
            value = &valueFamily("trend plus noise");
        const WeightFamily& weight = weights[(m / values.size()) % weights.size()];
        SCOPED_TRACE(std::string(value->name) + " with " + weight.name + " weights, m = " + std::to_string(m));
        const std::vector<std::vector<double>> columns = {value->make(random, m), value->make(random, m)};
        const std::vector<std::vector<double>> columnWeights = {weight.make(random, m), weight.make(random, m)};
        Matrix matrix = makeMatrix(random, m, columns, columnWeights);
        expectSameFit(matrix);
        if (HasFailure()) return;
    }
}

TEST_P(IsotonicColumnsDifferential, EveryFamilyAtLongerLengths) {
    Random random(13);
    for (int32_t m : {100, 1000, 4096}) {
        expectSameFitOfEveryFamily(random, m);
        if (HasFailure()) return;
    }
}

// One large column of the families named, with `seed`.
void expectSameFitOfLargeColumn(uint64_t seed, const char* values, const char* weights, int32_t m) {
    SCOPED_TRACE(std::string(values) + " with " + weights + " weights, m = " + std::to_string(m));
    Random random(seed);
    const std::vector<double> column = valueFamily(values).make(random, m);
    const std::vector<double> columnWeights = weightFamily(weights).make(random, m);
    Matrix matrix = makeMatrix(random, m, {column}, {columnWeights});
    expectSameFit(matrix);
}

TEST_P(IsotonicColumnsDifferential, LargeColumns) {
    const struct {
        const char *values, *weights;
        int32_t m;
    } cases[] = {
        {"trend plus noise", "unit", 1000000},
        {"trend plus noise", "random positive", 200000},
        {"noise", "equal in stretches", 200000},
        {"blocks of equal values", "unit", 200000},
        {"staircase", "unit", 20000},
        {"ramp after an outlier of 10", "unit", 20000},
        {"ramp after an outlier of 100", "equal non-unit", 20000},
        {"NaNs and infinities on a trend", "mixed signs", 100000},
        // Dense passes first.
        {"calibration labels", "unit", 300000},
        {"calibration labels", "random positive", 300000},
    };
    uint64_t seed = 14;
    for (const auto& c : cases) expectSameFitOfLargeColumn(seed++, c.values, c.weights, c.m);
}

// A random walk with uneven weights at 2^19 rows, from which on the dense
// passes stop at a lower density (rowsPerDenseRun): hundreds of passes, most
// of them revisits whose runs are summed row by row.
TEST_P(IsotonicColumnsDifferential, LargeRandomWalkWithUnevenWeights) {
    expectSameFitOfLargeColumn(24, "random walk", "random positive", 1 << 19);
}

// Columns in increasing order but for one row, at every position of
// lengths around the blocks in which an ordered column is recognised: the
// row ties with the row above, falls below it, is a NaN (which continues
// no run), or a zero after a zero of the other sign.
TEST_P(IsotonicColumnsDifferential, OrderedColumnsButForOneRow) {
    Random random(16);
    for (int32_t m : {2, 3, 15, 16, 17, 18, 31, 32, 33, 300, 1000}) {
        for (int32_t row = 1; row < m; ++row) {
            std::vector<std::vector<double>> columns;
            for (int kind = 0; kind < 5; ++kind) {
                std::vector<double> column = generate(m, [](int32_t i) { return i - 1.0; });
                double& at = column[row];
                at = kind == 0 ? column[row - 1] : kind == 1 ? column[row - 1] - 0.5 : kind == 2 ? kNaN : at;
                if (kind >= 3) {
                    column[row - 1] = kind == 3 ? 0.0 : -0.0;
                    at = kind == 3 ? -0.0 : 0.0;
                    if (row >= 2) column[row - 2] = -1.0;
                }
                columns.push_back(column);
            }
            SCOPED_TRACE("m = " + std::to_string(m) + ", row " + std::to_string(row));
            std::vector<std::vector<double>> weights;
            for (int kind = 0; kind < 5; ++kind)
                weights.push_back(kind % 2 == 0 ? std::vector<double>(m, 1.0)
                                                : generate(m, [&](int32_t) { return random.unit(); }));
            Matrix matrix = makeMatrix(random, m, columns, weights);
            expectSameFit(matrix);
            if (HasFailure()) return;
        }
    }
}

// Columns in decreasing order (one run) but for one row, at every position
// of lengths around the blocks in which a run's end is looked for: the row
// rises above the row above (ending the run there), is a NaN (which ends
// every run it meets), or ties with the row above (which continues it).
TEST_P(IsotonicColumnsDifferential, DecreasingColumnsButForOneRow) {
    Random random(17);
    for (int32_t m : {16, 17, 18, 32, 33, 34, 49, 300}) {
        for (int32_t row = 1; row < m; ++row) {
            std::vector<std::vector<double>> columns, weights;
            for (int kind = 0; kind < 3; ++kind) {
                std::vector<double> column = generate(m, [&](int32_t i) { return double(m - i); });
                column[row] = kind == 0 ? column[row - 1] + 0.5 : kind == 1 ? kNaN : column[row - 1];
                columns.push_back(column);
                weights.push_back(kind == 1 ? std::vector<double>(m, 1.0)
                                            : generate(m, [&](int32_t) { return random.unit(); }));
            }
            SCOPED_TRACE("m = " + std::to_string(m) + ", row " + std::to_string(row));
            Matrix matrix = makeMatrix(random, m, columns, weights);
            expectSameFit(matrix);
            if (HasFailure()) return;
        }
    }
}

// A NaN or an infinity, in the values or in the weights, at every row of
// short columns whose other rows pool in several passes.
TEST_P(IsotonicColumnsDifferential, NaNAndInfinitiesInEveryPosition) {
    const double specials[] = {kNaN, -kNaN, std::nan("9"), kInf, -kInf, 0.0, -0.0, 1e-320};
    Random random(15);
    for (int32_t m = 2; m <= 12; ++m) {
        for (double special : specials) {
            for (int32_t row = 0; row < m; ++row) {
                for (bool inWeights : {false, true}) {
                    SCOPED_TRACE("m = " + std::to_string(m) + ", row " + std::to_string(row) + ", " +
                                 std::to_string(special) + (inWeights ? " in the weights" : " in the values"));
                    std::vector<double> staircase = valueFamily("staircase").make(random, m);
                    std::vector<double> noise = valueFamily("noise").make(random, m);
                    std::vector<double> unit(m, 1.0), other(m, 1.0);
                    (inWeights ? unit : staircase)[row] = special;
                    (inWeights ? other : noise)[row] = special;
                    Matrix matrix = makeMatrix(random, m, {staircase, noise}, {unit, other});
                    expectSameFit(matrix);
                    if (HasFailure()) return;
                }
            }
        }
    }
}

// A column that rises everywhere but at `before` + `after` dips, `spacing`
// rows apart: each dip is a run that a pass replaces (3, 1: once; every
// other dip, unless `twoRowDips`, 3, 1, 1.5: in two passes), at a level
// above every row before it. Between the
// dips before and those after, at the column's only crossing of zero, sits
// `piece` with its own weights (unit weights elsewhere). Without dips
// before, `head` rising rows come first (300 unless given); `tail` rising
// rows end the column. Dips 32 rows apart or more are too sparse for dense
// passes (FitPolicy::rowsPerDenseRun), wherever the probes fall, so the fit
// starts with a whole-column pass; closer dips take dense passes first.
struct DippedColumn {
    std::vector<double> y, w;
};

DippedColumn dippedColumn(int32_t before, int32_t after, int32_t spacing, const std::vector<double>& piece,
                          const std::vector<double>& pieceWeights, int32_t head = 300, int32_t tail = 0,
                          bool twoRowDips = false) {
    DippedColumn column;
    auto addDip = [&](double level, bool twice) {
        twice = twice && !twoRowDips;
        const std::vector<double> dip = twice ? std::vector<double>{3, 1, 1.5} : std::vector<double>{3, 1};
        for (double v : dip) column.y.push_back(level + v);
        for (int32_t k = static_cast<int32_t>(dip.size()); k < spacing; ++k)
            column.y.push_back(level + 4 + 4.0 * k / spacing);
    };
    if (before == 0)
        for (int32_t i = 0; i < head; ++i) column.y.push_back(-1000.0 + i);
    for (int32_t d = 0; d < before; ++d) addDip(-16 - 8.0 * (before - 1 - d), d % 2);
    const size_t pieceRow = column.y.size();
    column.y.insert(column.y.end(), piece.begin(), piece.end());
    for (int32_t d = 0; d < after; ++d) addDip(8 + 8.0 * d, d % 2);
    for (int32_t i = 0; i < tail; ++i) column.y.push_back(8 + 8.0 * after + i);
    column.w.assign(column.y.size(), 1.0);
    std::copy(pieceWeights.begin(), pieceWeights.end(), column.w.begin() + pieceRow);
    return column;
}

void expectSameFitOfColumn(const DippedColumn& column) {
    Random random(17);
    Matrix matrix = makeMatrix(random, static_cast<int32_t>(column.y.size()), {column.y}, {column.w});
    expectSameFit(matrix);
}

// A piece of a few rows, where it meets each kind of pass: the fit's
// first pass and a later one, in a short column, in revisit passes, in
// whole-column passes after the run list overflowed, and in dense passes.
struct Piece {
    const char* name;
    std::vector<double> values, weights;
};

void expectSameFitOfPieceInEveryKindOfPass(const Piece& piece) {
    const struct {
        const char* name;
        int32_t before, after, spacing;
    } phases[] = {
        {"whole-column passes of a short column", 0, 0, 0},
        {"revisit passes", 0, 10, 64},
        {"whole-column passes of a list that overflows", 0, 4100, 64},
        {"dense passes", 64, 600, 8},
    };
    for (const auto& phase : phases) {
        SCOPED_TRACE(std::string(piece.name) + ", " + phase.name);
        DippedColumn column = dippedColumn(phase.before, phase.after, phase.spacing, piece.values, piece.weights);
        if (phase.spacing == 0) {
            // Only the piece, between a row below it and one above.
            column.y = {-5.0};
            column.y.insert(column.y.end(), piece.values.begin(), piece.values.end());
            column.y.push_back(5.0);
            column.w = {1.0};
            column.w.insert(column.w.end(), piece.weights.begin(), piece.weights.end());
            column.w.push_back(1.0);
        }
        expectSameFitOfColumn(column);
    }
}

// +0 and -0 at the ends of runs and inside them, where the fit's first pass
// meets them and where a later one does, in each kind of pass: runs whose
// ends are equal by value are left alone, whatever their signs.
TEST_P(IsotonicColumnsDifferential, SignedZerosAtRunEndsInEveryKindOfPass) {
    const Piece pieces[] = {
        {"+0, -0", {0.0, -0.0}, {1, 1}},
        {"-0, +0", {-0.0, 0.0}, {1, 1}},
        {"-0, +0, -0", {-0.0, 0.0, -0.0}, {1, 1, 1}},
        {"a run pooled to +0, then -0", {1, -1, -0.0}, {1, 1, 1}},
        {"-0, then a run pooled to +0", {-0.0, 1, -1}, {1, 1, 1}},
        {"a run pooled to -0 (negative weights), then +0", {1, -1, 0.0}, {-1, -1, 1}},
        {"-0 inside a run", {2, -0.0, -2, 0.5}, {1, 1, 1, 1}},
        {"zeros of both signs inside a run", {0.0, -0.0, -0.0, 0.0, -1, 1}, {1, 1, 1, 1, 1, 1}},
    };
    for (const Piece& piece : pieces) expectSameFitOfPieceInEveryKindOfPass(piece);
}

// A signalling NaN (quiet bit clear) in a weight of a run that a pass
// pools, in its first pass or its second: the run's mean is that NaN
// quieted, as every operation gives it. As a value it ends every run and is
// never pooled, so it stays in its row with its bits as they are.
TEST_P(IsotonicColumnsDifferential, SignallingNaNsComeOutOfPooledRunsQuieted) {
    uint64_t bits = 0x7ff0000000000001;
    double signalling;
    std::memcpy(&signalling, &bits, sizeof signalling);
    const Piece pieces[] = {
        {"in the first row's weight of a run pooled at once", {3, 1}, {signalling, 1}},
        {"in the last row's weight of a run pooled at once", {3, 1}, {1, signalling}},
        {"in the weight of a row that joins the run in the second pass", {3, 1, 1.5}, {1, 1, signalling}},
        {"as a value between runs", {3, 1, signalling, 3, 1}, {1, 1, 1, 1, 1}},
    };
    for (const Piece& piece : pieces) expectSameFitOfPieceInEveryKindOfPass(piece);
    // What the straightforward form gives, so that a change of it shows.
    std::vector<double> y = {3, 1}, w = {1, signalling};
    reference::fitColumn(y.data(), w.data(), 2);
    std::memcpy(&bits, &y[0], sizeof bits);
    EXPECT_EQ(bits, 0x7ff8000000000001u);
}

// A pass that replaces one run fewer than the run list holds, as many, one
// more, two more and twice as many, its runs pooling again in the next
// pass: that pass revisits the list, or (beyond the list) scans the whole
// column again. A fault at the list's capacity writes past the list, and
// what the fit does next depends on what it wrote there (the rows of the
// last run): the runs are spread over the column, the last one ending on a
// row that is a multiple of 256 or not, or packed at its top, in a column
// long enough to revisit as many runs as that run's first row. The suite's
// time limit names the test if the fit never ends.
TEST_P(IsotonicColumnsDifferential, RunListBelowAtAndAboveItsCapacity) {
    constexpr int32_t kCapacity = ListedRuns::kCapacity;
    for (int32_t runs : {kCapacity - 1, kCapacity, kCapacity + 1, kCapacity + 2, 2 * kCapacity}) {
        for (int32_t head : {300, 316}) {
            SCOPED_TRACE(std::to_string(runs) + " runs replaced in the first pass, the last ending on row " +
                         std::to_string(head + 4 + (runs - 2) * 64));
            // The piece adds the first pass's first run.
            expectSameFitOfColumn(dippedColumn(0, runs - 1, 64, {3, 1, 1.5}, {1, 1, 1}, head));
        }
        SCOPED_TRACE(std::to_string(runs) + " runs replaced in the first pass, packed at the top");
        expectSameFitOfColumn(dippedColumn(0, runs - 1, 2, {3, 1, 1.5}, {1, 1, 1}, 300, 64 * (300 + 3 * runs)));
        if (HasFailure()) return;
    }
}

// A NaN weight of its own payload in a long pooled block: the mean's NaN must
// be the one the plain sums make.
TEST_P(IsotonicColumnsDifferential, NaNPayloadsOfWeightsReachTheMeanAsInThePlainForm) {
    Random random(16);
    const double payloadA = std::nan("7"), payloadB = -std::nan("12");
    for (int32_t m : {3, 40, 300}) {
        std::vector<double> reversed = valueFamily("reversed").make(random, m);
        std::vector<double> equal(m, payloadA), twoKinds(m, 1.0);
        twoKinds[m / 3] = payloadA;
        twoKinds[m / 2] = payloadB;
        Matrix matrix = makeMatrix(random, m, {reversed, reversed, reversed}, {equal, twoKinds, twoKinds});
        expectSameFit(matrix);
    }
}

// Columns whose later passes revisit replaced runs, fitted on the test's
// path set with each way of summing a replaced run forced on the
// whole-column and the revisit passes alike, against the straightforward
// fit; `base` holds the rest of the policy.
void expectSameColumnFit(const std::vector<double>& y, const std::vector<double>& w,
                         FitPolicy base = FitPolicy{pathSet().paths}) {
    const int32_t m = static_cast<int32_t>(y.size());
    std::vector<double> plain = y;
    reference::fitColumn(plain.data(), w.data(), m);
    const struct {
        RunSums sums;
        const char* name;
    } ways[] = {{RunSums::chosen, "as chosen"}, {RunSums::byStretches, "by stretches"}, {RunSums::byRows, "by rows"}};
    for (const auto& way : ways) {
        FitPolicy policy = base;
        policy.revisitSums = way.sums;
        policy.wholeColumnSums = way.sums;
        std::vector<double> fast = y;
        fitColumn(fast.data(), w.data(), m, policy);
        for (int32_t i = 0; i < m; ++i) {
            if (bitsOf(fast[i]) != bitsOf(plain[i])) {
                ADD_FAILURE() << "summed " << way.name << ": row " << i << " is " << fast[i]
                              << ", the plain form gives " << plain[i];
                return;
            }
        }
    }
}

TEST_P(IsotonicColumnsDifferential, RevisitedRunsSummedEitherWay) {
    Random random(17);
    const struct {
        const char *values, *weights;
    } families[] = {
        {"random walk", "unit"},
        {"random walk", "uniform on [0, 1)"},
        {"random walk on a quarter grid", "unit"},
        {"random walk on a quarter grid", "uniform on [0, 1)"},
        {"random walk on a quarter grid", "unit but the first"},
        {"random walk", "zero and negative among positive"},
    };
    for (const auto& family : families) {
        for (int32_t m : {64, 65, 1000, 30000}) {
            SCOPED_TRACE(std::string(family.values) + " with " + family.weights + " weights, m = " + std::to_string(m));
            const std::vector<double> y = valueFamily(family.values).make(random, m);
            const std::vector<double> w = weightFamily(family.weights).make(random, m);
            expectSameColumnFit(y, w);
            if (HasFailure()) return;
        }
    }
}

// NaNs between rows that would pool if a NaN continued a run: above a
// lower row, below a higher one, and both, beside runs that the first pass
// replaces. Packed, every pass is a whole-column one; spread over rising
// rows, the next passes revisit those runs; long, dense passes come first.
// A pass that let a NaN continue a run would pool it into a NaN mean, and
// as such runs are never listed, the fit would still end: with NaNs where
// the rows beside them belong.
TEST_P(IsotonicColumnsDifferential, NaNsEndEveryRunTheyMeet) {
    const double nans[] = {kNaN, -kNaN, std::nan("3")};
    const struct {
        int32_t units, rising;  // units, and rising rows after each
    } layouts[] = {{12, 0}, {40, 0}, {40, 130}, {4000, 0}};
    for (const auto& layout : layouts) {
        for (int32_t head : {0, 300}) {
            SCOPED_TRACE(std::to_string(layout.units) + " units, " + std::to_string(layout.rising) +
                         " rising rows after each, after " + std::to_string(head) + " rising rows");
            std::vector<double> y;
            for (int32_t i = 0; i < head; ++i) y.push_back(-1000.0 + i);
            for (int32_t unit = 0; unit < layout.units; ++unit) {
                const double level = 10.0 * unit, nan = nans[unit % 3];
                for (double v : {level + 3, nan, level + 1, level + 2.5, level + 2, nan, level + 5, level + 4})
                    y.push_back(v);
                for (int32_t k = 0; k < layout.rising; ++k) y.push_back(level + 6 + 3.0 * k / layout.rising);
            }
            std::vector<double> w;
            for (size_t i = 0; i < y.size(); ++i) w.push_back(1.0 + double(i % 3));
            Random random(19);
            Matrix matrix = makeMatrix(random, static_cast<int32_t>(y.size()), {y}, {w});
            expectSameFit(matrix);
            expectSameColumnFit(y, w);
            if (HasFailure()) return;
        }
    }
}

// A column whose weights are all equal but the first row's: a random walk of
// 128 rows on a grid of 0.25 (here in quarters), with unit weights below a
// weight of 2. Its passes sum stretches of one value long enough for the
// column-wide check of equal weights to run, and then revisit a run that
// begins at row 0, which only that check (not the listed runs' own) can
// tell is not of equal weights.
TEST_P(IsotonicColumnsDifferential, WeightsEqualButTheFirstRowsInRevisitedRuns) {
    const int32_t quarters[] = {
        18,  22,  19,  22,  29,  24,  14,  17,  6,   10,  6,   6,   3,   0,   2,   11,  9,   7,   4,   8,   9,   9,
        5,   9,   9,   8,   4,   2,   0,   -5,  -6,  -6,  -3,  -10, -13, -12, -15, -15, -14, -8,  -6,  -6,  -5,  -10,
        -9,  -11, -12, -11, -10, -16, -18, -20, -17, -15, -17, -23, -22, -32, -39, -38, -41, -34, -37, -38, -32, -35,
        -38, -37, -34, -37, -37, -37, -33, -34, -30, -29, -33, -37, -31, -27, -33, -28, -29, -25, -19, -13, -14, -9,
        -20, -17, -23, -21, -20, -20, -18, -15, -16, -20, -17, -20, -13, -12, -15, -17, -16, -18, -21, -28, -26, -26,
        -26, -26, -27, -30, -24, -25, -26, -25, -23, -26, -26, -30, -32, -27, -30, -25, -21, -19};
    std::vector<double> y, w;
    for (int32_t q : quarters) y.push_back(q / 4.0);
    for (double first : {2.0, 0.5, 0.0, -1.0}) {
        SCOPED_TRACE("the first weight " + std::to_string(first));
        w.assign(y.size(), 1.0);
        w[0] = first;
        expectSameColumnFit(y, w);
    }
}

// A NaN, an infinity or a signed zero at every row, in the values or in the
// weights, of a random walk long enough for its passes to revisit.
TEST_P(IsotonicColumnsDifferential, SpecialValuesInEveryPositionOfRevisitedColumns) {
    const double specials[] = {kNaN, -kNaN, kInf, -kInf, 0.0, -0.0};
    Random random(18);
    const int32_t m = 150;
    for (double special : specials) {
        for (bool inWeights : {false, true}) {
            const std::vector<double> walk = valueFamily("random walk").make(random, m);
            const std::vector<double> weights = weightFamily("uniform on [0, 1)").make(random, m);
            for (int32_t row = 0; row < m; ++row) {
                SCOPED_TRACE(std::to_string(special) + " in row " + std::to_string(row) + " of the " +
                             (inWeights ? "weights" : "values"));
                std::vector<double> y = walk, w = inWeights ? weights : std::vector<double>(m, 1.0);
                (inWeights ? w : y)[row] = special;
                expectSameColumnFit(y, w);
                if (HasFailure()) return;
            }
        }
    }
}

// Columns whose first whole-column pass replaces one run fewer than the
// list holds, as many, and one more: units of 80 rows, each a ramp whose
// last row dips, so that each pass replaces one run in every unit still
// pooling, and deeper dips pool for more passes.
TEST_P(IsotonicColumnsDifferential, ListedRunsAroundTheListCapacity) {
    constexpr int32_t kUnit = 80, kListCapacity = ListedRuns::kCapacity;
    for (int32_t units : {kListCapacity - 1, kListCapacity, kListCapacity + 1}) {
        SCOPED_TRACE(std::to_string(units) + " units");
        std::vector<double> y, w;
        for (int32_t u = 0; u < units; ++u) {
            for (int32_t i = 0; i < kUnit; ++i) {
                const double dip = 0.01 * (1 + u % 7);
                y.push_back(1000.0 * u + (i + 1 < kUnit ? 0.01 * i : 0.01 * (kUnit - 2) - dip));
                w.push_back(u % 2 == 0 ? 1.0 : 0.5 + 0.001 * i);
            }
        }
        expectSameColumnFit(y, w);
    }
}

// Runs listed beyond the stack's list are kept in their own rows, and the
// revisit passes read both lists in row order and write each kept run to
// a slot of the stack it freed or into its own rows. Forced by stacks of 1,
// 3, 16 and 200 runs on every pairing of families and on random walks,
// with each way of summing a revisited run; taken at the stack's own
// capacity by columns of 2^21 rows, where it decides (one listed run for
// every 64 rows would allow 32768).
TEST_P(IsotonicColumnsDifferential, RunsListedInTheColumnBeyondTheStack) {
    Random random(24);
    auto expectSame = [&](const std::vector<double>& y, const std::vector<double>& w,
                          std::initializer_list<int32_t> capacities) {
        const int32_t m = static_cast<int32_t>(y.size());
        std::vector<double> plain = y;
        reference::fitColumn(plain.data(), w.data(), m);
        for (const int32_t capacity : capacities) {
            for (RunSums sums : {RunSums::chosen, RunSums::byStretches, RunSums::byRows}) {
                FitPolicy policy{pathSet().paths};
                policy.listedRunsCapacity = capacity;
                policy.revisitSums = sums;
                policy.wholeColumnSums = sums;
                // The walk ahead of the list's, which asks for the rows of
                // its runs, at every size.
                policy.listedRunsAheadFromRows = 0;
                std::vector<double> fast = y;
                fitColumn(fast.data(), w.data(), m, policy);
                for (int32_t i = 0; i < m; ++i) {
                    if (bitsOf(fast[i]) != bitsOf(plain[i])) {
                        ADD_FAILURE() << capacity << " runs on the stack, revisit sums " << static_cast<int>(sums)
                                      << ": row " << i << " is " << fast[i] << ", the plain form gives " << plain[i];
                        return;
                    }
                }
            }
        }
    };
    for (const ValueFamily& value : valueFamilies()) {
        for (const WeightFamily& weight : weightFamilies()) {
            SCOPED_TRACE(std::string(value.name) + " with " + weight.name + " weights");
            expectSame(value.make(random, 3000), weight.make(random, 3000), {1, 3, 16});
            if (HasFailure()) return;
        }
    }
    for (const char* walk : {"random walk", "random walk on a quarter grid"}) {
        for (const WeightFamily& weight : weightFamilies()) {
            for (int32_t m : {5000, 40000}) {
                SCOPED_TRACE(std::string(walk) + ", " + weight.name + " weights, m = " + std::to_string(m));
                expectSame(valueFamily(walk).make(random, m), weight.make(random, m), {1, 3, 16, 200});
                if (HasFailure()) return;
            }
        }
    }
    for (const char* values : {"trend plus noise", "calibration labels"}) {
        for (const char* weights : {"unit", "random positive"}) {
            SCOPED_TRACE(std::string(values) + " with " + weights + " weights, m = 2^21");
            expectSame(valueFamily(values).make(random, 1 << 21), weightFamily(weights).make(random, 1 << 21),
                       {FitPolicy::kListedRunsCapacity});
            if (HasFailure()) return;
        }
    }
}

// A long run of a revisit pass summed in binades, its weighted total a
// few hundred ulps from a power of two: rising rows, then two rows that the
// first pass pools, then more rows of one small value than a run needs to
// be summed in binades (FitPolicy::rowsWorthBinades), which the second pass
// pools with them. Each of those rows adds 0.6 ulp of the total (a whole
// ulp, rounded) towards 2^19 from below, or -1.6 ulps (two) towards it
// from above; once the total has passed 2^19 its ulp is another and so is
// every later step. A block of rows is summed in whole ulps only while all
// its running totals stay inside the binade, which takes every step's
// reach into account.
TEST_P(IsotonicColumnsDifferential, RevisitedRunsWhoseTotalsPassAPowerOfTwo) {
    const double ulp41 = std::ldexp(1.0, -41);
    const struct {
        const char* name;
        double first;  // the first row of the pair: with -1000, 2^11 and a few hundred ulps of 2^-41 off
        double tail;   // the value of the rows below, enough of them to be summed in binades
    } cases[] = {
        {"150 ulps below", 3048 - 75 * ulp41, 0.6 * std::ldexp(1.0, -34)},
        {"356 ulps above", 3048 + 356 * ulp41, -1.6 * std::ldexp(1.0, -33)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DippedColumn column;
        for (int32_t i = 0; i < 300; ++i) column.y.push_back(-1000.0 + i);
        column.y.push_back(c.first);
        column.y.push_back(-1000.0);
        column.y.insert(column.y.end(), FitPolicy{}.rowsWorthBinades + 1000, c.tail);
        // The pair's weights make its weight total 512: unit weights are then
        // small enough in its ulps for the blocks to take them.
        column.w.assign(column.y.size(), 1.0);
        column.w[300] = column.w[301] = 256.0;
        expectSameFitOfColumn(column);
        expectSameColumnFit(column.y, column.w);
    }
}

// Whole-column passes summing their runs several at a time, or each at
// once with its long stretches in closed form: runs that hold stretches
// of one value just shorter and longer than the closed form's least
// length, and as long as two, beginning at different rows of the run;
// short falling runs between them; more runs than a batch holds; a NaN row
// in some. The dense passes are left out, so that the first pass is a
// whole-column one too, and the runs either listed for revisit passes or
// never (every pass a whole-column one); with rowsWorthBinades 0, the
// runs a batch leaves alone are summed in binades.
TEST_P(IsotonicColumnsDifferential, WholeColumnPassesSumTheirRunsTogetherOrEachAtOnce) {
    constexpr int32_t kStretch = FitPolicy::kFoundStretchLength;
    Random random(26);
    for (const char* weights : {"unit", "equal in stretches", "uniform on [0.1, 2)", "with NaN and infinities"}) {
        for (const bool listing : {true, false}) {
            SCOPED_TRACE(std::string(weights) + " weights, " + (listing ? "runs listed" : "nothing listed"));
            std::vector<double> y;
            for (int32_t piece = 0; piece < 3 * FitPolicy::kPendingRunsCapacity; ++piece) {
                const double level = 4.0 * piece + random.unit();
                const int32_t lengths[] = {
                    kStretch - 1, kStretch, kStretch + 1, 2 * kStretch - 2, 2 * kStretch, 5, 2, 17};
                const int32_t length = lengths[piece % 8], offset = piece % 3;
                for (int32_t i = 0; i < offset; ++i) y.push_back(level + 3.0 - 0.25 * i);
                for (int32_t i = 0; i < length; ++i) y.push_back(level + 2.0);
                y.push_back(piece % 29 == 7 ? kNaN : level + 1.0);
                y.push_back(level + 0.5 * random.unit());
            }
            const std::vector<double> w = weightFamily(weights).make(random, static_cast<int32_t>(y.size()));
            FitPolicy policy{pathSet().paths};
            policy.rowsPerDenseRunInCache = 0;
            policy.rowsPerDenseRunFromMemory = 0;
            if (!listing) policy.rowsPerListedRun = int64_t{1} << 40;
            for (const int32_t rowsWorthBinades : {policy.rowsWorthBinades, 0}) {
                policy.rowsWorthBinades = rowsWorthBinades;
                expectSameColumnFit(y, w, policy);
                if (HasFailure()) return;
            }
        }
    }
}

// A column that the dense passes take whole (two-row dips every 8 rows)
// but for one piece that pools in three passes: after the first sweep's
// two passes, the second of which replaced the piece's run alone, a pass
// must still be made.
TEST_P(IsotonicColumnsDifferential, DenseColumnWithOnePieceOfThreePasses) {
    const DippedColumn column = dippedColumn(1000, 1000, 8, {5, 3, 4, 1.5, 3, 10}, {1, 1, 1, 1, 1, 1}, 300, 0, true);
    expectSameFitOfColumn(column);
}

// Columns dense enough for dense passes, from the probes' threshold
// (FitPolicy::kProbedRows) on, whose first sweep finds whether the weights
// all have one bit pattern, which the whole-column and revisit passes after
// it take as known: all alike, or alike but for one row at the top or the
// bottom, at a lane's first or last row, at a block's edge or among the rows
// left over after the lanes; the odd one of other bits (2 among 1), of the
// other sign of 0, or a NaN. A falling trend pools in ever longer runs,
// which its last passes add in closed form, so that a weight taken as equal
// that is not changes their totals. Below the threshold the weights are
// compared as the passes meet them.
TEST_P(IsotonicColumnsDifferential, DenseColumnsWhoseWeightsAreAlikeButForOneRow) {
    const int lanes = pathSet().paths.denseLanes;
    const int32_t blockRows = FitPolicy::kDensePassBlockRows;
    const struct {
        const char* name;
        double common, odd;
    } kinds[] = {{"2 among 1", 1.0, 2.0}, {"-0 among +0", 0.0, -0.0}, {"a NaN among 1", 1.0, kNaN}};
    Random random(25);
    for (int32_t m :
         {FitPolicy::kProbedRows - 1, FitPolicy::kProbedRows, FitPolicy::kProbedRows + 3, 2 * blockRows + 3}) {
        // The rows where a block, a lane or the rows left over begin and end.
        std::vector<int32_t> odd = {-1};  // none
        for (int32_t start = 0; start < m; start += blockRows) {
            const int32_t rows = std::min(blockRows, m - start), laneLength = rows / lanes;
            for (int k = 0; k <= lanes; ++k)
                for (int32_t row : {start + k * laneLength - 1, start + k * laneLength})
                    if (row >= 0 && row < m) odd.push_back(row);
            odd.push_back(start + rows - 1);
        }
        for (bool falling : {false, true}) {
            for (const auto& kind : kinds) {
                for (int32_t row : odd) {
                    SCOPED_TRACE(std::string(falling ? "a falling trend" : "a random walk") + ", " + kind.name +
                                 " in row " + std::to_string(row) + ", m = " + std::to_string(m));
                    const std::vector<double> y =
                        falling ? generate(m, [&](int32_t i) { return -4.0 * i / m + random.normal(); })
                                : valueFamily("random walk").make(random, m);
                    std::vector<double> w(m, kind.common);
                    if (row >= 0) w[row] = kind.odd;
                    expectSameColumnFit(y, w);
                    if (HasFailure()) return;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PathSets, IsotonicColumnsDifferential, testing::ValuesIn(pathSetsToTest()),
                         [](const testing::TestParamInfo<PathSet>& instance) {
                             return std::string(instance.param.name);
                         });

}  // namespace
