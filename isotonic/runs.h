// The one comparison that cuts a column into runs; decides bits.
#pragma once

#include "../common/inlining.h"

// Whether a row of value `row` continues the run that holds the row above
// it, of value `above`: runs are maximal non-increasing, so a row continues
// its run while it is no greater than the row above, and a NaN on either
// side continues nothing. `Number` is double (`continues` a bool) or a
// vector of doubles (lanes.h; `continues` its mask, all ones in each lane
// where the row continues). The mask is handed back through a reference: a
// vector returned by value would change the calling convention where the
// caller is compiled for AVX2 and this header is not.
template <typename Mask, typename Number>
ALWAYS_INLINED void markContinues(Mask& continues, const Number& above, const Number& row) {
    continues = above >= row;
}

// markContinues on two doubles.
ALWAYS_INLINED bool continuesRun(double above, double row) {
    bool continues;
    markContinues(continues, above, row);
    return continues;
}
