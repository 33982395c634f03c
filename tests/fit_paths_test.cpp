// The choice of the fit's paths: what runs on a processor with and without
// AVX2, which path set a fit takes, and that a path set the processor lacks
// is refused by every entry that can be forced, leaving its output alone.
#include "fit_paths.h"

#include <gtest/gtest.h>

#include <vector>

#include "buffer_view.h"
#include "fit_column.h"
#include "interleaved_sums.h"
#include "isotonic_columns.h"
#include "support.h"

namespace {

// Every path set, whether or not it runs here.
std::vector<FitPaths> everyPathSet() {
    std::vector<FitPaths> sets;
    for (DensePassPath lanes : {DensePassPath::twoLanes, DensePassPath::fourLanes})
        for (RevisitSums revisit : {RevisitSums::chosen, RevisitSums::byStretches, RevisitSums::byRows})
            for (LastRunSums lastRuns : {LastRunSums::chosen, LastRunSums::rowByRow, LastRunSums::inBinades})
                sets.push_back({lanes, revisit, lastRuns});
    return sets;
}

bool needsAvx2(const FitPaths& paths) {
    return paths.densePass == DensePassPath::fourLanes || paths.lastRunSums != LastRunSums::rowByRow;
}

TEST(FitPaths, WithoutAvx2OnlyTwoLanesAndRowByRowRun) {
    for (const FitPaths& paths : everyPathSet()) {
        EXPECT_EQ(runsOn(paths, Processor{false}), !needsAvx2(paths));
        const bool built = (paths.densePass == DensePassPath::twoLanes || kFourLanesBuilt) &&
                           (paths.lastRunSums == LastRunSums::rowByRow || kBinadeSumsBuilt);
        EXPECT_EQ(runsOn(paths, Processor{true}), built);
    }
}

TEST(FitPaths, TheFitTakesTheFastestPathsTheProcessorRuns) {
    for (bool avx2 : {false, true}) {
        const FitPaths paths = fastestPathsOn(Processor{avx2});
        EXPECT_TRUE(runsOn(paths, Processor{avx2}));
        EXPECT_EQ(paths.densePass == DensePassPath::fourLanes, avx2 && kFourLanesBuilt);
        EXPECT_EQ(paths.lastRunSums, avx2 && kBinadeSumsBuilt ? LastRunSums::chosen : LastRunSums::rowByRow);
        EXPECT_EQ(paths.revisitSums, RevisitSums::chosen);
    }
    EXPECT_EQ(thisProcessor().avx2, processorReportsAvx2());
}

// Each path set that this processor lacks (none, natively on a processor
// with AVX2; the baseline-processor leg lacks AVX2) is refused by the fit
// of a matrix, of a column and by the interleaved sums, which write
// nothing.
TEST(FitPaths, APathSetTheProcessorLacksIsRefused) {
    for (const FitPaths& paths : everyPathSet()) {
        const bool runs = runsHere(paths);
        EXPECT_EQ(runs, runsOn(paths, Processor{processorReportsAvx2()}));
        std::vector<double> y = {3, 1, 2}, w = {1, 1, 1}, x(3, -7.0);
        MatrixView<double> xView = bufferView(x.data(), 3, 1, 3);
        EXPECT_EQ(isotonicColumns(xView, bufferView(y.data(), 3, 1, 3), bufferView(w.data(), 3, 1, 3), paths), runs);
        std::vector<double> column = y;
        EXPECT_EQ(fitColumn(column.data(), w.data(), 3, paths), runs);
        RunToSum run{0, 1, -7.0, -7.0, false, 0, 0, false};
        EXPECT_EQ(sumRunsInterleaved(y.data(), w.data(), &run, 1, paths.lastRunSums),
                  runsHere({DensePassPath::twoLanes, RevisitSums::chosen, paths.lastRunSums}));
        if (runs) continue;
        EXPECT_EQ(x, std::vector<double>(3, -7.0));
        EXPECT_EQ(column, y);
    }
}

}  // namespace
