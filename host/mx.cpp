// libmx of the stand-in host: the array operations a plug-in calls, and the
// array makers that tests use.
#include <algorithm>
#include <cstring>
#include <memory>

#include "array_store.h"

namespace {

// Bytes per element of a class's numeric storage; cells, structs and
// function handles have none that a plug-in could read as numbers.
size_t elementSize(mxClassID classId) {
    switch (classId) {
        case mxDOUBLE_CLASS:
        case mxINT64_CLASS:
        case mxUINT64_CLASS:
            return 8;
        case mxSINGLE_CLASS:
        case mxINT32_CLASS:
        case mxUINT32_CLASS:
            return 4;
        case mxINT16_CLASS:
        case mxUINT16_CLASS:
        case mxCHAR_CLASS:
            return 2;
        case mxINT8_CLASS:
        case mxUINT8_CLASS:
        case mxLOGICAL_CLASS:
            return 1;
        case mxCELL_CLASS:
        case mxSTRUCT_CLASS:
        case mxFUNCTION_CLASS:
            return 0;
        default:
            throw std::invalid_argument("the stand-in host makes no array of this class");
    }
}

size_t elementCount(const std::vector<mwSize>& dims) {
    size_t count = 1;
    for (mwSize extent : dims) count *= static_cast<size_t>(extent);
    return count;
}

mxArray* newArray(mxClassID classId, const std::vector<mwSize>& dims, bool complex) {
    for (mwSize extent : dims)
        if (extent < 0) throw std::invalid_argument("array extents must not be negative");
    const size_t bytes = elementCount(dims) * elementSize(classId);
    // Owned here until every element is in place, so a failed allocation of
    // the elements leaves nothing behind.
    auto array = std::make_unique<mxArray>();
    array->classId = classId;
    array->complex = complex;
    array->dims = dims;
    array->real.assign(bytes, 0);
    if (complex) array->imag.assign(bytes, 0);
    return array.release();
}

template <typename T>
double firstAs(const mxArray* array) {
    T value;
    std::memcpy(&value, array->real.data(), sizeof value);
    return static_cast<double>(value);
}

// Arrays the plug-in has created during the current call; one list per
// thread, so that calls on several threads at once each keep their own.
thread_local std::vector<mxArray*>* callArrays = nullptr;

}  // namespace

extern "C" {

bool mxIsComplex(const mxArray* array) { return array->complex; }

bool mxIsSparse(const mxArray* array) { return array->sparse; }

mxClassID mxGetClassID(const mxArray* array) { return array->classId; }

mwSize mxGetNumberOfDimensions_700(const mxArray* array) {
    return static_cast<mwSize>(array->dims.size());
}

void* mxGetData(const mxArray* array) {
    return array->real.empty() ? nullptr : const_cast<unsigned char*>(array->real.data());
}

const mwSize* mxGetDimensions_700(const mxArray* array) { return array->dims.data(); }

// The first real element (of a sparse array, its first stored non-zero),
// converted to double; 0 for an array without elements, and so for every
// cell, struct and function handle.
double mxGetScalar(const mxArray* array) {
    if (array->real.empty()) return 0.0;
    switch (array->classId) {
        case mxDOUBLE_CLASS:
            return firstAs<double>(array);
        case mxSINGLE_CLASS:
            return firstAs<float>(array);
        case mxINT8_CLASS:
            return firstAs<int8_t>(array);
        case mxUINT8_CLASS:
            return firstAs<uint8_t>(array);
        case mxINT16_CLASS:
            return firstAs<int16_t>(array);
        case mxUINT16_CLASS:
            return firstAs<uint16_t>(array);
        case mxINT32_CLASS:
            return firstAs<int32_t>(array);
        case mxUINT32_CLASS:
            return firstAs<uint32_t>(array);
        case mxINT64_CLASS:
            return firstAs<int64_t>(array);
        case mxUINT64_CLASS:
            return firstAs<uint64_t>(array);
        case mxLOGICAL_CLASS:
            return firstAs<uint8_t>(array) != 0 ? 1.0 : 0.0;
        case mxCHAR_CLASS:
            return firstAs<uint16_t>(array);
        default:
            return 0.0;
    }
}

// Like the real host, keeps at least two extents and drops trailing ones.
mxArray* mxCreateNumericArray_700(mwSize ndim, const mwSize* dims, mxClassID classid,
                                  mxComplexity flag) {
    std::vector<mwSize> extents(dims, dims + ndim);
    while (extents.size() > 2 && extents.back() == 1) extents.pop_back();
    while (extents.size() < 2) extents.push_back(1);
    mxArray* array = newArray(classid, extents, flag == mxCOMPLEX);
    if (callArrays) callArrays->push_back(array);
    return array;
}

}  // extern "C"

namespace host {

void ArrayDeleter::operator()(mxArray* array) const { delete array; }

Array makeArray(mxClassID classId, const std::vector<mwSize>& dims, bool complex) {
    return Array(newArray(classId, dims, complex));
}

Array makeDouble(const std::vector<mwSize>& dims, const std::vector<double>& values) {
    if (values.size() != elementCount(dims))
        throw std::invalid_argument("the values do not fill the extents");
    Array array = makeArray(mxDOUBLE_CLASS, dims);
    if (!values.empty()) std::memcpy(array->real.data(), values.data(), array->real.size());
    return array;
}

Array makeScalar(double value) { return makeDouble({1, 1}, {value}); }

Array makeSparse(mwSize rows, mwSize cols, const std::vector<double>& values) {
    Array array = asSparse(makeDouble({static_cast<mwSize>(values.size()), 1}, values));
    array->dims = {rows, cols};
    return array;
}

Array makeShapeOnly(const std::vector<mwSize>& dims, mxClassID classId) {
    Array array = makeArray(classId, {0});
    array->dims = dims;
    return array;
}

Array asSparse(Array array) {
    array->sparse = true;
    return array;
}

std::vector<mwSize> shapeOf(const mxArray* array) {
    std::vector<mwSize> dims = array->dims;
    while (dims.size() > 2 && dims.back() == 1) dims.pop_back();
    while (dims.size() < 2) dims.push_back(1);
    return dims;
}

std::vector<unsigned char> snapshot(const mxArray* array) {
    const size_t extentBytes = array->dims.size() * sizeof(mwSize);
    std::vector<unsigned char> bytes(3 + extentBytes + array->real.size() + array->imag.size());
    bytes[0] = static_cast<unsigned char>(array->classId);
    bytes[1] = array->complex;
    bytes[2] = array->sparse;
    unsigned char* next = bytes.data() + 3;
    if (extentBytes) std::memcpy(next, array->dims.data(), extentBytes);
    next += extentBytes;
    next = std::copy(array->real.begin(), array->real.end(), next);
    std::copy(array->imag.begin(), array->imag.end(), next);
    return bytes;
}

std::vector<double> doubles(const mxArray* array) {
    if (array->classId != mxDOUBLE_CLASS) throw std::invalid_argument("not a double array");
    std::vector<double> values(array->real.size() / sizeof(double));
    if (!values.empty()) std::memcpy(values.data(), array->real.data(), array->real.size());
    return values;
}

void beginCall() { callArrays = new std::vector<mxArray*>; }

void endCall(const mxArray* kept) {
    for (mxArray* array : *callArrays)
        if (array != kept) delete array;
    delete callArrays;
    callArrays = nullptr;
}

}  // namespace host
