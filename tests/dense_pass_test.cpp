// The dense pass against the straightforward fit, bit for bit: columns
// fitted by dense passes alone, until one replaces nothing, must come out as
// the plain passes leave them. Each path the dispatch can choose is forced,
// and blocks are made small so that runs cross lane and block edges.
#include "dense_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "column_families.h"
#include "fit_paths.h"
#include "reference_cores.h"
#include "support.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The path sets of the table whose dense passes differ: those that sum
// long runs row by row, one for each lane count.
std::vector<PathSet> densePathSets() {
    std::vector<PathSet> sets;
    for (const PathSet& set : kPathSets)
        if (!set.paths.binadeSums) sets.push_back(set);
    return sets;
}

// Whether `set` must run here, by the table and the processor's own report.
bool pathMustRun(const PathSet& set) {
    return kVectorsBuilt && set.built && (!set.needsAvx2 || processorReportsAvx2());
}

// Whether a test forces the dense passes of `set`: where the processor
// offers its lanes, the dispatch must let the test force them (a failure,
// not a skip); where it does not, they are not run (they would die of an
// illegal instruction).
bool forced(const PathSet& set) {
    const bool runs = kVectorsBuilt && runsHere(set.paths);
    const bool mustRun = pathMustRun(set);
    EXPECT_EQ(runs, mustRun) << "the dispatch says the dense pass of " << set.name << (runs ? " runs" : " does not run")
                             << " on this processor";
    return runs && mustRun;
}

// The dispatch decision itself, against the processor's own feature bits:
// natively on a processor with AVX2 both say yes, under an emulated one
// without it (the baseline-processor leg) both say no.
TEST(DensePass, DispatchAsksTheProcessorForAvx2) {
    EXPECT_EQ(thisProcessor().avx2, processorReportsAvx2());
    for (const PathSet& set : densePathSets()) forced(set);
    std::printf("The processor %s AVX2.\n", processorReportsAvx2() ? "has" : "lacks");
}

// Whether every weight has the bits of the first, compared one by one (the
// bits themselves: NaN payloads count, and +0 and -0 differ).
bool allHaveTheFirstBits(const std::vector<double>& w) {
    return std::all_of(w.begin(), w.end(), [&](double x) { return std::memcmp(&x, w.data(), sizeof x) == 0; });
}

// Fits by dense passes alone, `passes` of them to a sweep, and compares with
// the straightforward fit. The first sweep also says whether the weights
// all have the first one's bits, which must be so.
void expectSameAsPlain(const std::vector<double>& y, const std::vector<double>& w, const FitPaths& paths,
                       int32_t rowsPerLane, int passes = 1) {
    FitPolicy policy{paths};
    policy.rowsPerLane = rowsPerLane;
    const int32_t m = static_cast<int32_t>(y.size());
    std::vector<double> dense = y, plain = y;
    reference::fitColumn(plain.data(), w.data(), m);
    bool weightsEqual = !allHaveTheFirstBits(w);
    // A column free of NaN takes at most m passes that replace anything;
    // with NaN the plain passes end too (a NaN row is never replaced).
    int64_t made = 0;
    while (replaceRunsDensely(dense.data(), w.data(), m, policy, passes, made == 0 ? &weightsEqual : nullptr) > 0 &&
           made <= m + 1)
        made += passes;
    ASSERT_LE(made, m + 1) << "the passes did not end";
    EXPECT_EQ(weightsEqual, allHaveTheFirstBits(w)) << "whether the weights all have the first one's bits";
    for (int32_t i = 0; i < m; ++i)
        ASSERT_EQ(bitsOf(dense[i]), bitsOf(plain[i])) << "row " << i << ": got " << dense[i] << ", plain " << plain[i];
}

// The families of values the dense passes are tested on, each with its
// knob: ties rise every 16 rows, and one row in 25 is a NaN or an infinity.
struct DenseValues {
    const char* name;
    std::optional<int> knob;
    std::vector<double> make(Random& random, int32_t m) const {
        const ValueFamily& family = valueFamily(name);
        return family.make(random, m, knob.value_or(family.knob), family.hold);
    }
};

const DenseValues kValues[] = {
    {"trend plus noise", {}},
    {"ties on an eighth grid", 0},
    {"reversed", {}},
    {"staircase", {}},
    {"long decreasing stretches", {}},
    {"calibration labels", {}},
    {"signed zeros among small integers", {}},
    {"NaNs and infinities on a trend", 9},
    {"signed zeros", {}},
};

const char* const kWeights[] = {"unit", "random positive", "zero and negative among positive",
                                "with NaN and infinities"};

