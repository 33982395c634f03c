// Every kind of host array in every slot of both plug-ins: each call ends
// with its exact message or gives its exact result, and changes no input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support.h"

namespace {

struct HostileCase {
    std::string name;
    const char* plugin;
    std::function<std::vector<host::Array>()> inputs;
    std::string message;        // the refusal; empty when the call succeeds
    std::vector<mwSize> shape;  // of a successful call's result
    std::vector<double> x;      // its elements, compared as bits
};

// Shown by its name in test output.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileInput : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, GivesItsMessageOrItsResult) {
    const HostileCase& c = GetParam();
    const std::vector<host::Array> inputs = c.inputs();
    const host::CallResult result = callChecked(loadedPlugin(c.plugin), 1, pointersOf(inputs));
    EXPECT_EQ(result.error, c.message);
    if (!c.message.empty()) {
        EXPECT_EQ(result.output, nullptr);
        return;
    }
    ASSERT_NE(result.output, nullptr);
    const mxArray* x = result.output.get();
    EXPECT_EQ(mxGetClassID(x), mxDOUBLE_CLASS);
    EXPECT_FALSE(mxIsComplex(x));
    EXPECT_FALSE(mxIsSparse(x));
    EXPECT_EQ(host::shapeOf(x), c.shape);
    EXPECT_EQ(bitsOf(host::doubles(x)), bitsOf(c.x));
}

// ---------------------------------------------------------------------------
// Every class, real and complex, full and sparse, of 0 to 6 dimensions.

struct ClassName {
    mxClassID id;
    const char* name;
};
const ClassName classes[] = {
    {mxDOUBLE_CLASS, "Double"}, {mxSINGLE_CLASS, "Single"},   {mxINT8_CLASS, "Int8"},
    {mxUINT8_CLASS, "Uint8"},   {mxINT16_CLASS, "Int16"},     {mxUINT16_CLASS, "Uint16"},
    {mxINT32_CLASS, "Int32"},   {mxUINT32_CLASS, "Uint32"},   {mxINT64_CLASS, "Int64"},
    {mxUINT64_CLASS, "Uint64"}, {mxLOGICAL_CLASS, "Logical"}, {mxCHAR_CLASS, "Char"},
    {mxCELL_CLASS, "Cell"},     {mxSTRUCT_CLASS, "Struct"},   {mxFUNCTION_CLASS, "Function"}};

// An array of one kind: k dimensions, the first k of these extents.
struct Kind {
    ClassName type;
    bool complex;
    bool sparse;
    int ndims;

    std::vector<mwSize> extents() const {
        const mwSize all[6] = {2, 3, 2, 2, 2, 2};
        return std::vector<mwSize>(all, all + ndims);
    }
    std::string name() const {
        return std::string(type.name) + (complex ? "_Complex" : "_Real") +
               (sparse ? "_Sparse_" : "_Full_") + std::to_string(ndims) + "D";
    }
    // What a view's binding says, in its documented order of tests:
    // complexity, class, number of dimensions, then storage.
    std::string refusal() const {
        if (complex) return expected::complexValues;
        if (type.id != mxDOUBLE_CLASS) return expected::wrongClass;
        if (ndims > 4) return expected::tooManyDims;
        if (sparse) return expected::sparse;
        return {};
    }
    // What mxGetScalar reads: the first element, 2, as the class holds it;
    // true for a logical; 0 for a class without numeric elements.
    double scalar() const {
        if (type.id == mxCELL_CLASS || type.id == mxSTRUCT_CLASS || type.id == mxFUNCTION_CLASS)
            return 0;
        return type.id == mxLOGICAL_CLASS ? 1 : 2;
    }
    // The array, its first element 2 and all others 0.
    host::Array make() const {
        host::Array array = host::makeArray(type.id, extents(), complex);
        if (void* first = mxGetData(array.get())) writeTwo(first);
        return sparse ? host::asSparse(std::move(array)) : std::move(array);
    }

private:
    template <typename T>
    static void store(void* first, T value) {
        std::memcpy(first, &value, sizeof value);
    }
    void writeTwo(void* first) const {
        switch (type.id) {
            case mxDOUBLE_CLASS:
                return store<double>(first, 2);
            case mxSINGLE_CLASS:
                return store<float>(first, 2);
            case mxINT8_CLASS:
                return store<int8_t>(first, 2);
            case mxUINT8_CLASS:
                return store<uint8_t>(first, 2);
            case mxINT16_CLASS:
                return store<int16_t>(first, 2);
            case mxUINT16_CLASS:
                return store<uint16_t>(first, 2);
            case mxINT32_CLASS:
                return store<int32_t>(first, 2);
            case mxUINT32_CLASS:
                return store<uint32_t>(first, 2);
            case mxINT64_CLASS:
                return store<int64_t>(first, 2);
            case mxUINT64_CLASS:
                return store<uint64_t>(first, 2);
            case mxLOGICAL_CLASS:
                return store<uint8_t>(first, 2);
            case mxCHAR_CLASS:
                return store<uint16_t>(first, 2);
            default:
                return;
        }
    }
};

