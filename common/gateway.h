// What both gateways do alike: the call-count tests, binding a view to an
// input, and creating the result array.
#pragma once

#include <cstdint>

#include "matrix_view.h"

// Refuses a call that does not have exactly two inputs and exactly one
// requested output; the input count is tested first.
inline void checkCallCounts(int nlhs, int nrhs, const char* inputCountMessage) {
    if (nrhs != 2) mexErrMsgTxt(inputCountMessage);
    if (nlhs != 1) mexErrMsgTxt("This function gives 1 output");
}

// A view bound to `array`; the binding's refusal ends the call.
inline MatrixView<double> boundView(const mxArray* array) {
    MatrixView<double> view;
    view.bind(array);
    return view;
}

// Creates a real double array of the four `extents`, stores it in `slot` at
// once (from then on it is the host's), and returns a view bound to it.
inline MatrixView<double> createResult(mxArray*& slot, const int32_t (&extents)[4]) {
    const mwSize list[4] = {extents[0], extents[1], extents[2], extents[3]};
    slot = mxCreateNumericArray(4, list, mxDOUBLE_CLASS, mxREAL);
    return boundView(slot);
}
