/*
 * Calls the tarvex plug-in through the host layer and checks its refusals, its results and the way
 * it reads the radius. The calls go through callChecked, so a changed input fails a test even
 * where the result is right. Refusals are compared by their exact message, results by their bit
 * patterns. Expected results are either written out as numbers or computed by calling
 * projectSimplex directly on the same elements.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "project_simplex.h"
#include "support.h"

namespace {

// The infinite and NaN radii serve both as plug-in input and as the value handed to the core for
// the expected result.
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// The plug-in is loaded at the first call and the same object is returned from then on, so a test
// can call this freely.
const host::Plugin& tarvex() { return loadedPlugin("tarvex"); }

// The projection of all of y's elements, computed directly by the core.
std::vector<double> projected(const mxArray* y, double a) {
    // The elements are taken as one flat list whatever the shape of y. Expectations built this way
    // show that the plug-in agrees with the core, not that the core is right; the worked examples
    // cover that with fixed numbers.
    std::vector<double> values = host::doubles(y);
    std::vector<double> x(values.size());
    projectSimplex(values.data(), x.data(), static_cast<uint32_t>(values.size()), a);
    return x;
}

struct RefusedCall {
    const char* name;
    int nlhs;
    // A function rather than a list, because host arrays can only be moved while test parameters
    // have to be copied. Each case builds its inputs afresh when it runs, and its lambda must
    // capture nothing to convert to this pointer.
    std::vector<host::Array> (*inputs)();
    const char* message;
};

// Shown by its name in test output (printing its bytes would read padding).
void PrintTo(const RefusedCall& c, std::ostream* os) { *os << c.name; }

class TarvexRefuses : public testing::TestWithParam<RefusedCall> {};

TEST_P(TarvexRefuses, WithItsMessageAndNoResult) {
    // Keeps ownership for the whole call: pointersOf hands out raw pointers into this list.
    const std::vector<host::Array> inputs = GetParam().inputs();
    const host::CallResult result = callChecked(tarvex(), GetParam().nlhs, pointersOf(inputs));
    EXPECT_EQ(result.error, GetParam().message);
    EXPECT_EQ(result.output, nullptr);
}

host::Array row() { return host::makeDouble({1, 3}, {1, 2, 3}); }

const char* const inputCount = "This function takes 2 inputs";

// Cases with two faults fix which check wins. No output with three inputs reports the input count,
// two outputs with a complex int32 matrix report the output count, and a complex int32 matrix with
// one output reports complexity before class. Reordering the plug-in's checks breaks these cases.
INSTANTIATE_TEST_SUITE_P(
    InTheirOrder, TarvexRefuses,
    testing::Values(
        RefusedCall{"NoInputs", 1, [] { return std::vector<host::Array>{}; }, inputCount},
        RefusedCall{"OneInput", 1, [] { return arrays(row()); }, inputCount},
        RefusedCall{"ThreeInputsNoOutput", 0,
                    [] {
                        // The arrays helpers take one or two inputs, so the third is appended by
                        // hand.
                        std::vector<host::Array> list = arrays(row(), host::makeScalar(1));
                        list.push_back(host::makeScalar(1));
                        return list;
                    },
                    inputCount},
        RefusedCall{"NoOutput", 0, [] { return arrays(row(), host::makeScalar(1)); },
                    expected::outputCount},
        RefusedCall{
            "TwoOutputsBeforeABadInput", 2,
            [] {
                return arrays(host::makeArray(mxINT32_CLASS, {2, 2}, true), host::makeScalar(1));
            },
            expected::outputCount},
        RefusedCall{
            "ComplexInt32", 1,
            [] {
                return arrays(host::makeArray(mxINT32_CLASS, {2, 2}, true), host::makeScalar(1));
            },
            expected::complexValues},
        RefusedCall{"Int32", 1,
                    [] {
                        return arrays(host::makeArray(mxINT32_CLASS, {2, 2}), host::makeScalar(1));
                    },
                    expected::wrongClass},
        RefusedCall{"Single", 1,
                    [] {
                        return arrays(host::makeArray(mxSINGLE_CLASS, {2, 2}), host::makeScalar(1));
                    },
                    expected::wrongClass},
        RefusedCall{"FiveDims", 1,
                    [] {
                        // The last extent is 2, not 1, so the fifth dimension is not a trailing
                        // singleton that could be dropped.
                        return arrays(host::makeArray(mxDOUBLE_CLASS, {1, 2, 1, 1, 2}),
                                      host::makeScalar(1));
                    },
                    expected::tooManyDims},
        RefusedCall{"Sparse", 1,
                    [] {
                        return arrays(host::makeSparse(4, 4, {1, 2}), host::makeScalar(1));
                    },
                    expected::sparse},
        RefusedCall{"ExtentsBeyondStrides", 1,
                    [] {
                        // 65536 x 65536 is 2^32, one more than 32 bits can hold, while the zero
                        // extent leaves the array without elements. The refusal must therefore
                        // come from the extents, not from the element count.
                        return arrays(host::makeArray(mxDOUBLE_CLASS, {65536, 65536, 0}),
                                      host::makeScalar(1));
                    },
                    expected::tooLarge},
        RefusedCall{
            "TwoToThe31Elements", 1,
            [] {
                // 1073741824 x 2 is 2147483648 elements, exactly one above the limit named in the
                // message.
                return arrays(host::makeShapeOnly({1, 1, 1073741824, 2}), host::makeScalar(1));
            },
            "The array cannot have more than 2147483647 elements"}),
    caseName<RefusedCall>);

struct WorkedExample {
    std::vector<double> y;
    double a;
    std::vector<double> x;
};

// The numbers are short binary fractions, so exact equality is reasonable. In the first example
// the elements above the threshold are 1 and 1.5: (1 + 1.5 - 1) / 2 = 0.75 is subtracted from
// both, leaving 0.25 and 0.75, which sum to the radius 1, and the rest become 0. In the third the
// threshold is 1, so the element equal to it gives 0.
TEST(Tarvex, WorkedExamplesBitForBit) {
    const std::vector<WorkedExample> examples = {
        {{0.5, 0.25, 1, -0.5, 1.5}, 1, {0, 0, 0.25, 0, 0.75}},
        {{0, 0.875, 1.75}, 1, {0, 0.0625, 0.9375}},
        {{0, 1, 1.5, 0.5, 2.5}, 2, {0, 0, 0.5, 0, 1.5}},
        {{2, 2, 2, 2}, 1, {0.25, 0.25, 0.25, 0.25}},
        {{-100, 1, 2}, 1, {0, 0, 1}},
        {{5}, 1, {1}},
    };
    for (const WorkedExample& example : examples) {
        SCOPED_TRACE("example of " + std::to_string(example.y.size()) + " elements");
        host::Array y = host::makeDouble({1, static_cast<mwSize>(example.y.size())}, example.y);
        host::Array a = host::makeScalar(example.a);
        const host::CallResult result = callChecked(tarvex(), 1, {y.get(), a.get()});
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(bitsOf(host::doubles(result.output.get())), bitsOf(example.x));
    }
}

TEST(Tarvex, KeepsTheShapeAndProjectsAllElementsAsOneVector) {
    const std::vector<std::vector<mwSize>> shapes = {
        {1, 1},    {1, 6}, {6, 1}, {2, 3},    {2, 3, 4}, {2, 2, 2, 3},
        {3, 1, 2}, {7},    {0, 3}, {2, 0, 4}, {0, 0},    {2, 2, 1, 0}};
    for (const std::vector<mwSize>& shape : shapes) {
        host::Array probe = host::makeArray(mxDOUBLE_CLASS, shape);
        // The probe array exists to learn how many elements the shape has, which is 0 for the
        // shapes with a zero extent.
        const size_t count = host::doubles(probe.get()).size();
        SCOPED_TRACE("shape of " + std::to_string(shape.size()) + " extents, " +
                     std::to_string(count) + " elements");
        std::vector<double> values(count);
        // Gives -1, 0.75, -0.25 and so on, unsorted and between -1 and 1.5. The pattern repeats
        // after 11 elements, so the 24-element shapes also contain duplicates.
        for (size_t k = 0; k < count; ++k) values[k] = static_cast<double>((k * 7) % 11) / 4 - 1;
        host::Array y = host::makeDouble(shape, values);
        host::Array a = host::makeScalar(3);
        const host::CallResult result = callChecked(tarvex(), 1, {y.get(), a.get()});
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(mxGetClassID(result.output.get()), mxDOUBLE_CLASS);
        EXPECT_FALSE(mxIsComplex(result.output.get()));
        // Compared with the shape the host reports for y, not with the list above, so any
        // normalising by the host affects both sides alike.
        EXPECT_EQ(host::shapeOf(result.output.get()), host::shapeOf(y.get()));
        EXPECT_EQ(bitsOf(host::doubles(result.output.get())), bitsOf(projected(y.get(), 3)));
    }
}

struct RadiusCase {
    const char* name;
    host::Array (*make)();
    double value;  // what the radius reads as
};

// Shown by its name in test output (printing its bytes would read padding).
void PrintTo(const RadiusCase& c, std::ostream* os) { *os << c.name; }

class TarvexRadius : public testing::TestWithParam<RadiusCase> {};

// The expected result passes the case's value straight to the core, so a radius misread from its
// class or storage shows up as different bits.
TEST_P(TarvexRadius, IsReadAsAScalarOfAnyClass) {
    host::Array y = host::makeDouble({2, 3}, {0.5, 0.25, 1, -0.5, 1.5, 3});
    host::Array a = GetParam().make();
    const host::CallResult result = callChecked(tarvex(), 1, {y.get(), a.get()});
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(bitsOf(host::doubles(result.output.get())),
              bitsOf(projected(y.get(), GetParam().value)));
}

// Writes the first element only, so the array must not be empty and T must match the storage of
// classId. For a complex array that element is the real part.
template <typename T>
host::Array filled(mxClassID classId, const std::vector<mwSize>& dims, T value,
                   bool complex = false) {
    host::Array array = host::makeArray(classId, dims, complex);
    *static_cast<T*>(mxGetData(array.get())) = value;
    return array;
}

// Zero, negative, infinite and NaN radii are expected to succeed, with whatever the core gives for
// them. The int8 case is negative so that reading its byte as unsigned, 253 instead of -3, would
// be noticed.
INSTANTIATE_TEST_SUITE_P(
    Radii, TarvexRadius,
    testing::Values(RadiusCase{"Int8",
                               [] {
                                   return filled<int8_t>(mxINT8_CLASS, {1, 1}, -3);
                               },
                               -3},
                    RadiusCase{"Logical",
                               [] {
                                   return filled<uint8_t>(mxLOGICAL_CLASS, {1, 1}, 1);
                               },
                               1},
                    RadiusCase{"Complex",
                               [] {
                                   return filled<double>(mxDOUBLE_CLASS, {1, 1}, 2.5, true);
                               },
                               2.5},
                    RadiusCase{"NonScalarTakesItsFirst",
                               [] {
                                   return host::makeDouble({1, 2}, {2, 5});
                               },
                               2},
                    RadiusCase{"Zero", [] { return host::makeScalar(0); }, 0},
                    RadiusCase{"Negative", [] { return host::makeScalar(-1.5); }, -1.5},
                    RadiusCase{"PlusInfinity", [] { return host::makeScalar(inf); }, inf},
                    RadiusCase{"MinusInfinity", [] { return host::makeScalar(-inf); }, -inf},
                    RadiusCase{"NaN", [] { return host::makeScalar(nan); }, nan}),
    caseName<RadiusCase>);

TEST(Tarvex, ZeroRadiusGivesPositiveZeros) {
    host::Array y = host::makeDouble({1, 3}, {1, -2, 3});
    host::Array a = host::makeScalar(0);
    const host::CallResult result = callChecked(tarvex(), 1, {y.get(), a.get()});
    ASSERT_TRUE(result.ok()) << result.error;
    // Comparing bits matters here: -0.0 == 0.0 holds for doubles, so an ordinary comparison would
    // let negative zeros through.
    EXPECT_EQ(bitsOf(host::doubles(result.output.get())), bitsOf({0.0, 0.0, 0.0}));
}

}  // namespace