std::vector<Kind> everyKind() {
    std::vector<Kind> kinds;
    for (const ClassName& type : classes)
        for (bool complex : {false, true})
            for (bool sparse : {false, true})
                for (int ndims = 0; ndims <= 6; ++ndims)
                    kinds.push_back({type, complex, sparse, ndims});
    return kinds;
}


std::vector<double> ones(size_t count) { return std::vector<double>(count, 1.0); }

// `first`, then zeros.
std::vector<double> leading(double first, size_t count) {
    std::vector<double> values(count, 0.0);
    if (count) values[0] = first;
    return values;
}

size_t elementCount(const std::vector<mwSize>& extents) {
    size_t count = 1;
    for (mwSize extent : extents) count *= static_cast<size_t>(extent);
    return count;
}

// The first two extents of an array of these extents, as the view has them.
std::vector<mwSize> matrixOf(const std::vector<mwSize>& extents) {
    return {extents.size() > 0 ? extents[0] : 1, extents.size() > 1 ? extents[1] : 1};
}

// The fit of a first page that holds 2 then zeros, with weights of ones.
std::vector<double> pooledFirstColumn(const std::vector<mwSize>& matrix) {
    std::vector<double> x(elementCount(matrix), 0.0);
    if (matrix[0] == 1) {
        x[0] = 2;
    } else {
        x[0] = 1;
        x[1] = 1;
    }
    return x;
}

