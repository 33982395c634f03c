// Runs summed several at a time against the straightforward form's sums
// of each, bit for bit, with each way of summing the last runs forced.
#include "interleaved_sums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fit_paths.h"
#include "listed_runs.h"
#include "run_sums_support.h"
#include "support.h"

namespace {

// A way of summing the runs: its chains' lanes, and how it sums the runs
// left alone once too few are left to interleave, as the policy that takes
// them.
struct WayToSum {
    std::string name;
    FitPolicy policy;
    bool binadesWhereLong;  // the fit's own choice, which depends on the runs' lengths
};

// Each way this processor runs: chains in two lanes each, and where a path
// set of chains in four lanes runs, two chains to a vector; the last runs
// row by row, and where the sums in binades run, in binades from
// FitPolicy::rowsWorthBinades rows on (the fit's) and every one in binades.
std::vector<WayToSum> waysToSum() {
    auto someSetRuns = [](auto has) {
        return std::any_of(std::begin(kPathSets), std::end(kPathSets),
                           [&](const PathSet& set) { return has(set.paths) && runsHere(set.paths); });
    };
    const bool binadesRun = someSetRuns([](const FitPaths& paths) { return paths.binadeSums; });
    std::vector<WayToSum> ways;
    for (const int32_t chainLanes : {2, 4}) {
        if (!someSetRuns([&](const FitPaths& paths) { return paths.chainLanes == chainLanes; })) continue;
        const std::string chains = "chains in " + std::to_string(chainLanes) + " lanes, ";
        ways.push_back({chains + "last runs row by row", FitPolicy{{2, false, chainLanes}}, false});
        if (!binadesRun) continue;
        const FitPolicy binades{{2, true, chainLanes}};
        ways.push_back({chains + "last runs in binades where long", binades, true});
        FitPolicy always = binades;
        always.rowsWorthBinades = 0;
        ways.push_back({chains + "last runs all in binades", always, false});
    }
    return ways;
}

// Totals with the bits of the row-by-row sums; where those are NaN, NaN too
// (which NaN the caller decides: plainTotalsHoldingNaN).
void expectTotalsOfTheRowByRowSums(const RunTotals& actual, const RunTotals& plain) {
    for (const auto& [got, expected] : {std::pair{actual.weight, plain.weight}, {actual.weighted, plain.weighted}}) {
        if (expected != expected)
            EXPECT_NE(got, got);
        else
            EXPECT_EQ(bitsOf(got), bitsOf(expected));
    }
}

// Runs summed several at a time, from fewer runs than chains to more than
// a batch holds, of
// lengths from two rows up (odd and even), some adjacent, some apart, some
// long enough to outlast the others many times over. In every fourth trial
// a few values are NaN or infinite (totals that come out NaN) and weights
// -0 (a run's first weight among them, whose bits the others are compared
// with).
TEST(InterleavedSums, MatchTheRowByRowSums) {
    Random random(23);
    const int32_t m = 20000;
    const std::vector<double> numbers = stretchesOf(random, m, false);
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::vector<double> v = numbers;
        std::vector<double> w = stretchesOf(random, m, true);
        if (trial % 3 == 0) w.assign(m, 1.0);
        if (trial % 4 == 1)
            for (int k = 0; k < 200; ++k) w[random.below(m)] = -0.0;
        std::vector<RunToSum> runs;
        // The last trial takes more runs than a batch holds.
        const int32_t count = trial == 29 ? 2 * FitPolicy::kPendingRunsCapacity + 3 : trial;
        for (int32_t row = 0; static_cast<int32_t>(runs.size()) < count;) {
            const bool longLength = random.next() % 8 == 0;
            const int32_t length = 2 + static_cast<int32_t>(random.next() % (longLength ? 2000 : 40));
            if (row + length > m) break;
            // In every other trial, every third run is summed already and
            // must keep the totals it holds.
            const bool done = trial % 2 == 1 && runs.size() % 3 == 0;
            runs.push_back(
                {row, row + length - 1, done ? -7.0 : 0.0, done ? -7.0 : 0.0, false, {0, ListedRuns::kNoRow}, 0, done});
            row += length + static_cast<int32_t>(random.next() % 3);
        }
        if (trial == 29) {
            ASSERT_GT(runs.size(), 2 * FitPolicy::kPendingRunsCapacity);
        }
        if (trial % 5 == 0 && !runs.empty()) w[runs.back().last] = -0.0;
        if (trial % 4 == 1) {
            const double inf = std::numeric_limits<double>::infinity();
            const double odd[] = {std::nan(""), inf, -inf};
            for (size_t r = 0; r < runs.size(); ++r) {
                const int32_t length = runs[r].last - runs[r].first + 1;
                if (r % 3 == 0) w[runs[r].first] = -0.0;
                if (r % 4 == 0) v[runs[r].first + random.below(length)] = odd[random.below(3)];
            }
        }
        for (const WayToSum& way : waysToSum()) {
            if (way.binadesWhereLong) continue;
            SCOPED_TRACE(way.name);
            std::vector<RunToSum> summed = runs;
            sumRunsInterleaved(v.data(), w.data(), summed.data(), static_cast<int32_t>(summed.size()), way.policy);
            for (const RunToSum& run : summed) {
                SCOPED_TRACE("rows " + std::to_string(run.first) + " to " + std::to_string(run.last));
                if (run.summed) {
                    expectSameTotals({run.weight, run.weighted}, {-7.0, -7.0});
                    continue;
                }
                expectTotalsOfTheRowByRowSums({run.weight, run.weighted}, addInTurn({}, v, w, run.first, run.last));
                EXPECT_EQ(run.equalWeights, sameBitsThroughout(w, run.first, run.last));
            }
        }
    }
}

