#pragma once

#include <cstdint>

// The two running totals of a run that is replaced by its weighted mean.
struct RunTotals {
    double weight = 0.0;    // w[first] + ... + w[last], one running sum in row order
    double weighted = 0.0;  // w[first]*v[first] + ... + w[last]*v[last], likewise
};

// Sums rows first ... last of v and w in row order, each product rounded
// before it is added. A long stretch of rows that all hold the same value
// and the same weight adds the same product and the same weight on every
// row, and is summed in closed form. Rows equalFirst ... equalLast (none
// when equalFirst > equalLast) are known to hold one value, which saves
// looking at them.
RunTotals sumRun(const double* v, const double* w, int32_t first, int32_t last,
                 int32_t equalFirst = 1, int32_t equalLast = 0);