TEST(DensePass, EveryPathMatchesThePlainPassesAcrossLaneAndBlockEdges) {
    Random random(31);
    for (const PathSet& set : densePathSets()) {
        if (!forced(set)) {
            std::printf("The dense pass of %s does not run here.\n", set.name);
            continue;
        }
        // Blocks of a few rows, which runs cross at every length; then every
        // length up to a few hundred in blocks of the usual size, one pairing
        // of values and weights per length, the pairings taken in turn. Each
        // with one pass to a sweep and with two, the second following the
        // first over the rows it has settled.
        for (int passes : {1, 2}) {
            for (int32_t rowsPerLane : {1, 3, 0}) {
                const int32_t longest = rowsPerLane == 0 ? 320 : 90;
                for (int32_t m = 0; m <= longest; ++m) {
                    for (size_t pairing = 0; pairing < std::size(kValues) * std::size(kWeights); ++pairing) {
                        if (rowsPerLane == 0 && pairing % 7 != size_t(m) % 7) continue;
                        const DenseValues& values = kValues[pairing % std::size(kValues)];
                        const char* weights = kWeights[pairing / std::size(kValues)];
                        SCOPED_TRACE(std::string(set.name) + ", " + std::to_string(passes) + " passes a sweep, " +
                                     std::to_string(rowsPerLane) + " rows a lane, m = " + std::to_string(m) + ", " +
                                     values.name + " with " + weights + " weights");
                        const std::vector<double> y = values.make(random, m);
                        const std::vector<double> w = weightFamily(weights).make(random, m);
                        expectSameAsPlain(y, w, set.paths, rowsPerLane, passes);
                        if (HasFailure()) return;
                    }
                }
            }
        }
    }
}

// A NaN or an infinity in every row, in the values or in the weights, of
// columns that pool in several passes, in lanes of two rows, and of five (a
// whole group of four rows, loaded together, and a row alone); and long
// columns of several blocks.
TEST(DensePass, SpecialValuesInEveryRowAndLongColumns) {
    Random random(32);
    for (const PathSet& set : densePathSets()) {
        if (!forced(set)) continue;
        for (auto [m, rowsPerLane] : {std::pair{9, 2}, {17, 2}, {23, 5}}) {
            for (double special : {kNaN, -kNaN, std::nan("5"), kInf, -kInf, 0.0}) {
                for (int32_t row = 0; row < m; ++row) {
                    for (bool inWeights : {false, true}) {
                        for (int passes : {1, 2}) {
                            SCOPED_TRACE(std::string(set.name) + ", m = " + std::to_string(m) + ", " +
                                         std::to_string(rowsPerLane) + " rows a lane, row " + std::to_string(row) +
                                         (inWeights ? " of the weights" : " of the values") + ", " +
                                         std::to_string(passes) + " passes a sweep");
                            std::vector<double> y = valueFamily("staircase").make(random, m), w(m, 1.0);
                            (inWeights ? w : y)[row] = special;
                            expectSameAsPlain(y, w, set.paths, rowsPerLane, passes);
                            if (HasFailure()) return;
                        }
                    }
                }
            }
        }
        // Long columns, one pass or two to a sweep by turns.
        for (int32_t m : {5000, 40000}) {
            for (size_t v : {0, 1, 4, 5}) {
                SCOPED_TRACE(std::string(set.name) + ", m = " + std::to_string(m) + ", " + kValues[v].name + " with " +
                             kWeights[v % 4] + " weights");
                const std::vector<double> y = kValues[v].make(random, m);
                const std::vector<double> w = weightFamily(kWeights[v % 4]).make(random, m);
                expectSameAsPlain(y, w, set.paths, 0, 1 + int(v % 2));
                if (HasFailure()) return;
            }
        }
    }
}

// Small columns whose runs try the walk's two comparisons, the row below
// continuing a run and a run's ends differing, and the means' sum that
// says whether a mean came out NaN: runs of +0 and -0 (ends equal), runs
// from or to an infinity, NaN rows, means of 0/0, of NaN and infinite
// weights, and of +inf beside -inf with no NaN among them. Each is slid
// down a column of rising rows, so that it meets every lane's and block's
// first and last rows and the rows below the lanes.
TEST(DensePass, SignedZerosInfinitiesAndNaNsAtLaneAndBlockEdges) {
    struct Case {
        const char* name;
        std::vector<double> y, w;
    };
    const double z = -0.0;
    const Case cases[] = {
        {"runs of signed zeros", {1, 0, z, 0, z, z, 0, -1, 2, z, 0, z}, {}},
        {"signed zeros with -0 weights", {0, z, 0, 0, z, 3, z, 0}, {z, z, 1, z, 2, z, z, z}},
        {"runs from and to infinities", {kInf, kInf, 5, -kInf, -kInf, kInf, 3, 3, -kInf, kInf, -kInf}, {}},
        {"infinite means of both signs", {kInf, 1, 5, -kInf, kInf, 2, 7, -kInf}, {}},
        {"NaN rows", {3, kNaN, 2, 1, kNaN, kNaN, 5, 4, 4, kNaN, 1, 0}, {}},
        {"means of 0/0", {4, 3, 2, 5, 1, 6, 6, 2}, {1, -1, 0, 0, 0, 2, -2, 0}},
        {"NaN and infinite weights",
         {4, 3, 2, 5, 1, 6, 6, 2, 9, 8},
         {1, kNaN, -kNaN, kInf, -kInf, 1, std::nan("5"), kNaN, kInf, 1}},
    };
    for (const PathSet& set : densePathSets()) {
        if (!forced(set)) continue;
        for (const Case& c : cases) {
            for (int32_t rowsPerLane : {1, 2, 3, 5}) {
                for (int32_t shift = 0; shift < 12; ++shift) {
                    for (int passes : {1, 2}) {
                        SCOPED_TRACE(std::string(set.name) + ", " + c.name + " after " + std::to_string(shift) +
                                     " rising rows, " + std::to_string(rowsPerLane) + " rows a lane, " +
                                     std::to_string(passes) + " passes a sweep");
                        std::vector<double> y, w;
                        for (int32_t i = 0; i < shift; ++i) y.push_back(-1000.0 + i);
                        y.insert(y.end(), c.y.begin(), c.y.end());
                        w.assign(shift, 1.0);
                        if (c.w.empty())
                            w.resize(y.size(), 1.0);
                        else
                            w.insert(w.end(), c.w.begin(), c.w.end());
                        for (int32_t i = 0; i < 5; ++i) {
                            y.push_back(1000.0 + i);
                            w.push_back(1.0);
                        }
                        expectSameAsPlain(y, w, set.paths, rowsPerLane, passes);
                        if (HasFailure()) return;
                    }
                }
            }
        }
    }
}

