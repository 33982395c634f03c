#include "isotonic_columns.h"

#include <gtest/gtest.h>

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

}  // namespace
