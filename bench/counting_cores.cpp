// The one symbol of the isotonic core compiled a second time with its count of summed rows
// kept, into a library the bench loads beside its own cores: everything else in it is
// hidden, so neither build's functions stand in for the other's.
#include "../common/exact_arithmetic.h"

#include "counting_cores.h"

#include "fit_column.h"

static_assert(kCountsSummedRows, "the counting build keeps the count");

namespace {

SummedRowsCount fitCountingRows(double* v, const double* w, int32_t m, const FitPolicy& policy) {
    summedRowsCounted = {};
    fitColumn(v, w, m, policy);
    return summedRowsCounted;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const CountingCores* countingCores() {
    static const CountingCores cores{fitCountingRows};
    return &cores;
}
