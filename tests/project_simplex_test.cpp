#include "project_simplex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

std::vector<double> projectInto(const std::vector<double>& y, double a) {
    std::vector<double> x(y.size(), -7.0);
    projectSimplex(y.data(), x.data(), static_cast<uint32_t>(y.size()), a);
    return x;
}

std::vector<double> projectInPlace(std::vector<double> y, double a) {
    projectSimplex(y.data(), y.data(), static_cast<uint32_t>(y.size()), a);
    return y;
}

struct ProjectionCase {
    const char* name;
    std::vector<double> y;
    double a;
    std::vector<double> x;
};

// Shown by its name in test output (printing its bytes would read padding).
void PrintTo(const ProjectionCase& c, std::ostream* os) { *os << c.name; }

class Projection : public testing::TestWithParam<ProjectionCase> {};

TEST_P(Projection, SameBitsIntoADistinctBufferAndInPlace) {
    const ProjectionCase& c = GetParam();
    EXPECT_EQ(bitsOf(projectInto(c.y, c.a)), bitsOf(c.x));
    EXPECT_EQ(bitsOf(projectInPlace(c.y, c.a)), bitsOf(c.x));
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Projection,
    testing::Values(
        ProjectionCase{"DropsTwoInOneScan", {0.5, 0.25, 1, -0.5, 1.5}, 1, {0, 0, 0.25, 0, 0.75}},
        ProjectionCase{"BackwardPassReadmits", {0, 0.875, 1.75}, 1, {0, 0.0625, 0.9375}},
        ProjectionCase{"DropsAnEntryEqualToTau", {0, 1, 1.5, 0.5, 2.5}, 2, {0, 0, 0.5, 0, 1.5}},
        ProjectionCase{"AllEqual", {2, 2, 2, 2}, 1, {0.25, 0.25, 0.25, 0.25}},
        ProjectionCase{"ResetsAtEquality", {-100, 1, 2}, 1, {0, 0, 1}},
        ProjectionCase{"OneElement", {5}, 1, {1}}),
    caseName<ProjectionCase>);

// Each tie decision of the passes, pinned to the bit. Taking the other side
// of a tie changes nothing in exact arithmetic, only which entries the later
// steps divide among; so each input is one whose steps below are all exact,
// while the other side of its tie brings a rounded quotient into tau.
INSTANTIATE_TEST_SUITE_P(
    TieDecisions, Projection,
    testing::Values(
        // tau = -8 - 7 = -15. -1 is admitted: tau = -15 + 14/2 = -8; the reset
        // test ties (-1 - 7 >= -8), so tau = -8 and -8 is set aside. 0 is
        // admitted: tau = -8 + 8/2 = -4; 0 - 7 < -4, no reset. The backward
        // pass leaves -8 (not > -4), no scan drops anything: x = y + 4.
        ProjectionCase{"ResetTestTies", {-8, -1, 0}, 7, {0, 3, 4}},
        // tau = 0 - 1 = -1. -1 ties with tau and is not admitted. 0 is: tau =
        // -1 + 1/2 = -0.5, no reset; no scan drops anything: x = y + 0.5.
        ProjectionCase{"AdmissionTies", {0, -1, 0}, 1, {0.5, 0, 0.5}},
        // tau = -3; -2 admitted (tau -2.5), -1 admitted (tau -2.5 + 1.5/3 =
        // -2), 2 admitted (tau -2 + 4/4 = -1) and the reset test ties (2 - 3
        // >= -1): tau = -1 with 0, -2, -1 set aside. Backward: -1 ties with
        // tau and stays out, -2 stays out, 0 comes back: tau = -1 + 1/2 =
        // -0.5. No scan drops anything: x = y + 0.5 on 0 and 2.
        ProjectionCase{"ReadmissionTies", {0, -2, -1, 2}, 3, {0.5, 0, 0, 2.5}},
        // All admitted, no reset: tau = -12, -9.5, -7, then -7 + 8/4 = -5.
        // The first scan drops -5, equal to tau (tau stays -5), then -7: tau
        // = -5 + 2/2 = -4; -2 and 1 stay. The second scan drops nothing.
        ProjectionCase{"EliminationKeepTies", {-5, -7, -2, 1}, 7, {0, 0, 2, 5}},
        // tau = 1 - (-Inf) = +Inf; Inf is not admitted and the scan drops 1
        // (tau = Inf + (Inf - 1)/0 = +Inf). The output pass compares Inf with
        // tau = Inf: not greater, so +0, not Inf - Inf = NaN.
        ProjectionCase{"OutputTiesAtInfinity", {1, inf}, -inf, {0, 0}}),
    caseName<ProjectionCase>);

