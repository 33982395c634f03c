// The benchmarks' yardsticks against the straightforward form. The PAVAs
// are independent fits of the same function (the isotonic fit is unique), so
// they agree with it to within rounding, not to the bit; the count of rows
// the passes sum is checked on columns worked out by hand.
#include "yardsticks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "column_families.h"
#include "reference_cores.h"
#include "summed_rows.h"

namespace {

struct Column {
    std::vector<double> y, w;
};

// Short columns of noise, random walks and ties on a grid, with unit or
// random positive weights.
std::vector<Column> randomColumns() {
    Random random(12);
    std::vector<Column> columns;
    for (int k = 0; k < 300; ++k) {
        Column column;
        double walk = 0;
        for (int i = 0, m = 1 + static_cast<int>(random.below(40)); i < m; ++i) {
            walk += random.normal();
            column.y.push_back(k % 3 == 0   ? random.normal()
                               : k % 3 == 1 ? walk
                                            : (static_cast<int>(random.below(7)) - 3) / 2.0);
            column.w.push_back(k % 2 == 0 ? 1.0 : random.unit());
        }
        columns.push_back(column);
    }
    return columns;
}

template <typename Pava>
void expectTheReferenceFit() {
    for (const Column& column : randomColumns()) {
        const auto m = static_cast<int32_t>(column.y.size());
        std::vector<double> expected = column.y, x(m);
        reference::fitColumn(expected.data(), column.w.data(), m);
        Pava pava(m);
        pava.fit(column.y.data(), column.w.data(), x.data(), m);
        double scale = 1;
        for (double value : column.y) scale = std::max(scale, std::fabs(value));
        for (int32_t i = 0; i < m; ++i)
            ASSERT_NEAR(x[i], expected[i], 1e-12 * scale) << "row " << i << " of " << m;
    }
}

TEST(Yardsticks, StackPavaFitsWhatTheStraightforwardFormFits) {
    expectTheReferenceFit<StackPava>();
}

TEST(Yardsticks, LinearPavaFitsWhatTheStraightforwardFormFits) {
    expectTheReferenceFit<LinearPava>();
}

TEST(Yardsticks, RowsSummedCountsEveryReplacedRunOfEveryPass) {
    struct Case {
        const char* name;
        std::vector<double> y;
        int64_t rowsSummed;
    };
    // 3 1 3 0.2: two runs of two rows, then one of all four, then a pass
    // that meets one run with equal ends. 1 2 3 0: the last two rows, then
    // the last three, whose mean stays above the first row.
    const Case cases[] = {
        {"two passes", {3, 1, 3, 0.2}, 8},
        {"staircase", {1, 2, 3, 0}, 5},
        {"sorted", {1, 2, 2, 3}, 0},
        {"one row", {5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> w(c.y.size(), 1.0);
        std::vector<double> scratch;
        EXPECT_EQ(
            rowsSummedByPasses(c.y.data(), w.data(), static_cast<int32_t>(c.y.size()), scratch),
            c.rowsSummed);
    }
}

}  // namespace
