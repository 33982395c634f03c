// The fit's own count of the rows its passes sum, and of its passes, (the counting build of the core, which
// the bench reads) against the count of the straightforward passes, on every path set.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "column_families.h"
#include "counting_cores.h"
#include "reference_cores.h"
#include "summed_rows.h"

namespace {

// Every path set this processor runs, with each way of summing a revisited
// run and every long last run in binades or none, once with one dense
// pass a sweep and once with 3 runs listed on the stack, the others in the
// column: the count must not depend on the paths, only on the method's
// passes.
std::vector<FitPolicy> policies() {
    std::vector<FitPolicy> made;
    for (const PathSet& set : kPathSets) {
        if (!runsHere(set.paths)) continue;
        for (RunSums sums : {RunSums::chosen, RunSums::byStretches, RunSums::byRows}) {
            for (int32_t rowsWorthBinades : {FitPolicy{}.rowsWorthBinades, 0}) {
                FitPolicy policy{set.paths};
                policy.revisitSums = sums;
                policy.rowsWorthBinades = rowsWorthBinades;
                made.push_back(policy);
            }
        }
        FitPolicy onePass{set.paths};
        onePass.passesPerSweep = 1;
        made.push_back(onePass);
        FitPolicy fewOnTheStack{set.paths};
        fewOnTheStack.listedRunsCapacity = 3;
        made.push_back(fewOnTheStack);
    }
    return made;
}

struct Column {
    std::string name;
    std::vector<double> y, w;
};

// Columns that take every kind of pass at the lengths given: whole-column
// passes alone (under 256 rows), dense passes in one and two passes a
// sweep (rows left over after the lanes too), an overflowing run list, revisit passes summed either way, long
// last runs, NaNs that split the column, and runs whose mean is NaN.
std::vector<Column> columns() {
    Random random(23);
    std::vector<Column> made;
    for (const int32_t m : {2, 3, 100, 255, 5001, 50003, 300001}) {
        auto add = [&](const std::string& name, const char* values, const char* weights) {
            made.push_back({name + ", m = " + std::to_string(m), valueFamily(values).make(random, m),
                            weightFamily(weights).make(random, m)});
        };
        add("random walk, unit weights", "random walk", "unit");
        add("random walk, uneven weights", "random walk", "uniform on [0.1, 2)");
        add("trend plus noise, unit weights", "trend plus noise", "unit");
        add("calibration labels, uneven weights", "calibration labels", "uniform on [0.1, 2)");
        // NaNs end runs; infinite weights make NaN and infinite means.
        add("ties with NaNs and infinite weights", "ties on an eighth grid", "uniform on [0.1, 2)");
        Column& last = made.back();
        for (int32_t i = 50; i < m; i += 97) last.y[i] = std::numeric_limits<double>::quiet_NaN();
        for (int32_t i = 7; i < m; i += 211) last.w[i] = std::numeric_limits<double>::infinity();
    }
    return made;
}

TEST(CountedRows, TheFitsOwnCountIsTheStraightforwardPassesCountOnEveryPathSet) {
    const std::vector<FitPolicy> sets = policies();
    ASSERT_FALSE(sets.empty());
    std::vector<double> scratch;
    for (const Column& c : columns()) {
        SCOPED_TRACE(c.name);
        const int32_t m = static_cast<int32_t>(c.y.size());
        int64_t passes = 0;
        const int64_t expected = rowsSummedByPasses(c.y.data(), c.w.data(), m, scratch, &passes);
        std::vector<double> fitted = c.y;
        reference::fitColumn(fitted.data(), c.w.data(), m);
        for (const FitPolicy& policy : sets) {
            SCOPED_TRACE(std::string(pathSetOf(policy.paths)->name) + ", revisit sums " +
                         std::to_string(static_cast<int>(policy.revisitSums)) + ", binades from " +
                         std::to_string(policy.rowsWorthBinades) + " rows, " + std::to_string(policy.passesPerSweep) +
                         " dense passes a sweep");
            std::vector<double> x = c.y;
            const SummedRowsCount count = countingCores()->fitCountingRows(x.data(), c.w.data(), m, policy);
            EXPECT_EQ(count.rows, expected);
            // Each pass that replaces a run is counted once, whatever its kind.
            EXPECT_EQ(count.passes[0] + count.passes[1] + count.passes[2], passes);
            // Counting changes no bit.
            EXPECT_EQ(std::memcmp(x.data(), fitted.data(), m * sizeof(double)), 0);
            if (HasFailure()) return;
        }
    }
}

}  // namespace
