// The fast projection against its straightforward form, bit for bit, in
// place and into a distinct buffer, and its element-wise kernels against
// each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "project_simplex.h"
#include "reference_cores.h"
#include "simplex_lanes.h"
#include "support.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();
const double denormMin = std::numeric_limits<double>::denorm_min();

using Random = std::mt19937_64;

// Checks the fast form against the straightforward one on y and a: into a
// distinct buffer (whose old contents must not matter, and with the source
// left as it was) and in place.
void expectSameAsReference(const std::vector<double>& y, double a) {
    const auto n = static_cast<uint32_t>(y.size());
    std::vector<double> expected(n, -3.0), actual(n, nan), source = y;
    reference::projectSimplex(y.data(), expected.data(), n, a);
    projectSimplex(source.data(), actual.data(), n, a);
    EXPECT_EQ(bitsOf(actual), bitsOf(expected)) << "into a distinct buffer";
    EXPECT_EQ(bitsOf(source), bitsOf(y)) << "the source was changed";

    std::vector<double> expectedInPlace = y, actualInPlace = y;
    reference::projectSimplex(expectedInPlace.data(), expectedInPlace.data(), n, a);
    projectSimplex(actualInPlace.data(), actualInPlace.data(), n, a);
    EXPECT_EQ(bitsOf(actualInPlace), bitsOf(expectedInPlace)) << "in place";
}

struct Distribution {
    const char* name;
    std::function<std::vector<double>(size_t, Random&)> make;
};

std::vector<double> gaussian(size_t n, Random& random) {
    std::normal_distribution<double> value(0, 1);
    std::vector<double> y(n);
    for (double& element : y) element = value(random);
    return y;
}

// Applies `f` to each element of Gaussian data.
template <typename F>
std::vector<double> shapedGaussian(size_t n, Random& random, F f) {
    std::vector<double> y = gaussian(n, random);
    for (double& element : y) element = f(element, random);
    return y;
}

const std::vector<Distribution>& distributions() {
    static const std::vector<Distribution> all = {
        {"Gaussian", gaussian},
        {"Uniform",
         [](size_t n, Random& random) {
             std::uniform_real_distribution<double> value(0, 1);
             std::vector<double> y(n);
             for (double& element : y) element = value(random);
             return y;
         }},
        {"SortedAscending",
         [](size_t n, Random& random) {
             std::vector<double> y = gaussian(n, random);
             std::sort(y.begin(), y.end());
             return y;
         }},
        {"SortedDescending",
         [](size_t n, Random& random) {
             std::vector<double> y = gaussian(n, random);
             std::sort(y.begin(), y.end(), std::greater<double>());
             return y;
         }},
        {"TiesOnEighths", [](size_t n, Random& random) {
             return shapedGaussian(n, random, [](double v, Random&) { return std::round(v * 8) / 8; });
         }},
        {"AllEqual", [](size_t n, Random&) { return std::vector<double>(n, 2.0); }},
        {"Negative", [](size_t n, Random& random) {
             return shapedGaussian(n, random, [](double v, Random&) { return -std::fabs(v) - 1; });
         }},
        {"Huge", [](size_t n, Random& random) {
             return shapedGaussian(n, random, [](double v, Random&) { return v * 1e307; });
         }},
        {"Tiny", [](size_t n, Random& random) {
             return shapedGaussian(n, random, [](double v, Random&) { return v * 1e-300; });
         }},
        {"Subnormal", [](size_t n, Random& random) {
             return shapedGaussian(n, random, [](double v, Random&) {
                 return std::round(v * 64) * denormMin;
             });
         }},
        {"MixedMagnitudes", [](size_t n, Random& random) {
             return shapedGaussian(n, random, [](double v, Random& r) {
                 return std::ldexp(v, std::uniform_int_distribution<int>(-1070, 1020)(r));
             });
         }},
        // Zeros of either sign among +-1: every element at or below tau is
        // +0, whatever the sign of the zero it replaces.
        {"SignedZeros", [](size_t n, Random& random) {
             const double pick[] = {0.0, -0.0, 0.0, -0.0, 1.0, -1.0};
             std::uniform_int_distribution<size_t> choice(0, std::size(pick) - 1);
             std::vector<double> y(n);
             for (double& element : y) element = pick[choice(random)];
             return y;
         }},
        {"SparseNonFinite", [](size_t n, Random& random) {
             return shapedGaussian(n, random, [](double v, Random& r) {
                 const unsigned pick = std::uniform_int_distribution<unsigned>(0, 199)(r);
                 return pick == 0 ? nan : pick == 1 ? inf : pick == 2 ? -inf : v;
             });
         }},
    };
    return all;
}

