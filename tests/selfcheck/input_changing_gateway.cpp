// A faulty stand-in for the self-check's own test: the plug-in's gateway,
// built from its own sources as unchangedGateway, after which the lowest bit
// of the first element of input CHANGED_INPUT is flipped in place.
#undef mexFunction
#include <cstdint>
#include <cstring>

#include "mex.h"

extern "C" void unchangedGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    unchangedGateway(nlhs, plhs, nrhs, prhs);
    if (nrhs <= CHANGED_INPUT) return;
    const mxArray* input = prhs[CHANGED_INPUT];
    if (!mxIsDouble(input) || mxIsComplex(input) || mxIsSparse(input) || mxIsEmpty(input)) return;
    auto* first = static_cast<double*>(mxGetData(input));
    uint64_t bits;
    std::memcpy(&bits, first, sizeof bits);
    bits ^= 1;
    std::memcpy(first, &bits, sizeof bits);
}
