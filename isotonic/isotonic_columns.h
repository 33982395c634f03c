// The fit of every column of a matrix view, on the policy fit_paths.h sets.
#pragma once

#include "../common/matrix_view.h"
#include "fit_paths.h"

// Writes into each column of `x` the weighted non-decreasing fit of the same
// column of `y`, with the weights of the same column of `w`, by repeated
// passes of pool-adjacent-violators. Rows and columns are x's first two
// extents; y and w must have at least as many, and a first page when x has
// two rows or more. Only x's elements are written.
void isotonicColumns(MatrixView<double>& x, const MatrixView<double>& y, const MatrixView<double>& w);

// The same with the fit's policy forced (the tests take each path set and
// each side of a choice): refused, writing nothing and giving false, where
// this processor does not run its path set. The processor is asked once per
// call; everything below trusts the path set it is handed.
bool isotonicColumns(MatrixView<double>& x, const MatrixView<double>& y, const MatrixView<double>& w,
                     const FitPolicy& policy);