// 1e6: most elements survive; 1e-300 and 1e300 are lost against most
// elements in the subtraction.
const std::vector<double> radii = {1, 0.5, 0, -1, nan, 1e6, 1e-300, 1e300, inf, -inf, 3, -0.0};

// Every length up to a few thousand, each with a distribution and a radius
// taken in turn, so that every pair meets many lengths, and lengths on
// either side of every multiple of the kernels' group.
TEST(ProjectionDifferential, EveryLengthUpToAFewThousand) {
    Random random(11);
    const size_t kinds = distributions().size();
    for (size_t n = 0; n <= 2100; ++n) {
        const Distribution& d = distributions()[n % kinds];
        const double a = radii[(n / kinds) % radii.size()];
        SCOPED_TRACE(std::string(d.name) + " n=" + std::to_string(n) + " a=" + std::to_string(a));
        expectSameAsReference(d.make(n, random), a);
    }
}

// Large inputs, where the output skips blocks with no admitted element
// and, from 2^20 elements on, is streamed past the cache.
TEST(ProjectionDifferential, LargeInputs) {
    struct Large {
        const char* distribution;
        size_t n;
    };
    const Large cases[] = {{"Gaussian", 100000},        {"Uniform", 100000},
                           {"SortedAscending", 100000}, {"Gaussian", 1000000},
                           {"Uniform", 1000000},        {"Gaussian", (1u << 20) + 3}};
    Random random(12);
    for (const Large& c : cases) {
        const Distribution& d = *std::find_if(
            distributions().begin(), distributions().end(),
            [&](const Distribution& candidate) { return candidate.name == std::string(c.distribution); });
        const std::vector<double> y = d.make(c.n, random);
        for (double a : {1.0, 1e5}) {
            SCOPED_TRACE(std::string(d.name) + " n=" + std::to_string(c.n) + " a=" + std::to_string(a));
            expectSameAsReference(y, a);
        }
    }
}

// NaN and +-Inf in every position of short vectors, for radii that end tau
// finite, at +Inf and at NaN.
TEST(ProjectionDifferential, NonFiniteInEveryPosition) {
    Random random(13);
    for (size_t n = 1; n <= 27; ++n) {
        const std::vector<double> base = gaussian(n, random);
        for (double special : {nan, inf, -inf}) {
            for (size_t position = 0; position < n; ++position) {
                std::vector<double> y = base;
                y[position] = special;
                for (double a : {1.0, 0.0, -1.0, 100.0, nan}) {
                    SCOPED_TRACE("n=" + std::to_string(n) + " value " + std::to_string(special) +
                                 " at " + std::to_string(position) + " a=" + std::to_string(a));
                    expectSameAsReference(y, a);
                }
            }
        }
    }
}

#if SIMPLEX_LANES_SSE2
// Values that compare every way against the thresholds below.
std::vector<double> mixedValues(size_t n, Random& random) {
    const double pool[] = {nan, -nan, inf, -inf, 0.0, -0.0, 1.0, 1.5, -1.0, denormMin, 1e308};
    std::uniform_int_distribution<size_t> pick(0, std::size(pool));
    std::normal_distribution<double> value(0, 1);
    std::vector<double> y(n);
    for (double& element : y) {
        const size_t k = pick(random);
        element = k < std::size(pool) ? pool[k] : value(random);
    }
    return y;
}