// Cases whose threshold ends infinite or NaN: every element is +0.
INSTANTIATE_TEST_SUITE_P(
    NonFinite, Projection,
    testing::Values(ProjectionCase{"NegativeRadius", {0.5, 3, -1}, -1, {0, 0, 0}},
                    ProjectionCase{"ZeroRadius", {0.5, 3, -1}, 0, {0, 0, 0}},
                    ProjectionCase{"RadiusLostAgainstTheLargest", {1e20, 1, 2}, 1, {0, 0, 0}},
                    ProjectionCase{"NaNRadius", {1, 2, 3}, nan, {0, 0, 0}},
                    ProjectionCase{"InfiniteRadius", {1, 2, 3}, inf, {0, 0, 0}},
                    ProjectionCase{"NaNFirst", {nan, 1, 2}, 1, {0, 0, 0}},
                    ProjectionCase{"MinusInfinityFirst", {-inf, 1, 2}, 1, {0, 0, 0}},
                    ProjectionCase{"PlusInfinityLater", {1, inf, 2}, 1, {0, 0, 0}},
                    ProjectionCase{"PlusInfinityFirst", {inf, 1, 2}, 1, {0, 0, 0}}),
    caseName<ProjectionCase>);

TEST(Projection, LaterNaNOrMinusInfinityIsAsIfAbsent) {
    const std::vector<double> base = {0.5, 0.25, 1, -0.5, 1.5};
    const std::vector<double> expected = projectInto(base, 1);
    for (double odd : {nan, -inf}) {
        for (size_t at = 1; at <= base.size(); ++at) {
            SCOPED_TRACE("odd element at " + std::to_string(at));
            std::vector<double> y = base;
            y.insert(y.begin() + static_cast<std::ptrdiff_t>(at), odd);
            std::vector<double> x = expected;
            x.insert(x.begin() + static_cast<std::ptrdiff_t>(at), 0.0);
            EXPECT_EQ(bitsOf(projectInto(y, 1)), bitsOf(x));
            EXPECT_EQ(bitsOf(projectInPlace(y, 1)), bitsOf(x));
        }
    }
}

TEST(Projection, NoElementsTouchesNeitherBuffer) {
    std::vector<double> source = {3, 4}, destination = {5, 6};
    projectSimplex(source.data(), destination.data(), 0, 1);
    projectSimplex(source.data(), source.data(), 0, 1);
    EXPECT_EQ(source, (std::vector<double>{3, 4}));
    EXPECT_EQ(destination, (std::vector<double>{5, 6}));
}

TEST(Projection, DistinctSourceIsUnchanged) {
    const std::vector<double> y = {0, 1, 1.5, 0.5, 2.5};
    std::vector<double> copy = y;
    std::vector<double> x(y.size());
    projectSimplex(copy.data(), x.data(), static_cast<uint32_t>(y.size()), 2);
    EXPECT_EQ(bitsOf(copy), bitsOf(y));
}

// The threshold computed independently: sort descending and take the
// largest k whose mean excess over the radius stays below the k-th value.
double sortedThreshold(std::vector<double> y, double a) {
    std::sort(y.begin(), y.end(), std::greater<double>());
    double sum = 0, tau = 0;
    for (size_t k = 0; k < y.size(); ++k) {
        sum += y[k];
        const double candidate = (sum - a) / static_cast<double>(k + 1);
        if (y[k] > candidate) tau = candidate;
    }
    return tau;
}

TEST(Projection, RandomDataLandsOnTheSimplexAtTheSortedThreshold) {
    std::mt19937_64 random(20261218);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const size_t n = 1 + random() % 200;
        const double mean = std::uniform_real_distribution<double>(-5, 5)(random);
        const double spread = std::uniform_real_distribution<double>(0.01, 10)(random);
        std::normal_distribution<double> value(mean, spread);
        std::vector<double> y(n);
        for (double& element : y) element = value(random);
        const double a = std::uniform_real_distribution<double>(0.001, 50)(random);

        const std::vector<double> x = projectInto(y, a);
        EXPECT_EQ(bitsOf(projectInPlace(y, a)), bitsOf(x));

        const double scale = std::accumulate(
            y.begin(), y.end(), a, [](double m, double v) { return std::max(m, std::fabs(v)); });
        const double tolerance = 1e-12 * scale * static_cast<double>(n);
        const double tau = sortedThreshold(y, a);
        double sum = 0;
        for (size_t i = 0; i < n; ++i) {
            ASSERT_GE(x[i], 0.0);
            EXPECT_FALSE(std::signbit(x[i]));
            EXPECT_NEAR(x[i], std::max(y[i] - tau, 0.0), tolerance);
            sum += x[i];
        }
        EXPECT_NEAR(sum, a, tolerance);
    }
}

}  // namespace
