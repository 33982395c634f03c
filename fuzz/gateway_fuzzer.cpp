// Both gateways through the stand-in host, with arbitrary host arrays: any
// class, complexity and sparsity, 0 to 6 dimensions, extents up to and
// beyond 2^31 - 1 and negative ones, any number of inputs and outputs. Every
// call ends with the documented refusal that the rules below predict, or
// with a real double result of the predicted shape holding the bits of the
// straightforward form, NaNs included; no input is written.
//
// An array whose extents claim more elements than the fuzzer can store is
// made without storage (a null data pointer). A real host's arrays always
// hold their elements, so such an array is handed in only where the rules
// say that the call is refused before any of its elements is read.
//
// An input that describes its arrays by a generator (generated_arrays.h)
// calls tarvex with up to 1.25 * 2^20 elements in one to four columns, or
// mollun with one to three long columns and their weights.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "buffer_view.h"
#include "fuzz_input.h"
#include "generated_arrays.h"
#include "host.h"
#include "reference_cores.h"

namespace {

constexpr int64_t mostStored = 1024;  // elements of an array with storage

// The extents where the host's and the view's arithmetic have their edges.
mwSize extent(FuzzInput& input) {
    static const mwSize edges[] = {INT32_MAX, INT32_MAX - 1, INT32_MIN, -1, -2, 46340, 46341,
                                   65535,     65536,         32768,     1 << 30};
    constexpr unsigned edgeCount = sizeof edges / sizeof edges[0];
    const uint8_t pick = input.byte();
    return pick < edgeCount ? edges[pick] : static_cast<mwSize>(pick % 6);
}

struct Input {
    host::Array array;
    bool stored = true;  // false: extents without elements (null data)
};

// The number of elements that `dims` claim (at most a little beyond
// 2^31 - 1), or -1 for a negative extent.
int64_t claimedElements(const std::vector<mwSize>& dims) {
    int64_t count = 1;
    for (mwSize extent : dims)
        if (extent <= 0) return extent < 0 ? -1 : 0;
    for (mwSize extent : dims) count = std::min<int64_t>(count * extent, int64_t{INT32_MAX} + 1);
    return count;
}

// An arbitrary host array, or none where the stand-in host cannot make it.
bool makeInput(FuzzInput& input, Input& made) {
    const auto classId = static_cast<mxClassID>(input.count(16));
    const bool complex = input.flag();
    const bool sparse = input.byte() % 8 == 0;
    std::vector<mwSize> dims(input.count(6));
    for (mwSize& e : dims) e = extent(input);
    const int64_t claimed = claimedElements(dims);
    try {
        if (sparse) {
            std::vector<double> nonZeros(input.count(3));
            for (double& value : nonZeros) value = input.edgeDouble();
            made.array = host::makeSparse(extent(input), extent(input), nonZeros);
        } else if (claimed < 0 || claimed > mostStored) {
            made.array = host::makeShapeOnly(dims);
            made.stored = false;
        } else {
            made.array = host::makeArray(classId, dims, complex);
            if (classId == mxDOUBLE_CLASS && !complex) {
                std::vector<double> values(static_cast<size_t>(claimed));
                const bool anyBits = input.flag();
                for (double& value : values) value = input.value(anyBits);
                made.array = host::makeDouble(dims, values);
            }
        }
    } catch (const std::invalid_argument&) {
        return false;  // a class the stand-in host does not make (yet)
    }
    return true;
}

// What a call must give: its refusal, or the shape of its result and
// whether it reads the elements of each input.
struct Prediction {
    std::string error;
    std::vector<mwSize> shape;
    std::vector<bool> reads;
};

// The view's tests of an array, in their order; on success the four
// extents the view holds.
std::string bindRefusal(const mxArray* array, int64_t (&dims)[4]) {
    if (mxIsComplex(array)) return expected::complexValues;
    if (mxGetClassID(array) != mxDOUBLE_CLASS) return expected::wrongClass;
    const mwSize count = mxGetNumberOfDimensions_700(array);
    if (count > 4) return expected::tooManyDims;
    if (mxIsSparse(array)) return expected::sparse;
    const mwSize* list = mxGetDimensions_700(array);
    for (int k = 0; k < 4; ++k) {
        dims[k] = k < count ? list[k] : 1;
        if (dims[k] < 0) return expected::tooLarge;
    }
    if (dims[0] * dims[1] > INT32_MAX || dims[0] * dims[1] * dims[2] > INT32_MAX)
        return expected::tooLarge;
    return {};
}

// Extents as the host reports them: trailing ones beyond the second dropped.
std::vector<mwSize> reported(std::vector<mwSize> dims) {
    while (dims.size() > 2 && dims.back() == 1) dims.pop_back();
    return dims;
}

Prediction predictTarvex(int nlhs, const std::vector<const mxArray*>& inputs) {
    Prediction p;
    p.reads.assign(inputs.size(), false);
    int64_t dims[4];
    if (inputs.size() != 2) p.error = "This function takes 2 inputs";
    else if (nlhs != 1) p.error = expected::outputCount;
    else if (!(p.error = bindRefusal(inputs[0], dims)).empty()) {
    } else {
        p.reads[1] = true;  // the radius is read before the element count is tested
        if (dims[0] * dims[1] * dims[2] * dims[3] > INT32_MAX) {
            p.error = "The array cannot have more than 2147483647 elements";
        } else {
            p.reads[0] = true;
            p.shape = reported({mwSize(dims[0]), mwSize(dims[1]), mwSize(dims[2]), mwSize(dims[3])});
        }
    }
    return p;
}

Prediction predictMollun(int nlhs, const std::vector<const mxArray*>& inputs) {
    Prediction p;
    p.reads.assign(inputs.size(), false);
    int64_t y[4], w[4];
    if (inputs.size() != 2) p.error = "This function takes 2 input";
    else if (nlhs != 1) p.error = expected::outputCount;
    else if (!(p.error = bindRefusal(inputs[0], y)).empty()) {
    } else if (!(p.error = bindRefusal(inputs[1], w)).empty()) {
    } else if (y[0] != w[0] || y[1] != w[1]) {
        p.error = "Inputs must have the same size";
    } else if (y[0] >= 2 && y[1] >= 1 && (y[2] == 0 || y[3] == 0 || w[2] == 0 || w[3] == 0)) {
        p.error = "Inputs with a third or fourth dimension of 0 have no data to fit";
    } else {
        p.reads[0] = y[0] * y[1] > 0;
        p.reads[1] = y[0] >= 2 && y[1] >= 1;
        p.shape = {mwSize(y[0]), mwSize(y[1])};
    }
    return p;
}

// A view of a full double array, with the strides that its extents give.
MatrixView<double> viewOf(const mxArray* array, std::vector<double>& values) {
    MatrixView<double> view;
    values = host::doubles(array);
    int64_t dims[4];
    bindRefusal(array, dims);
    for (int k = 0; k < 4; ++k) view.dims[k] = static_cast<int32_t>(dims[k]);
    view.data = values.data();
    view.strides[0] = dims[0];
    view.strides[1] = dims[0] * dims[1];
    view.strides[2] = dims[0] * dims[1] * dims[2];
    return view;
}

// The result that the straightforward forms give for a successful call.
std::vector<double> expectedValues(bool isTarvex, const std::vector<const mxArray*>& inputs,
                                   const std::vector<mwSize>& shape) {
    if (isTarvex) {
        std::vector<double> y = host::doubles(inputs[0]), x(y.size());
        reference::projectSimplex(y.data(), x.data(), static_cast<uint32_t>(y.size()),
                                  mxGetScalar(inputs[1]));
        return x;
    }
    std::vector<double> yValues, wValues;
    const MatrixView<double> y = viewOf(inputs[0], yValues), w = viewOf(inputs[1], wValues);
    const int32_t m = shape[0], n = shape[1];
    std::vector<double> xValues(static_cast<size_t>(m) * n);
    MatrixView<double> x = bufferView(xValues.data(), m, n, m);
    reference::isotonicColumns(x, y, w);
    return xValues;
}

// The two inputs of a call that a description gives: tarvex's array and
// radius, or mollun's values and weights.
std::vector<Input> generatedInputs(FuzzInput& input, bool isTarvex) {
    std::vector<Input> made(2);
    if (isTarvex) {
        const Description d = readDescription(input);
        // The repeating runs have their own length.
        const std::vector<double> y = generatedValues(d, generatedVectorLength(input.byte(), d.length));
        const auto n = static_cast<mwSize>(y.size());
        mwSize columns = 1 + input.count(3);
        if (n % columns != 0) columns = 1;
        made[0].array = host::makeDouble({n / columns, columns}, y);
        made[1].array = host::makeScalar(input.value(input.flag()));
        return made;
    }
    const GeneratedColumns columns = readGeneratedColumns(input);
    const std::vector<mwSize> dims = {mwSize(columns.rows), mwSize(columns.columns)};
    made[0].array = host::makeDouble(dims, columns.y);
    made[1].array = host::makeDouble(dims, columns.w);
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const host::Plugin tarvex(host::pluginPath("tarvex"));
    static const host::Plugin mollun(host::pluginPath("mollun"));
    const bool generated = describesGenerated(data, size);
    FuzzInput input(data + generated, size - generated);
    const bool isTarvex = input.flag();
    int nlhs = 1;
    std::vector<Input> made;
    if (generated) {
        made = generatedInputs(input, isTarvex);
    } else {
        nlhs = static_cast<int>(input.count(4)) - 1;
        made.resize(input.count(1) ? 2 : input.count(4));
        for (Input& one : made)
            if (!makeInput(input, one)) return 0;
    }
    std::vector<const mxArray*> inputs;
    for (const Input& one : made) inputs.push_back(one.array.get());

    const Prediction p = isTarvex ? predictTarvex(nlhs, inputs) : predictMollun(nlhs, inputs);
    for (size_t k = 0; k < made.size(); ++k)
        if (!made[k].stored && p.reads[k]) return 0;  // no host hands in such an array

    std::vector<std::vector<unsigned char>> before;
    for (const mxArray* array : inputs) before.push_back(host::snapshot(array));
    const host::CallResult result = (isTarvex ? tarvex : mollun).call(nlhs, inputs);
    for (size_t k = 0; k < inputs.size(); ++k)
        FUZZ_CHECK(host::snapshot(inputs[k]) == before[k], "input %zu was written into", k);

    FUZZ_CHECK(result.error == p.error, "the call gave \"%s\", not \"%s\"", result.error.c_str(),
               p.error.c_str());
    if (!result.ok()) return 0;
    const mxArray* x = result.output.get();
    FUZZ_CHECK(x && mxGetClassID(x) == mxDOUBLE_CLASS && !mxIsComplex(x) && !mxIsSparse(x),
               "the result is not a real, full double array");
    FUZZ_CHECK(host::shapeOf(x) == p.shape, "the result has the wrong shape");
    const std::vector<double> expectedX = expectedValues(isTarvex, inputs, p.shape);
    const std::vector<double> values = host::doubles(x);
    FUZZ_CHECK(values.size() == expectedX.size(), "the result holds %zu elements", values.size());
    for (size_t k = 0; k < values.size(); ++k)
        FUZZ_CHECK(bitsOf(values[k]) == bitsOf(expectedX[k]),
                   "element %zu is %a, the straightforward form gives %a", k, values[k],
                   expectedX[k]);
    return 0;
}
