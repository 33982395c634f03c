// A view of a plain buffer of doubles as a matrix, for the tests, benchmarks
// and fuzzers that hand their own buffers to the cores.
#pragma once

#include <cstdint>

#include "matrix_view.h"

// `rows` x `columns` doubles at `data`, column j beginning at
// j * columnStride (rows, or more for padded columns).
inline MatrixView<double> bufferView(double* data, int32_t rows, int32_t columns,
                                     int64_t columnStride) {
    MatrixView<double> view;
    view.data = data;
    view.dims[0] = rows;
    view.dims[1] = columns;
    view.dims[2] = view.dims[3] = 1;
    view.strides[0] = columnStride;
    view.strides[1] = view.strides[2] = columnStride * columns;
    return view;
}
