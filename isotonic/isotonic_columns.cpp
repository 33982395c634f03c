#include "isotonic_columns.h"

#include <algorithm>
#include <cstdint>

namespace {

// Fits one column in place: v holds the column's m current values, weight
// its m weights. Each pass cuts the column top-down into maximal
// non-increasing runs and replaces every run of two rows or more whose ends
// differ by the weighted mean of its current values; passes repeat until one
// replaces nothing.
//
// A run of one row can only have unequal ends when it is a NaN, and replacing
// it would change nothing, so it is left alone. A NaN therefore never joins a
// longer run and ends every run it meets: it stays in its row and splits the
// column into parts that are fitted independently. Each replacing pass leaves
// fewer neighbouring pairs of unequal non-NaN values, so every column ends.
void fitColumn(double* v, const double* weight, int32_t m) {
    for (bool pooled = true; pooled;) {
        pooled = false;
        for (int32_t s = 0; s < m - 1;) {
            int32_t e = s;
            while (e < m - 1 && v[e] >= v[e + 1]) ++e;
            if (e > s && v[s] != v[e]) {
                double weightTotal = 0.0;
                double weightedTotal = 0.0;
                for (int32_t i = s; i <= e; ++i) {
                    weightTotal = weightTotal + weight[i];
                    const double product = weight[i] * v[i];
                    weightedTotal = weightedTotal + product;
                }
                std::fill(v + s, v + e + 1, weightedTotal / weightTotal);
                pooled = true;
            }
            s = e + 1;
        }
    }
}

}  // namespace

void isotonicColumns(MatrixView<double>& x, const MatrixView<double>& y,
                     const MatrixView<double>& w) {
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
        fitColumn(column, w.data + j * w.strides[0], m);
    }
}