// The first sweep's answer to whether every weight has the bits of w[0],
// where one weight does not: at every row of short columns in blocks of a
// row or three a lane (the first and last rows of every lane and block, and
// the rows left over after the lanes), and at the edges of the lanes and
// blocks of long ones; against weights of every row alike. The odd weight
// differs by its bits alone where it is -0 among +0 or a NaN of another
// payload. The sweep that answers must make the passes that one that does
// not makes.
TEST(DensePass, TheFirstSweepFindsWhetherEveryWeightHasTheFirstOnesBits) {
    const struct {
        const char* name;
        double common, odd;
    } kinds[] = {
        {"2 among 1", 1.0, 2.0},      {"1 among an ulp above 1", std::nextafter(1.0, 2.0), 1.0},
        {"-0 among +0", 0.0, -0.0},   {"+0 among -0", -0.0, 0.0},
        {"a NaN among 1", 1.0, kNaN}, {"a NaN of another payload", std::nan("7"), -std::nan("12")},
    };
    Random random(33);
    for (const PathSet& set : densePathSets()) {
        if (!forced(set)) continue;
        auto expectAnswer = [&](const std::vector<double>& w, int32_t rowsPerLane, int passes, bool equal) {
            FitPolicy policy{set.paths};
            policy.rowsPerLane = rowsPerLane;
            const int32_t m = static_cast<int32_t>(w.size());
            const std::vector<double> y = valueFamily("trend plus noise").make(random, m);
            std::vector<double> noting = y, plain = y;
            bool weightsEqual = !equal;
            const int64_t runs = replaceRunsDensely(noting.data(), w.data(), m, policy, passes, &weightsEqual);
            EXPECT_EQ(weightsEqual, equal);
            EXPECT_EQ(runs, replaceRunsDensely(plain.data(), w.data(), m, policy, passes, nullptr));
            EXPECT_EQ(bitsOf(noting), bitsOf(plain));
        };
        for (const auto& kind : kinds) {
            for (int passes : {1, 2}) {
                for (int32_t rowsPerLane : {1, 3}) {
                    for (int32_t m = 0; m <= 4 * 3 * 3 + 3; ++m) {
                        SCOPED_TRACE(std::string(set.name) + ", " + kind.name + ", " + std::to_string(rowsPerLane) +
                                     " rows a lane, m = " + std::to_string(m) + ", " + std::to_string(passes) +
                                     " passes a sweep");
                        expectAnswer(std::vector<double>(m, kind.common), rowsPerLane, passes, true);
                        for (int32_t odd = 0; odd < m && m >= 2; ++odd) {
                            std::vector<double> w(m, kind.common);
                            w[odd] = kind.odd;
                            expectAnswer(w, rowsPerLane, passes, false);
                            if (HasFailure()) return;
                        }
                    }
                }
            }
            // Blocks of the usual size: lanes of 256, 512 or 1024 rows, the
            // second block of 4099 rows full, a third of 3 rows.
            for (int32_t m : {256, 257, 259, 4099}) {
                const int32_t edges[] = {0,    1,    255,  256,  257,  258,  511,  512,
                                         1023, 1024, 1535, 1536, 2047, 2048, 4095, 4096};
                for (int32_t odd : edges) {
                    if (odd >= m) continue;
                    SCOPED_TRACE(std::string(set.name) + ", " + kind.name + ", m = " + std::to_string(m) + ", row " +
                                 std::to_string(odd));
                    std::vector<double> w(m, kind.common);
                    w[odd] = kind.odd;
                    expectAnswer(w, 0, 1, false);
                    w[odd] = kind.common;
                    w[m - 1] = kind.odd;
                    expectAnswer(w, 0, 1, false);
                    if (HasFailure()) return;
                }
                expectAnswer(std::vector<double>(m, kind.common), 0, 2, true);
            }
        }
    }
}

}  // namespace
