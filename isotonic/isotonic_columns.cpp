// Every column of x copied from y and fitted; changes no bit of fitColumn's.
#include "../common/exact_arithmetic.h"

#include "isotonic_columns.h"

#include <algorithm>
#include <cstdint>

#include "fit_column.h"

namespace {

// The fit of every column, on a path set this processor runs.
void fitColumns(MatrixView<double>& x, const MatrixView<double>& y, const MatrixView<double>& w,
                const FitPolicy& policy) {
    const int32_t m = x.dims[0];
    const int32_t n = x.dims[1];

    if (m <= 1) {
        // At most one row: nothing to fit, y's leading block is copied through.
        MatrixView<double> leading = y;
        for (int k = 0; k < 4; ++k) leading.dims[k] = std::min(y.dims[k], x.dims[k]);
        x.copyFrom(leading);
        return;
    }

    for (int32_t j = 0; j < n; ++j) {
        double* column = x.data + j * x.strides[0];
        const double* data = y.data + j * y.strides[0];
        std::copy(data, data + m, column);
        fitColumn(column, w.data + j * w.strides[0], m, policy);
    }
}

}  // namespace

void isotonicColumns(MatrixView<double>& x, const MatrixView<double>& y, const MatrixView<double>& w) {
    fitColumns(x, y, w, detectedPolicy());
}

bool isotonicColumns(MatrixView<double>& x, const MatrixView<double>& y, const MatrixView<double>& w,
                     const FitPolicy& policy) {
    if (!runsHere(policy.paths)) return false;
    fitColumns(x, y, w, policy);
    return true;
}
