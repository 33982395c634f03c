// The choice of the fit's paths from the path-set table: what runs on a
// processor with and without AVX2, which path set a fit takes, and that a
// path set the processor lacks is refused at the entry that can be forced,
// leaving its output alone.
#include "fit_paths.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "buffer_view.h"
#include "isotonic_columns.h"
#include "support.h"

namespace {

// The table's sets are told apart by their paths and their names, and the
// last one needs nothing, so that every processor runs some set.
TEST(FitPaths, TheTableNamesEachPathSetOnce) {
    std::set<std::string> names;
    for (const PathSet& set : kPathSets) {
        EXPECT_TRUE(names.insert(set.name).second) << set.name;
        EXPECT_EQ(pathSetOf(set.paths), &set) << set.name;
        EXPECT_TRUE(set.paths.denseLanes == 2 || set.paths.denseLanes == 4) << set.name;
        EXPECT_TRUE(set.paths.chainLanes == 2 || set.paths.chainLanes == 4) << set.name;
    }
    const PathSet& last = kPathSets[kPathSetCount - 1];
    EXPECT_FALSE(last.needsAvx2);
    EXPECT_TRUE(last.built);
    EXPECT_EQ(pathSetOf({3, false, 2}), nullptr);
}

// A set runs where the build carries it and the processor has what it needs;
// a set outside the table runs nowhere.
TEST(FitPaths, ASetRunsWhereBuiltOnAProcessorThatMeetsItsNeeds) {
    for (const PathSet& set : kPathSets) {
        SCOPED_TRACE(set.name);
        EXPECT_EQ(runsOn(set.paths, Processor{false}), set.built && !set.needsAvx2);
        EXPECT_EQ(runsOn(set.paths, Processor{true}), set.built);
        // Four lanes (of the dense passes or the chains) and the sums in
        // binades need AVX2, whatever the table says.
        const bool fourLanes = set.paths.denseLanes == 4 || set.paths.chainLanes == 4;
        const bool binades = set.paths.binadeSums;
        EXPECT_TRUE(set.needsAvx2 || (!fourLanes && !binades));
        EXPECT_TRUE(!set.built || ((!fourLanes || kFourLanesBuilt) && (!binades || kBinadeSumsBuilt)));
    }
    for (bool avx2 : {false, true}) EXPECT_FALSE(runsOn({8, true, 4}, Processor{avx2}));
}

TEST(FitPaths, TheFitTakesTheFastestPathsTheProcessorRuns) {
    for (bool avx2 : {false, true}) {
        const FitPaths paths = fastestPathsOn(Processor{avx2});
        EXPECT_TRUE(runsOn(paths, Processor{avx2}));
        EXPECT_EQ(paths.denseLanes == 4, avx2 && kFourLanesBuilt);
        EXPECT_EQ(paths.chainLanes == 4, avx2 && kFourLanesBuilt);
        EXPECT_EQ(paths.binadeSums, avx2 && kBinadeSumsBuilt);
    }
    EXPECT_EQ(thisProcessor().avx2, processorReportsAvx2());
    EXPECT_EQ(detectedPolicy().paths, fastestPathsOn(Processor{processorReportsAvx2()}));
}

// Each path set that this processor lacks (none, natively on a processor
// with AVX2 in a build that carries them all; the baseline-processor leg
// lacks AVX2) is refused by the fit of a matrix, which writes nothing.
TEST(FitPaths, APathSetTheProcessorLacksIsRefused) {
    for (const PathSet& set : kPathSets) {
        SCOPED_TRACE(set.name);
        const bool runs = runsHere(set.paths);
        EXPECT_EQ(runs, runsOn(set.paths, Processor{processorReportsAvx2()}));
        std::vector<double> y = {3, 1, 2}, w = {1, 1, 1}, x(3, -7.0);
        MatrixView<double> xView = bufferView(x.data(), 3, 1, 3);
        EXPECT_EQ(
            isotonicColumns(xView, bufferView(y.data(), 3, 1, 3), bufferView(w.data(), 3, 1, 3), FitPolicy{set.paths}),
            runs);
        const std::vector<double> expected = runs ? std::vector<double>(3, 2.0) : std::vector<double>(3, -7.0);
        EXPECT_EQ(x, expected);
    }
}

}  // namespace