TEST(ProjectionLanes, GroupTestsAreTheSameInBothSets) {
    Random random(14);
    for (double tau : {nan, -inf, inf, 0.0, -0.0, 1.0, 1.5, denormMin}) {
        for (int trial = 0; trial < 300; ++trial) {
            const std::vector<double> y = mixedValues(kLaneGroup, random);
            SCOPED_TRACE("tau=" + std::to_string(tau) + " trial " + std::to_string(trial));
            EXPECT_EQ(sse2_lanes::anyGreater(y.data(), tau), portable_lanes::anyGreater(y.data(), tau));
            EXPECT_EQ(sse2_lanes::allGreater(y.data(), tau), portable_lanes::allGreater(y.data(), tau));
        }
    }
}

// One element above tau is found wherever it is and wherever a NaN is
// beside it; with everything above tau, one NaN or one element at tau
// anywhere makes the group not all greater.
TEST(ProjectionLanes, GroupTestsSeeEveryPosition) {
    for (int above = 0; above < kLaneGroup; ++above) {
        for (int other = 0; other < kLaneGroup; ++other) {
            SCOPED_TRACE("above tau at " + std::to_string(above) + ", other at " +
                         std::to_string(other));
            std::vector<double> y(kLaneGroup, -1.0);
            y[other] = nan;
            y[above] = 2.0;
            EXPECT_EQ(sse2_lanes::anyGreater(y.data(), 1.0), true);
            y[above] = 1.0;
            EXPECT_EQ(sse2_lanes::anyGreater(y.data(), 1.0), false);

            std::vector<double> high(kLaneGroup, 3.0);
            EXPECT_EQ(sse2_lanes::allGreater(high.data(), 1.0), true);
            high[other] = other == above ? 1.0 : nan;
            EXPECT_EQ(sse2_lanes::allGreater(high.data(), 1.0), false);
        }
    }
}

// Every length and both alignments of the destination, cached and streamed,
// into a distinct buffer and in place.
TEST(ProjectionLanes, ProjectAndFillZeroAreTheSameInBothSets) {
    Random random(15);
    for (double tau : {nan, -inf, inf, 0.0, 1.0, -2.5}) {
        for (size_t count = 0; count <= 19; ++count) {
            for (size_t offset : {0, 1}) {
                for (bool stream : {false, true}) {
                    SCOPED_TRACE("tau=" + std::to_string(tau) + " count=" + std::to_string(count) +
                                 " offset=" + std::to_string(offset) + " stream=" + std::to_string(stream));
                    const std::vector<double> y = mixedValues(count + offset, random);
                    std::vector<double> expected(count + offset, 7.0), actual = expected;
                    portable_lanes::project(y.data() + offset, expected.data() + offset, count, tau, false);
                    sse2_lanes::project(y.data() + offset, actual.data() + offset, count, tau, stream);
                    sse2_lanes::finishStreaming();
                    EXPECT_EQ(bitsOf(actual), bitsOf(expected)) << "project";

                    std::vector<double> inPlace = y;
                    sse2_lanes::project(inPlace.data() + offset, inPlace.data() + offset, count, tau, stream);
                    sse2_lanes::finishStreaming();
                    std::copy(y.begin(), y.begin() + offset, expected.begin());
                    EXPECT_EQ(bitsOf(inPlace), bitsOf(expected)) << "project in place";

                    std::vector<double> zeros = y;
                    sse2_lanes::fillZero(zeros.data() + offset, count, stream);
                    sse2_lanes::finishStreaming();
                    std::vector<double> zerosExpected = y;
                    portable_lanes::fillZero(zerosExpected.data() + offset, count, false);
                    EXPECT_EQ(bitsOf(zeros), bitsOf(zerosExpected)) << "fillZero";
                }
            }
        }
    }
}
#endif

}  // namespace
