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

// Fits one column in place: v holds its m values, weight its m weights.
void fitColumn(double* v, const double* weight, int32_t m);

// Every column of x fitted from the same column of y and w, as the fast
// isotonicColumns does it.
void isotonicColumns(MatrixView<double>& x, const MatrixView<double>& y,
                     const MatrixView<double>& w);

}  // namespace reference
