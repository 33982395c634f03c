// Gateway of mollun(y, w): the weighted non-decreasing fit of each column of
// y's first page, with the weights of w's; the result is a d0 x d1 matrix.
#include "../common/exact_arithmetic.h"

#include "../common/gateway.h"
#include "isotonic_columns.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    checkCallCounts(nlhs, nrhs, "This function takes 2 input");
    const MatrixView<double> y = boundView(prhs[0]);
    const MatrixView<double> w = boundView(prhs[1]);
    if (y.dims[0] != w.dims[0] || y.dims[1] != w.dims[1]) mexErrMsgTxt("Inputs must have the same size");

    // With two rows or more the fit reads each input's first page; an input
    // with a third or fourth extent of 0 holds no elements and has none.
    const bool readsPage = y.dims[0] >= 2 && y.dims[1] >= 1;
    const bool pageless = y.dims[2] == 0 || y.dims[3] == 0 || w.dims[2] == 0 || w.dims[3] == 0;
    if (readsPage && pageless) mexErrMsgTxt("Inputs with a third or fourth dimension of 0 have no data to fit");

    MatrixView<double> x = createResult(plhs[0], {y.dims[0], y.dims[1], 1, 1});
    isotonicColumns(x, y, w);
}