// Runs that hold listed runs, whose interiors hold NaNs: each listed run is
// read from its first row alone, as if all its rows held that value. Listed
// runs at a run's ends, side by side, of two rows, making up a whole run,
// and runs long enough to be finished in binades.
TEST(InterleavedSums, ReadListedRunsFromTheirFirstRows) {
    Random random(29);
    const int32_t m = 40000;
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::vector<double> v = stretchesOf(random, m, false);
        std::vector<double> w = stretchesOf(random, m, true);
        if (trial % 3 == 0) w.assign(m, 1.0);
        std::vector<double> stale = v;
        std::vector<RunToSum> runs;
        auto listed = std::make_unique<ListedRuns>(stale.data());
        for (int32_t row = 0; static_cast<int32_t>(runs.size()) < trial;) {
            const bool longLength = random.next() % 6 == 0;
            const int32_t length = 2 + static_cast<int32_t>(random.next() % (longLength ? 6000 : 60));
            if (row + length > m) break;
            RunToSum run{row, row + length - 1, 0.0, 0.0, false, {listed->onStack(), ListedRuns::kNoRow}, 0, false};
            for (int32_t at = run.first; at < run.last;) {
                // A listed run from `at`, or a stretch of rows left as they are.
                const bool longRows = random.next() % 4 == 0;
                const int32_t rows = 2 + static_cast<int32_t>(random.next() % (longRows ? 3000 : 20));
                const int32_t end = std::min(run.last, at + rows - 1);
                if (random.next() % 3 != 0) {
                    std::fill(v.begin() + at, v.begin() + end + 1, v[at]);
                    std::fill(stale.begin() + at, stale.begin() + end + 1, std::nan(""));
                    stale[at] = stale[end] = v[at];
                    listed->add({at, end, 0.0, false, false});
                    ++run.held;
                }
                at = end + 1 + static_cast<int32_t>(random.next() % 2);
            }
            runs.push_back(run);
            row += length + static_cast<int32_t>(random.next() % 3);
        }
        ASSERT_FALSE(listed->overflowed());
        for (const WayToSum& way : waysToSum()) {
            SCOPED_TRACE(way.name);
            std::vector<RunToSum> summed = runs;
            sumRunsInterleaved(stale.data(), w.data(), summed.data(), static_cast<int32_t>(summed.size()), way.policy,
                               listed.get());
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
