// The straightforward forms of both cores: every step written out one
// operation after another, with no trick of any kind. They are the oracle
// that the fast cores in simplex/ and isotonic/ must match bit for bit.
#pragma once

#include <cstdint>

#include "matrix_view.h"

namespace reference {

// The projection of the n doubles of `source` onto the simplex of radius
// `a`, into `destination` (the same buffer or a disjoint one).
void projectSimplex(const double* source, double* destination, uint32_t n, double a);

// The two running totals of a run, each summed in row order.
struct Totals {
    double weight = 0.0;
    double weighted = 0.0;
};

// `totals` with rows first ... last of v and weight added one by one: each
// row adds its weight to the weight total, then the product of its weight
// and value, rounded, to the weighted total.
Totals addRows(Totals totals, const double* v, const double* weight, int32_t first, int32_t last);

// Fits one column in place: v holds its m values, weight its m weights.
void fitColumn(double* v, const double* weight, int32_t m);

// Every column of x fitted from the same column of y and w (rows and
// columns are x's first two extents); with at most one row, every element
// that x shares with y is copied from y.
void isotonicColumns(MatrixView<double>& x, const MatrixView<double>& y, const MatrixView<double>& w);

}  // namespace reference
