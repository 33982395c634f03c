// The work the repeated passes of the fit must do on a column, counted: the
// figure against which the core's time per summed row is measured.
#pragma once

#include <cstdint>
#include <vector>

// Runs the passes of the straightforward fit on the m rows of y with weights
// w (in `scratch`) and returns the number of rows they sum: the rows of every
// run they replace, over all passes; and in `replacingPasses`, if given, the
// number of passes that replaced a run.
int64_t rowsSummedByPasses(const double* y, const double* w, int32_t m,
                           std::vector<double>& scratch, int64_t* replacingPasses = nullptr);
