/*
 * Checks how a host array becomes a four-dimensional column-major view and how one view's elements
 * are copied into another's. The binding tests are table driven: each row builds an array, binds a
 * fresh view to it, and compares either the recorded shape or the refusal message and the
 * untouched defaults. The copy tests bind a source and a larger target, then compare the target's
 * whole buffer, so a write outside the copied block shows up as well as a wrong value. Views point
 * into the arrays' own storage, so each array has to outlive its view.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support.h"

namespace {

// The four dims are the extents padded with ones. The three strides are running products: the
// distance in elements between columns, between pages and between blocks. Rows are adjacent, so
// their step of 1 is not stored, and the fourth extent enters no stride. For 2 x 3 x 4 x 5 the
// strides are 2, 2 * 3 = 6 and 6 * 4 = 24.
struct BindCase {
    const char* name;
    std::vector<mwSize> extents;
    std::array<int32_t, 4> dims;
    std::array<int64_t, 3> strides;
};

// Shown by its name in test output (printing its bytes would read padding).
void PrintTo(const BindCase& c, std::ostream* os) { *os << c.name; }

class BindShape : public testing::TestWithParam<BindCase> {};

TEST_P(BindShape, RecordsExtentsAndColumnMajorStrides) {
    const BindCase& c = GetParam();
    host::Array array = host::makeArray(mxDOUBLE_CLASS, c.extents);
    MatrixView<double> view;
    // A failed ASSERT ends the test here, so the checks below only see a view that was bound.
    ASSERT_EQ(bindMessage(view, array.get()), "");
    // Binding shares the array's storage and makes no copy.
    EXPECT_EQ(view.data, mxGetData(array.get()));
    EXPECT_EQ(std::vector<int32_t>(view.dims, view.dims + 4),
              std::vector<int32_t>(c.dims.begin(), c.dims.end()));
    EXPECT_EQ(std::vector<int64_t>(view.strides, view.strides + 3),
              std::vector<int64_t>(c.strides.begin(), c.strides.end()));
}

// LargestStride sits exactly on the limit of 2^31 - 1. Its fourth extent of 0 leaves the array
// without elements, so the huge first extent needs no matching storage, while the strides are
// still computed from the first three extents.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BindShape,
    testing::Values(BindCase{"Matrix", {3, 4}, {3, 4, 1, 1}, {3, 12, 12}},
                    BindCase{"ThreeD", {2, 3, 4}, {2, 3, 4, 1}, {2, 6, 24}},
                    BindCase{"FourD", {2, 3, 4, 5}, {2, 3, 4, 5}, {2, 6, 24}},
                    BindCase{"Scalar", {1, 1}, {1, 1, 1, 1}, {1, 1, 1}},
                    BindCase{"OneDimension", {7}, {7, 1, 1, 1}, {7, 7, 7}},
                    BindCase{"EmptyRows", {0, 5}, {0, 5, 1, 1}, {0, 0, 0}},
                    BindCase{"FourWithTrailingOnes", {2, 1, 1, 1}, {2, 1, 1, 1}, {2, 2, 2}},
                    BindCase{"LargestStride",
                             {2147483647, 1, 1, 0},
                             {2147483647, 1, 1, 0},
                             {2147483647, 2147483647, 2147483647}}),
    caseName<BindCase>);

struct RefusalCase {
    const char* name;
    // A plain function pointer, which the captureless lambdas below convert to. The array is
    // therefore built when its test runs, not when the table is registered.
    host::Array (*make)();
    const char* message;
};

// Shown by its name in test output (printing its bytes would read padding).
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class BindRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(BindRefusal, GivesItsMessageAndLeavesTheViewInItsDefaultState) {
    host::Array array = GetParam().make();
    MatrixView<double> view;
    EXPECT_EQ(bindMessage(view, array.get()), GetParam().message);
    EXPECT_EQ(view.data, nullptr);
    for (int32_t extent : view.dims) EXPECT_EQ(extent, 0);
    for (int64_t stride : view.strides) EXPECT_EQ(stride, 0);
}

// Several rows break more than one rule at once, and their expected message fixes which test comes
// first: complex values, then class, then the number of dimensions.
INSTANTIATE_TEST_SUITE_P(
    Arrays, BindRefusal,
    testing::Values(RefusalCase{"ComplexDouble",
                                [] {
                                    return host::makeArray(mxDOUBLE_CLASS, {2, 2}, true);
                                },
                                expected::complexValues},
                    RefusalCase{"ComplexSingle",
                                [] {
                                    return host::makeArray(mxSINGLE_CLASS, {2, 2}, true);
                                },
                                expected::complexValues},
                    RefusalCase{"ComplexFiveDims",
                                [] {
                                    // Complex, of the wrong class and five-dimensional: the
                                    // complex message wins.
                                    return host::makeArray(mxINT32_CLASS, {1, 2, 1, 2, 2}, true);
                                },
                                expected::complexValues},
                    RefusalCase{"Single",
                                [] {
                                    return host::makeArray(mxSINGLE_CLASS, {2, 2});
                                },
                                expected::wrongClass},
                    RefusalCase{"Int32",
                                [] {
                                    return host::makeArray(mxINT32_CLASS, {2, 2});
                                },
                                expected::wrongClass},
                    RefusalCase{"Logical",
                                [] {
                                    return host::makeArray(mxLOGICAL_CLASS, {1, 3});
                                },
                                expected::wrongClass},
                    RefusalCase{"Char",
                                [] {
                                    return host::makeArray(mxCHAR_CLASS, {1, 3});
                                },
                                expected::wrongClass},
                    RefusalCase{"Int8FiveDims",
                                [] {
                                    // Wrong class and too many dimensions: the class is reported.
                                    return host::makeArray(mxINT8_CLASS, {1, 1, 1, 1, 2});
                                },
                                expected::wrongClass},
                    RefusalCase{"FiveDims",
                                [] {
                                    return host::makeArray(mxDOUBLE_CLASS, {2, 2, 2, 2, 2});
                                },
                                expected::tooManyDims},
                    RefusalCase{"SixTrailingOnes",
                                [] {
                                    // The number of dimensions counts even when the extra extents
                                    // are 1 and would not change the layout.
                                    return host::makeArray(mxDOUBLE_CLASS, {3, 1, 1, 1, 1, 1});
                                },
                                expected::tooManyDims},
                    RefusalCase{"Sparse",
                                [] {
                                    return host::makeSparse(3, 3, {1.0, 2.0});
                                },
                                expected::sparse},
                    RefusalCase{"PageOverflows",
                                [] {
                                    // 65536 * 32768 is 2^31, one more than the largest stride
                                    // accepted. The zero extent keeps the array empty, so nothing
                                    // large is allocated.
                                    return host::makeArray(mxDOUBLE_CLASS, {65536, 32768, 0});
                                },
                                expected::tooLarge},
                    RefusalCase{"BlockOverflows",
                                [] {
                                    // The page product, 2^20, fits; multiplying by 2048 gives
                                    // 2^31, so only the last stride is too large.
                                    return host::makeArray(mxDOUBLE_CLASS, {1024, 1024, 2048, 0});
                                },
                                expected::tooLarge},
                    RefusalCase{"PageWrapsToPositive",
                                [] {
                                    // The product is 2^32 + 65536, whose low 32 bits are 65536.
                                    // Looking for a negative 32-bit result would miss this
                                    // overflow.
                                    return host::makeArray(mxDOUBLE_CLASS, {65536, 65537, 0});
                                },
                                expected::tooLarge},
                    // A host with 32-bit extents can still hand in a negative
                    // one; its products would not overflow, so only the
                    // extent test refuses it.
                    RefusalCase{"NegativeExtent",
                                [] {
                                    return host::makeShapeOnly({3, -1});
                                },
                                expected::tooLarge},
                    RefusalCase{"NegativeFourthExtent",
                                [] {
                                    // The fourth extent is part of no stride, so it needs its own
                                    // range test. The value is written as a subtraction because
                                    // 2147483648 does not fit an int literal.
                                    return host::makeShapeOnly({1, 1, 1, -2147483647 - 1});
                                },
                                expected::tooLarge}),
    caseName<RefusalCase>);

TEST(FitsInt32, TakesEveryExtentFromZeroTo2To31MinusOne) {
    // A 32-bit host's extents can only be too small.
    EXPECT_TRUE(fitsInt32<int32_t>(0));
    EXPECT_TRUE(fitsInt32<int32_t>(INT32_MAX));
    EXPECT_FALSE(fitsInt32<int32_t>(-1));
    EXPECT_FALSE(fitsInt32<int32_t>(INT32_MIN));
    // A 64-bit host's also too large, from 2^31 on.
    EXPECT_TRUE(fitsInt32<int64_t>(0));
    EXPECT_TRUE(fitsInt32<int64_t>(INT32_MAX));
    // Widened before adding 1, since the sum would overflow in 32 bits.
    EXPECT_FALSE(fitsInt32<int64_t>(int64_t{INT32_MAX} + 1));
    EXPECT_FALSE(fitsInt32<int64_t>(-1));
    // The low 32 bits are all zero, so narrowing before the test would turn this into an
    // acceptable 0.
    EXPECT_FALSE(fitsInt32<int64_t>(INT64_MIN));
}

// Fills a view's buffer with distinct values, element k holding k.
std::vector<double> iota(size_t count, double start) {
    std::vector<double> values(count);
    // With start 100 the elements are 100, 101 and so on, which keeps a target's old values
    // distinct from the source's.
    for (size_t k = 0; k < count; ++k) values[k] = start + static_cast<double>(k);
    return values;
}

TEST(CopyFrom, NarrowSourceIntoPaddedColumns) {
    host::Array source = host::makeDouble({2, 3}, {1, 2, 3, 4, 5, 6});
    host::Array target = host::makeDouble({4, 3}, iota(12, 100));
    MatrixView<double> from, to;
    ASSERT_EQ(bindMessage(from, source.get()), "");
    ASSERT_EQ(bindMessage(to, target.get()), "");
    to.copyFrom(from);
    // Columns start every 4 elements in the target but every 2 in the source. The last two rows of
    // each column, such as 102 and 103, keep their old values.
    EXPECT_EQ(host::doubles(target.get()),
              (std::vector<double>{1, 2, 102, 103, 3, 4, 106, 107, 5, 6, 110, 111}));
}

TEST(CopyFrom, FourDimensionsKeepTheirIndices) {
    // Every target extent is one larger than the source's, so all three strides differ: 2, 6, 12
    // against 3, 12, 36. Using one view's stride for the other would misplace elements.
    const std::vector<mwSize> small = {2, 3, 2, 2}, large = {3, 4, 3, 3};
    host::Array source = host::makeDouble(small, iota(24, 0));
    host::Array target = host::makeDouble(large, iota(108, 1000));
    MatrixView<double> from, to;
    ASSERT_EQ(bindMessage(from, source.get()), "");
    ASSERT_EQ(bindMessage(to, target.get()), "");
    to.copyFrom(from);

    std::vector<double> expected = iota(108, 1000);
    // Index (1, 2, 1, 1) is the source's last element: 1 + 2 * (2 + 3 * (1 + 2 * 1)) = 23. It
    // lands at 1 + 3 * (2 + 4 * (1 + 3 * 1)) = 55 in the target.
    for (int i3 = 0; i3 < 2; ++i3)
        for (int i2 = 0; i2 < 2; ++i2)
            for (int i1 = 0; i1 < 3; ++i1)
                for (int i0 = 0; i0 < 2; ++i0)
                    expected[i0 + 3 * (i1 + 4 * (i2 + 3 * i3))] = i0 + 2 * (i1 + 3 * (i2 + 2 * i3));
    EXPECT_EQ(host::doubles(target.get()), expected);
}

TEST(CopyFrom, EmptySourceTouchesNothing) {
    host::Array target = host::makeDouble({2, 2}, {7, 8, 9, 10});
    MatrixView<double> to;
    ASSERT_EQ(bindMessage(to, target.get()), "");
    // The zero takes each of the four positions in turn, so every level of the copy is tried with
    // nothing to do.
    for (const std::vector<mwSize>& extents :
         std::vector<std::vector<mwSize>>{{0, 2}, {2, 0}, {2, 2, 0}, {2, 2, 1, 0}}) {
        host::Array source = host::makeArray(mxDOUBLE_CLASS, extents);
        MatrixView<double> from;
        ASSERT_EQ(bindMessage(from, source.get()), "");
        to.copyFrom(from);
        EXPECT_EQ(host::doubles(target.get()), (std::vector<double>{7, 8, 9, 10}));
    }
}

}  // namespace
