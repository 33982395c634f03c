// The entry point of the copy of the isotonic core built to count the rows its passes sum
// (bench/counting_cores.cpp), which the bench loads beside the timed cores.
#pragma once

#include <cstdint>

#include "counted_rows.h"
#include "fit_paths.h"

struct CountingCores {
    // Fits v[0 ... m-1] (weights w) in place as fitColumn does with `policy`,
    // and returns the rows its passes summed (the rows of every run a pass
    // replaced, over all passes) and its passes of each kind that replaced
    // a run.
    SummedRowsCount (*fitCountingRows)(double* v, const double* w, int32_t m, const FitPolicy& policy);
};

// What the library of the counting build exports, by name, the address of
// its CountingCores; the test of the count links it directly.
extern "C" const CountingCores* countingCores();
inline constexpr const char* kCountingCoresSymbol = "countingCores";
