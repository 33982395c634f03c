// The dense pass against the straightforward fit, bit for bit: columns
// fitted by dense passes alone, until one replaces nothing, must come out as
// the plain passes leave them. Each path the dispatch can choose is forced,
// and blocks are made small so that runs cross lane and block edges.
#include "dense_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fit_paths.h"
#include "reference_cores.h"
#include "support.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Random = std::mt19937_64;

double normal(Random& random) { return std::normal_distribution<double>(0, 1)(random); }
int32_t below(Random& random, int32_t count) { return std::uniform_int_distribution<int32_t>(0, count - 1)(random); }

struct Path {
    DensePassPath path;
    const char* name;
};

const Path kPaths[] = {{DensePassPath::twoLanes, "two lanes"}, {DensePassPath::fourLanes, "four lanes"}};

// Whether `path` must run here, by the build and the processor's own report.
bool pathMustRun(DensePassPath path) {
    if (!kDensePassBuilt) return false;
    return path != DensePassPath::fourLanes || (kFourLanesBuilt && processorReportsAvx2());
}

// Whether a test forces `path`: where the processor offers a path, its
// dispatch must let the test force it (a failure, not a skip), and where it
// does not, the pass must be refused (it would die of an illegal
// instruction).
bool forced(const Path& path) {
    const bool runs = kDensePassBuilt && runsHere({path.path, RevisitSums::chosen, LastRunSums::rowByRow});
    const bool mustRun = pathMustRun(path.path);
    if (!runs) {
        std::vector<double> y = {3, 1}, w = {1, 1};
        EXPECT_EQ(replaceRunsDensely(y.data(), w.data(), 2, path.path), -1) << path.name << " not refused";
        EXPECT_EQ(y, (std::vector<double>{3, 1}));
    }
    EXPECT_EQ(runs, mustRun) << "the dispatch says the dense pass with " << path.name
                             << (runs ? " runs" : " does not run") << " on this processor";
    return runs && mustRun;
}

// The dispatch decision itself, against the processor's own feature bits:
// natively on a processor with AVX2 both say yes, under an emulated one
// without it (the baseline-processor leg) both say no.
TEST(DensePass, DispatchAsksTheProcessorForAvx2) {
    EXPECT_EQ(thisProcessor().avx2, processorReportsAvx2());
    for (const Path& path : kPaths) forced(path);
    std::printf("The processor %s AVX2.\n", processorReportsAvx2() ? "has" : "lacks");
}

// Fits by dense passes alone, `passes` of them to a sweep, and compares with
// the straightforward fit.
void expectSameAsPlain(const std::vector<double>& y, const std::vector<double>& w, DensePassPath path,
                       int32_t rowsPerLane, int passes = 1) {
    const int32_t m = static_cast<int32_t>(y.size());
    std::vector<double> dense = y, plain = y;
    reference::fitColumn(plain.data(), w.data(), m);
    // A column free of NaN takes at most m passes that replace anything;
    // with NaN the plain passes end too (a NaN row is never replaced).
    int64_t made = 0;
    while (replaceRunsDensely(dense.data(), w.data(), m, path, rowsPerLane, passes) > 0 && made <= m + 1)
        made += passes;
    ASSERT_LE(made, m + 1) << "the passes did not end";
    for (int32_t i = 0; i < m; ++i)
        ASSERT_EQ(bitsOf(dense[i]), bitsOf(plain[i])) << "row " << i << ": got " << dense[i] << ", plain " << plain[i];
}

using Values = std::function<double(Random&, int32_t, int32_t)>;

struct NamedValues {
    const char* name;
    Values value;
};

const NamedValues kValues[] = {
    {"trend plus noise", [](Random& r, int32_t i, int32_t m) { return double(i) / m + normal(r); }},
    {"ties on an eighth grid", [](Random& r, int32_t i, int32_t) { return (below(r, 9) - 4 + i / 16) / 8.0; }},
    {"reversed", [](Random&, int32_t i, int32_t m) { return double(m - i); }},
    {"staircase", [](Random&, int32_t i, int32_t m) { return i == m - 1 ? 0.0 : double(i + 1); }},
    {"long decreasing stretches",
     [](Random& r, int32_t i, int32_t) { return (i / 40) * 0.5 - (i % 40) * 0.01 + 0.001 * below(r, 2); }},
    {"calibration labels",
     [](Random& r, int32_t i, int32_t m) {
         return std::ldexp(double(r() >> 11), -53) < 1 / (1 + std::exp(4 - 8.0 * i / m)) ? 1.0 : 0.0;
     }},
    {"signed zeros among small integers",
     [](Random& r, int32_t i, int32_t) {
         const int32_t kind = below(r, 5);
         return kind == 0 ? 0.0 : kind == 1 ? -0.0 : double(below(r, 3) - 1 + i / 50);
     }},
    {"noise with NaN and infinities",
     [](Random& r, int32_t, int32_t) {
         const double special[] = {kNaN, -kNaN, kInf, -kInf};
         return below(r, 25) == 0 ? special[below(r, 4)] : normal(r);
     }},
    // +-1 cancel exactly: means of +0 (-0 with negative weights) beside
    // zeros of either sign, runs whose ends are equal but not the same bits.
    {"signed zeros",
     [](Random& r, int32_t, int32_t) {
         const double pick[] = {0.0, -0.0, 0.0, -0.0, 1.0, -1.0};
         return pick[below(r, 6)];
     }},
};

