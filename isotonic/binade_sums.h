// Long runs summed in blocks of whole ulps (x86-64, AVX2); must give the row-by-row bits.
#pragma once

#include <cstdint>

#include "fit_paths.h"
#include "run_totals.h"

#if FIT_PATHS_BINADE_SUMS

// Adds rows first ... last of v and w to the totals in row order with the
// results of addRowsOneByOne, both totals being numbers before and after (the
// caller sums NaN totals again). While a total stays inside one binade of
// ulp u, each addition rounds the exact sum to a multiple of u and so adds
// its increment rounded to a whole number of ulps; unless that rounding is
// a tie, it does not depend on the total. So a block of rows whose
// increments are no ties and whose totals provably stay inside their
// binades adds exact integers, whose sum takes no chain of dependent
// additions: the blocks run at the processor's throughput. Blocks that
// cross a binade, meet a tie, or hold a number that is not finite are
// added one row at a time. Built for x86-64 only (FIT_PATHS_BINADE_SUMS), and
// run only on processors with AVX2: only a path set with binadeSums, which
// the fit takes only where the processor runs it (fit_paths.h), calls these.
void addRowsInBinades(RunTotals& totals, const double* v, const double* w, int32_t first, int32_t last);

// addRowsInBinades for rows first ... last that all hold `value`, read from
// no slot of v.
void addRowsOfOneValueInBinades(RunTotals& totals, double value, const double* w, int32_t first, int32_t last);

#endif