std::vector<HostileCase> kindCases() {
    std::vector<HostileCase> cases;
    for (const Kind& kind : everyKind()) {
        const std::string refusal = kind.refusal();
        const std::vector<mwSize> extents = kind.extents();
        const std::vector<mwSize> matrix = matrixOf(extents);
        const size_t count = elementCount(extents);

        // As y of tarvex, with radius 1: tau = 2 - 1 = 1, no 0 is admitted,
        // and the scan keeps 2, so x is 1 then zeros, in y's shape.
        cases.push_back({"TarvexY_" + kind.name(), "tarvex",
                         [kind] { return arrays(kind.make(), host::makeScalar(1)); }, refusal,
                         host::shapeOf(kind.make().get()), leading(1, count)});

        // As the radius, never refused, of y = [3 1]: radius 2 or 1 gives
        // tau = 3 - a, 1 is not admitted, x = [a 0]; radius 0 gives tau = 3,
        // the scan drops 3 with a divisor of 0 and tau = NaN: x = [0 0].
        cases.push_back({"TarvexA_" + kind.name(),
                         "tarvex",
                         [kind] {
                             return arrays(host::makeDouble({1, 2}, {3, 1}), kind.make());
                         },
                         "",
                         {1, 2},
                         {kind.scalar(), 0}});

        // As y of mollun with weights of ones: the first page's first column
        // [2 0] pools to [1 1], the other columns are zeros; a single row is
        // copied.
        cases.push_back({"MollunY_" + kind.name(), "mollun",
                         [kind, matrix] {
                             return arrays(kind.make(),
                                           host::makeDouble(matrix, ones(elementCount(matrix))));
                         },
                         refusal, matrix, pooledFirstColumn(matrix)});

        // As w of mollun, against y = [2 0 0 0 0 0] of 2 x 3: the weights
        // [2 0] of the first column give (2*2 + 0*0) / (2 + 0) = 2 in both
        // rows; the other columns of y have equal ends and stay.
        const bool sameSize = matrix == std::vector<mwSize>{2, 3};
        cases.push_back({"MollunW_" + kind.name(),
                         "mollun",
                         [kind] {
                             return arrays(host::makeDouble({2, 3}, leading(2, 6)), kind.make());
                         },
                         !refusal.empty() ? refusal
                         : sameSize       ? ""
                                          : "Inputs must have the same size",
                         {2, 3},
                         {2, 2, 0, 0, 0, 0}});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, HostileInput, testing::ValuesIn(kindCases()),
                         caseName<HostileCase>);

// ---------------------------------------------------------------------------
// Empty, huge and negative extents. Arrays of huge extents have no storage:
// each of these calls is refused, or touches no element, before any element
// is read.

const char* const tooManyElements = "The array cannot have more than 2147483647 elements";
const char* const noPage = "Inputs with a third or fourth dimension of 0 have no data to fit";
const mwSize maxExtent = 2147483647;

std::vector<host::Array> shapeOnlyPair(const std::vector<mwSize>& y, const std::vector<mwSize>& w) {
    return arrays(host::makeShapeOnly(y), host::makeShapeOnly(w));
}
std::vector<host::Array> tarvexOf(host::Array y) {
    return arrays(std::move(y), host::makeScalar(1));
}
// y = [3 1] of tarvex with this radius.
std::vector<host::Array> radiusOf(host::Array a) {
    return arrays(host::makeDouble({1, 2}, {3, 1}), std::move(a));
}
// y = [2 0 0 0 0 0] of 2 x 3 of mollun with these weights.
std::vector<host::Array> weightsOf(host::Array w) {
    return arrays(host::makeDouble({2, 3}, leading(2, 6)), std::move(w));
}

INSTANTIATE_TEST_SUITE_P(
    Extents, HostileInput,
    testing::Values(
        // tarvex: y of every extent, refused with the first failing test.
        HostileCase{"TarvexY_ZeroByLargestExtent",
                    "tarvex",
                    [] {
                        return tarvexOf(host::makeShapeOnly({0, maxExtent}));
                    },
                    "",
                    {0, maxExtent},
                    {}},
        HostileCase{"TarvexY_LargestExtentByZero",
                    "tarvex",
                    [] {
                        return tarvexOf(host::makeShapeOnly({maxExtent, 0, 1, 1}));
                    },
                    "",
                    {maxExtent, 0},
                    {}},
        HostileCase{"TarvexY_EmptyFourth",
                    "tarvex",
                    [] {
                        return tarvexOf(host::makeArray(mxDOUBLE_CLASS, {2, 2, 1, 0}));
                    },
                    "",
                    {2, 2, 1, 0},
                    {}},
        HostileCase{"TarvexY_PageOf2To31",
                    "tarvex",
                    [] {
                        return tarvexOf(host::makeShapeOnly({65536, 32768}));
                    },
                    expected::tooLarge,
                    {},
                    {}},
        HostileCase{"TarvexY_EmptyWithAHugePage",
                    "tarvex",
                    [] {
                        return tarvexOf(host::makeShapeOnly({maxExtent, maxExtent, 0}));
                    },
                    expected::tooLarge,
                    {},
                    {}},
        HostileCase{"TarvexY_2To31Elements",
                    "tarvex",
                    [] {
                        return tarvexOf(host::makeShapeOnly({1, 1, 65536, 32768}));
                    },
                    tooManyElements,
                    {},
                    {}},
        HostileCase{
            "TarvexY_AllExtentsLargest",
            "tarvex",
            [] {
                return tarvexOf(host::makeShapeOnly({maxExtent, maxExtent, maxExtent, maxExtent}));
            },
            expected::tooLarge,
            {},
            {}},
        HostileCase{"TarvexY_NegativeFirst",
                    "tarvex",
                    [] {
                        return tarvexOf(host::makeShapeOnly({-1, 3}));
                    },
                    expected::tooLarge,
                    {},
                    {}},
        HostileCase{"TarvexY_NegativeThird",
                    "tarvex",
                    [] {
                        return tarvexOf(host::makeShapeOnly({2, 2, -2}));
                    },
                    expected::tooLarge,
                    {},
                    {}},
        HostileCase{"TarvexY_SmallestFourth",
                    "tarvex",
                    [] {
                        return tarvexOf(host::makeShapeOnly({1, 1, 1, -maxExtent - 1}));
                    },
                    expected::tooLarge,
                    {},
                    {}},
        HostileCase{"TarvexY_NegativeFifth",
                    "tarvex",
                    [] {
                        return tarvexOf(host::makeShapeOnly({1, 1, 1, 1, -1}));
                    },
                    expected::tooManyDims,
                    {},
                    {}},
        HostileCase{"TarvexY_HugeInt8",
                    "tarvex",
                    [] {
                        return tarvexOf(host::makeShapeOnly({65536, 32768}, mxINT8_CLASS));
                    },
                    expected::wrongClass,
                    {},
                    {}},
        HostileCase{"TarvexY_NegativeCell",
                    "tarvex",
                    [] {
                        return tarvexOf(host::makeShapeOnly({-1, 2}, mxCELL_CLASS));
                    },
                    expected::wrongClass,
                    {},
                    {}},
        // tarvex: the radius of an array without elements reads as 0 (see
        // the EveryKind cases for y = [3 1] and radius 0); a char reads as
        // its code: 'a' is 97, tau = 3 - 97 = -94, 1 is admitted with tau =
        // -94 + 95/2 = -46.5, no reset, no drop: x = [49.5 47.5].
        HostileCase{"TarvexA_HugeEmpty",
                    "tarvex",
                    [] {
                        return radiusOf(host::makeShapeOnly({maxExtent, maxExtent, 0}));
                    },
                    "",
                    {1, 2},
                    {0, 0}},
        HostileCase{"TarvexA_NegativeExtent",
                    "tarvex",
                    [] {
                        return radiusOf(host::makeShapeOnly({-1, 2}));
                    },
                    "",
                    {1, 2},
                    {0, 0}},
        HostileCase{"TarvexA_EmptyDouble",
                    "tarvex",
                    [] {
                        return radiusOf(host::makeArray(mxDOUBLE_CLASS, {0, 0}));
                    },
                    "",
                    {1, 2},
                    {0, 0}},
        HostileCase{"TarvexA_CharReadsItsCode",
                    "tarvex",
                    [] {
                        host::Array a = host::makeArray(mxCHAR_CLASS, {1, 3});
                        const uint16_t text[3] = {'a', 'b', 'c'};
                        std::memcpy(mxGetData(a.get()), text, sizeof text);
                        return radiusOf(std::move(a));
                    },
                    "",
                    {1, 2},
                    {49.5, 47.5}},
        // mollun: y and w of huge or negative extents.
        HostileCase{"MollunY_LargestRowsNoColumns",
                    "mollun",
                    [] {
                        return shapeOnlyPair({maxExtent, 0}, {maxExtent, 0});
                    },
                    "",
                    {maxExtent, 0},
                    {}},
        HostileCase{"MollunY_LargestRowsNoPage",
                    "mollun",
                    [] {
                        return shapeOnlyPair({maxExtent, 1, 1, 0}, {maxExtent, 1});
                    },
                    noPage,
                    {},
                    {}},
        HostileCase{"MollunY_PageOf2To31",
                    "mollun",
                    [] {
                        return shapeOnlyPair({65536, 32768}, {65536, 32768});
                    },
                    expected::tooLarge,
                    {},
                    {}},
        HostileCase{"MollunY_NegativeBeforeW",
                    "mollun",
                    [] {
                        return shapeOnlyPair({-1, 2}, {-1, 2});
                    },
                    expected::tooLarge,
                    {},
                    {}},
        HostileCase{"MollunY_NegativeBeforeSizes",
                    "mollun",
                    [] {
                        return shapeOnlyPair({2, -3}, {2, 3});
                    },
                    expected::tooLarge,
                    {},
                    {}},
        HostileCase{"MollunW_Negative",
                    "mollun",
                    [] {
                        return weightsOf(host::makeShapeOnly({2, -3}));
                    },
                    expected::tooLarge,
                    {},
                    {}},
        HostileCase{"MollunW_HugeThird",
                    "mollun",
                    [] {
                        return weightsOf(host::makeShapeOnly({2, 3, maxExtent}));
                    },
                    expected::tooLarge,
                    {},
                    {}},
        HostileCase{"MollunW_HugeInt32",
                    "mollun",
                    [] {
                        return weightsOf(host::makeShapeOnly({65536, 32768}, mxINT32_CLASS));
                    },
                    expected::wrongClass,
                    {},
                    {}}),
    caseName<HostileCase>);

}  // namespace
