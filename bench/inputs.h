// The inputs the benchmarks time: the arrays projected and the columns
// fitted, made from the shared column families on first use and kept (the
// interleaved runs come back to each input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "buffer_view.h"

// The n elements projected under `key`: "gaussian" (standard normal),
// "uniform" (on [0, 1)) or "sorted" (the Gaussian ones, ascending).
const std::vector<double>& projectionData(const std::string& key, size_t n);

// A projection's output, at least n elements long, shared by all.
std::vector<double>& outputBuffer(size_t n);

// A fit input: its values and weights are the column families named.
struct FitInput {
    const char* key;
    const char* label;
    const char* values;
    const char* weights;
    // The largest column length at which the straightforward form is run,
    // and at which its passes are counted; whether both are done on the matrix.
    int32_t straightforwardRows, countedRows;
    bool onMatrix;
};

extern const std::vector<FitInput> fitInputs;
const FitInput& fitInput(const std::string& key);

// The arrays of one fit: data, weights and result, rows x columns.
struct FitArrays {
    int32_t rows, columns;
    std::vector<double> y, w, x;

    MatrixView<double> view(std::vector<double>& buffer) const {
        return bufferView(buffer.data(), rows, columns, rows);
    }
};

FitArrays& fitData(const FitInput& input, int32_t rows, int32_t columns);
