// What the fuzzers found, each pinned by the smallest case that shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "support.h"

namespace {

// Extents whose page alone exceeds 2^31 - 1: the view refuses the array
// before forming the block's product, which would overflow even 64 bits.
TEST(FuzzFindings, PageBeyondRangeRefusedBeforeTheBlockIsFormed) {
    const std::vector<std::vector<mwSize>> shapes = {
        {INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX, 0},
        {INT_MAX, 2, INT_MAX, INT_MAX},
    };
    for (const std::vector<mwSize>& dims : shapes) {
        SCOPED_TRACE(testing::PrintToString(dims));
        host::Array y = host::makeShapeOnly(dims);
        MatrixView<double> view;
        EXPECT_EQ(bindMessage(view, y.get()), expected::tooLarge);
        host::Array a = host::makeScalar(1);
        EXPECT_EQ(callChecked(loadedPlugin("tarvex"), 1, {y.get(), a.get()}).error,
                  expected::tooLarge);
        EXPECT_EQ(callChecked(loadedPlugin("mollun"), 1, {y.get(), y.get()}).error,
                  expected::tooLarge);
    }
}

// An empty source with huge other extents, as a 0 x 2147483647 input of a
// 64-bit host: copying it returns at once instead of looping over 2^31 - 1
// (or 2^62) empty columns, which takes seconds or never ends.
TEST(FuzzFindings, EmptySourceWithHugeExtentsCopiesNothing) {
    MatrixView<double> source;
    const int32_t dims[4] = {0, INT_MAX, INT_MAX, 1};
    std::copy(dims, dims + 4, source.dims);
    double canary = 7;
    MatrixView<double> destination = source;
    destination.data = &canary;
    destination.copyFrom(source);
    EXPECT_EQ(canary, 7);

    host::Array y = host::makeArray(mxDOUBLE_CLASS, {0, INT_MAX});
    const host::CallResult result = callChecked(loadedPlugin("mollun"), 1, {y.get(), y.get()});
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(host::shapeOf(result.output.get()), (std::vector<mwSize>{0, INT_MAX}));
}

}  // namespace