const NamedValues kWeights[] = {
    {"unit", [](Random&, int32_t, int32_t) { return 1.0; }},
    {"random positive", [](Random& r, int32_t, int32_t) { return 0.01 + 2 * std::ldexp(double(r() >> 11), -53); }},
    {"zero, negative and mixed",
     [](Random& r, int32_t, int32_t) {
         const int32_t kind = below(r, 6);
         return kind == 0 ? 0.0 : kind == 1 ? -0.5 * normal(r) : kind == 2 ? -1.0 : 1.0 + below(r, 3);
     }},
    {"with NaN and infinities",
     [](Random& r, int32_t, int32_t) {
         const double special[] = {kNaN, std::nan("7"), kInf, -kInf, 0.0};
         return below(r, 30) == 0 ? special[below(r, 5)] : 1.0;
     }},
};

std::vector<double> make(Random& random, const Values& value, int32_t m) {
    std::vector<double> column(m);
    for (int32_t i = 0; i < m; ++i) column[i] = value(random, i, m);
    return column;
}

TEST(DensePass, EveryPathMatchesThePlainPassesAcrossLaneAndBlockEdges) {
    Random random(31);
    for (const Path& path : kPaths) {
        if (!forced(path)) {
            std::printf("The dense pass with %s does not run here.\n", path.name);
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
                        const NamedValues& values = kValues[pairing % std::size(kValues)];
                        const NamedValues& weights = kWeights[pairing / std::size(kValues)];
                        SCOPED_TRACE(std::string(path.name) + ", " + std::to_string(passes) + " passes a sweep, " +
                                     std::to_string(rowsPerLane) + " rows a lane, m = " + std::to_string(m) + ", " +
                                     values.name + " with " + weights.name + " weights");
                        const std::vector<double> y = make(random, values.value, m);
                        const std::vector<double> w = make(random, weights.value, m);
                        expectSameAsPlain(y, w, path.path, rowsPerLane, passes);
                        if (HasFailure()) return;
                    }
                }
            }
        }
    }
}

// NaNs between rows that would pool if a NaN continued a run: above a
// lower row, below a higher one, and both. Each NaN ends every run it meets,
// so one pass replaces only the two-row runs beside them, and what it leaves
// is the fit. A pass that let a NaN continue a run would pool it (a NaN
// mean) and, pass after pass, never end: one pass, checked on its bits,
// shows it at once.
TEST(DensePass, ANaNEndsEveryRunItMeets) {
    const double nans[] = {kNaN, -kNaN, std::nan("3")};
    for (const Path& path : kPaths) {
        if (!forced(path)) continue;
        for (int32_t rowsPerLane : {1, 3, 0}) {
            for (int32_t shift = 0; shift < 4; ++shift) {
                SCOPED_TRACE(std::string(path.name) + ", " + std::to_string(rowsPerLane) + " rows a lane, " +
                             std::to_string(shift) + " rising rows first");
                std::vector<double> y, w;
                for (int32_t i = 0; i < shift; ++i) y.push_back(-100.0 + i);
                int64_t twoRowRuns = 0;
                for (int32_t unit = 0; unit < 12; ++unit) {
                    const double level = 10.0 * unit, nan = nans[unit % 3];
                    for (double v : {level + 3, nan, level + 1, level + 2.5, level + 2, nan, level + 5, level + 4})
                        y.push_back(v);
                    twoRowRuns += 2;
                }
                for (size_t i = 0; i < y.size(); ++i) w.push_back(1.0 + double(i % 3));
                const int32_t m = static_cast<int32_t>(y.size());
                std::vector<double> dense = y, plain = y;
                reference::fitColumn(plain.data(), w.data(), m);
                EXPECT_EQ(replaceRunsDensely(dense.data(), w.data(), m, path.path, rowsPerLane), twoRowRuns);
                for (int32_t i = 0; i < m; ++i)
                    ASSERT_EQ(bitsOf(dense[i]), bitsOf(plain[i]))
                        << "row " << i << ": got " << dense[i] << ", the fit is " << plain[i];
            }
        }
    }
}

// A NaN or an infinity in every row, in the values or in the weights, of
// columns that pool in several passes; and long columns of several blocks.
TEST(DensePass, SpecialValuesInEveryRowAndLongColumns) {
    Random random(32);
    for (const Path& path : kPaths) {
        if (!forced(path)) continue;
        for (int32_t m : {9, 17}) {
            for (double special : {kNaN, -kNaN, std::nan("5"), kInf, -kInf, 0.0}) {
                for (int32_t row = 0; row < m; ++row) {
                    for (bool inWeights : {false, true}) {
                        for (int passes : {1, 2}) {
                            SCOPED_TRACE(std::string(path.name) + ", m = " + std::to_string(m) + ", row " +
                                         std::to_string(row) + (inWeights ? " of the weights" : " of the values") +
                                         ", " + std::to_string(passes) + " passes a sweep");
                            std::vector<double> y = make(random, kValues[3].value, m), w(m, 1.0);
                            (inWeights ? w : y)[row] = special;
                            expectSameAsPlain(y, w, path.path, 2, passes);
                            if (HasFailure()) return;
                        }
                    }
                }
            }
        }
        // Long columns, one pass or two to a sweep by turns.
        for (int32_t m : {5000, 40000}) {
            for (size_t v : {0, 1, 4, 5}) {
                SCOPED_TRACE(std::string(path.name) + ", m = " + std::to_string(m) + ", " + kValues[v].name);
                const std::vector<double> y = make(random, kValues[v].value, m);
                const std::vector<double> w = make(random, kWeights[v % 4].value, m);
                expectSameAsPlain(y, w, path.path, 0, 1 + int(v % 2));
                if (HasFailure()) return;
            }
        }
    }
}

}  // namespace
