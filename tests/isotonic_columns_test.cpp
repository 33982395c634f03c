#include "isotonic_columns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support.h"

namespace {

MatrixView<double> viewOf(const host::Array& array) {
    MatrixView<double> view;
    EXPECT_EQ(bindMessage(view, array.get()), "");
    return view;
}

TEST(IsotonicColumns, EachViewIsAddressedWithItsOwnColumnStride) {
    // Rows below the third hold values that would change every fit if read.
    host::Array y = host::makeDouble({5, 3}, {3, 2, 1, -100, -100,  //
                                              1, 3, 2, -100, -100,  //
                                              2, 1, 4, -100, -100});
    host::Array w = host::makeDouble({4, 3}, {1, 1, 1, 1000,  //
                                              1, 1, 1, 1000,  //
                                              1, 3, 1, 1000});
    // x is the leading 3 x 3 block of a 6 x 3 buffer: its column stride (6)
    // differs from its row count and from y's and w's strides, and the rows
    // below its block must keep their 7s.
    host::Array buffer = host::makeDouble({6, 3}, std::vector<double>(18, 7.0));
    MatrixView<double> x = viewOf(buffer);
    x.dims[0] = 3;
    isotonicColumns(x, viewOf(y), viewOf(w));
    EXPECT_EQ(bitsOf(host::doubles(buffer.get())), bitsOf({2, 2, 2, 7, 7, 7,      //
                                                           1, 2.5, 2.5, 7, 7, 7,  //
                                                           1.25, 1.25, 4, 7, 7, 7}));
}

TEST(IsotonicColumns, OneRowIsCopiedFromTheFirstPageAndNothingBeyondXIsWritten) {
    host::Array y = host::makeDouble({1, 3, 2}, {4, 2, 9, -1, -2, -3});
    host::Array w = host::makeDouble({1, 3, 2}, {0, 0, 0, 0, 0, 0});
    host::Array buffer = host::makeDouble({1, 5}, {7, 7, 7, 7, 7});
    MatrixView<double> x = viewOf(buffer);
    x.dims[1] = 3;  // a view of the leading 1 x 3 block
    isotonicColumns(x, viewOf(y), viewOf(w));
    EXPECT_EQ(bitsOf(host::doubles(buffer.get())), bitsOf({4, 2, 9, 7, 7}));
}

TEST(IsotonicColumns, NoRowsOrNoColumnsWriteNothing) {
    host::Array y = host::makeDouble({2, 2}, {2, 1, 4, 3});
    for (int32_t rows : {0, 1, 2}) {
        for (int32_t columns : {0, 1}) {
            if (rows > 0 && columns > 0) continue;
            host::Array buffer = host::makeDouble({2, 2}, {7, 7, 7, 7});
            MatrixView<double> x = viewOf(buffer);
            x.dims[0] = rows;
            x.dims[1] = columns;
            isotonicColumns(x, viewOf(y), viewOf(y));
            EXPECT_EQ(host::doubles(buffer.get()), (std::vector<double>{7, 7, 7, 7}));
        }
    }
}

// A NaN the fit makes of numbers has x86's bits on every processor; a NaN
// from the input keeps its payload. Each column is fitted as one short
// column and, repeated, as a long one that the dense passes take.
TEST(IsotonicColumns, NaNsHaveTheSameBitsOnEveryProcessor) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const uint64_t created = 0xfff8000000000000;
    const double payload = std::nan("7");
    struct Case {
        const char* name;
        double values[2];
        double weights[2];
        uint64_t bits;
    };
    const Case cases[] = {
        {"weights and weighted values sum to zero", {2, 1}, {0, 0}, created},
        {"infinities cancel in the weighted total", {kInf, -kInf}, {1, 1}, created},
        {"zero weight times an infinity", {kInf, 0}, {0, 1}, created},
        {"a NaN weight", {2, 1}, {payload, 1}, bitsOf(payload)},
        {"a NaN weight after a created NaN", {kInf, 0}, {0, payload}, created},
    };
    for (const Case& c : cases) {
        for (int32_t repeats : {1, 300}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << repeats << " times");
            std::vector<double> values, weights;
            for (int32_t r = 0; r < repeats; ++r) {
                values.insert(values.end(), c.values, c.values + 2);
                weights.insert(weights.end(), c.weights, c.weights + 2);
            }
            const int32_t m = 2 * repeats;
            host::Array y = host::makeDouble({m, 1}, values);
            host::Array w = host::makeDouble({m, 1}, weights);
            host::Array result = host::makeDouble({m, 1}, std::vector<double>(m, 0.0));
            MatrixView<double> x = viewOf(result);
            isotonicColumns(x, viewOf(y), viewOf(w));
            EXPECT_EQ(bitsOf(host::doubles(result.get())), std::vector<uint64_t>(m, c.bits));
        }
    }
}

}  // namespace
