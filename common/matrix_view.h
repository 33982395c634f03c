// MatrixView: a typed, non-owning view of a host array's elements.
//
// `bind` is the one place where a host array is checked; once bound, the
// view is a plain pointer with four extents and three strides, and the
// numerical code works on it without calling the host again.
#pragma once

#include <algorithm>
#include <cstdint>

#include "mex_api.h"

namespace view_messages {
inline constexpr const char* complexValues = "Complex values not supported";
inline constexpr const char* wrongClass = "The template type does not match the matrix typed";
inline constexpr const char* tooManyDims = "The array cannot have more than 4 dimensions";
inline constexpr const char* sparse = "Sparse arrays are not supported";
inline constexpr const char* tooLarge = "The array dimensions exceed the supported size";
}  // namespace view_messages

// The host class identifier of each element type a view may hold.
template <typename T>
struct ElementClass;
template <>
struct ElementClass<double> {
    static constexpr mxClassID id = mxDOUBLE_CLASS;
};

// Whether a host extent fits the view's 32-bit extents; a host whose extents
// are wider than 32 bits may hand in more.
template <typename Extent>
constexpr bool fitsInt32(Extent extent) {
    if constexpr (sizeof(Extent) > sizeof(int32_t))
        return extent >= 0 && extent <= INT32_MAX;
    else
        return extent >= 0;
}

template <typename T>
struct MatrixView {
    T* data = nullptr;               // first element of the array's real, full buffer
    int32_t dims[4] = {0, 0, 0, 0};  // extents of dimensions 1 to 4; 1 beyond the array's own
    int64_t strides[3] = {0, 0, 0};  // element strides of dimensions 2 to 4 (dimension 1: 1)

    // Checks `array` and records where its elements lie. A refused array ends
    // the call through the host's error report, leaving the view untouched.
    void bind(const mxArray* array) {
        if (mxIsComplex(array)) mexErrMsgTxt(view_messages::complexValues);
        if (mxGetClassID(array) != ElementClass<T>::id) mexErrMsgTxt(view_messages::wrongClass);
        const auto ndims = mxGetNumberOfDimensions(array);
        if (ndims > 4) mexErrMsgTxt(view_messages::tooManyDims);
        // The buffer of a sparse array holds only its non-zeros; the view
        // addresses full storage.
        if (mxIsSparse(array)) mexErrMsgTxt(view_messages::sparse);
        void* elements = mxGetData(array);
        const auto* extents = mxGetDimensions(array);

        int32_t bound[4];
        for (int k = 0; k < 4; ++k) {
            if (k >= ndims) {
                bound[k] = 1;
                continue;
            }
            if (!fitsInt32(extents[k])) mexErrMsgTxt(view_messages::tooLarge);
            bound[k] = static_cast<int32_t>(extents[k]);
        }
        // Strides are 32-bit products of the extents; refuse what would wrap
        // (the page first, so that the block's product fits 64 bits).
        const int64_t page = int64_t{bound[0]} * bound[1];
        if (page > INT32_MAX) mexErrMsgTxt(view_messages::tooLarge);
        const int64_t block = page * bound[2];
        if (block > INT32_MAX) mexErrMsgTxt(view_messages::tooLarge);

        data = static_cast<T*>(elements);
        std::copy(bound, bound + 4, dims);
        strides[0] = bound[0];
        strides[1] = page;
        strides[2] = block;
    }

    // Copies every element of `source` to the same indices of this view; this
    // view must be at least as large as `source` in every dimension.
    void copyFrom(const MatrixView& source) {
        // An empty source copies nothing, however large its other extents.
        if (source.dims[0] == 0 || source.dims[1] == 0 || source.dims[2] == 0) return;
        for (int32_t i3 = 0; i3 < source.dims[3]; ++i3)
            for (int32_t i2 = 0; i2 < source.dims[2]; ++i2)
                for (int32_t i1 = 0; i1 < source.dims[1]; ++i1) {
                    const T* from = source.data + i1 * source.strides[0] + i2 * source.strides[1] +
                                    i3 * source.strides[2];
                    T* to = data + i1 * strides[0] + i2 * strides[1] + i3 * strides[2];
                    std::copy(from, from + source.dims[0], to);
                }
    }
};
