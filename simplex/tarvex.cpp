// Gateway of tarvex(y, a): the projection of all elements of y, taken as one
// vector, onto the simplex of radius a; the result has y's shape.
#include "../common/exact_arithmetic.h"

#include <cstdint>

#include "../common/gateway.h"
#include "project_simplex.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    checkCallCounts(nlhs, nrhs, "This function takes 2 inputs");
    const MatrixView<double> y = boundView(prhs[0]);
    const double radius = mxGetScalar(prhs[1]);

    // The projection counts elements in 32 bits.
    const int64_t count = int64_t{y.dims[0]} * y.dims[1] * y.dims[2] * y.dims[3];
    if (count > INT32_MAX) mexErrMsgTxt("The array cannot have more than 2147483647 elements");

    const MatrixView<double> x = createResult(plhs[0], y.dims);
    projectSimplex(y.data, x.data, static_cast<uint32_t>(count), radius);
}
