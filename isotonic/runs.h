// The one comparison that cuts a column into runs, and the scans for where a run ends or begins; decides bits.
#pragma once

#include <cstdint>

#include "../common/inlining.h"
#include "../common/unrolled.h"
#include "fit_paths.h"
#include "lanes.h"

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

// Compares of kScanBlock consecutive pairs of rows without a branch per
// row: two-lane vectors where the vector extensions are (which GCC and
// clang at -O2 leave as one compare a row otherwise), else one row at a
// time. Each tells whether some pair in rows k ... k + kScanBlock of v
// matches: somePairAt<true>, a row that continues the run above it from
// row k + 1 on; somePairAt<false>, a row that ends one. Always inlined: GCC
// at -O2 leaves them calls, one a block.
inline constexpr int32_t kScanBlock = FitPolicy::kScanBlockRows;

#if FIT_PATHS_VECTORS
// Whether continuesRun(v[i], v[i+1]) == want for some i in k ... k + kScanBlock - 1.
template <bool want>
ALWAYS_INLINED bool somePairAt(const double* v, int32_t k) {
    using Pair = Lanes<2>;
    Pair::Masks found{0, 0};
    unrolled<kScanBlock / 2>([&](auto j) {
        Pair::Masks pair;
        markContinues(pair, Pair::load(v + k + 2 * j), Pair::load(v + k + 2 * j + 1));
        found |= want ? pair : ~pair;
    });
    return (found[0] | found[1]) != 0;
}
#else
template <bool want>
ALWAYS_INLINED bool somePairAt(const double* v, int32_t k) {
    bool found = false;
    for (int32_t i = k; i < k + kScanBlock; ++i) found |= continuesRun(v[i], v[i + 1]) == want;
    return found;
}
#endif

// From row s, steps over whole blocks of kScanBlock pairs of rows in which
// no pair matches `want` (somePairAt), while such a block lies inside the
// column; returns the first row of the first block not stepped over, from
// which the rows are to be looked at one by one.
template <bool want>
ALWAYS_INLINED int32_t afterBlocksWithout(const double* v, int32_t m, int32_t s) {
    while (s + kScanBlock < m && !somePairAt<want>(v, s)) s += kScanBlock;
    return s;
}

// The last row of a run that continues down from row e through at least
// kScanBlock rows: whole blocks of rows that all continue it are stepped
// over, then row by row.
inline int32_t longRunEnd(const double* v, int32_t m, int32_t e) {
    e = afterBlocksWithout<false>(v, m, e);
    while (e < m - 1 && continuesRun(v[e], v[e + 1])) ++e;
    return e;
}

// The last row of the run that continues down from row e. Most runs of a
// whole-column pass are a few rows long (on a rising stretch, every run is
// one row), so the first kScanBlock rows go one by one, inlined where the
// pass calls it for every run (GCC at -O2 would otherwise leave a call a
// row), and only a longer run goes on to longRunEnd.
ALWAYS_INLINED int32_t runEnd(const double* v, int32_t m, int32_t e) {
    for (const int32_t stop = e + kScanBlock; e < m - 1 && e < stop; ++e)
        if (!continuesRun(v[e], v[e + 1])) return e;
    return longRunEnd(v, m, e);
}

// The first row of the run that continues up from row s, not above row top:
// the first kScanBlock rows one by one, as runEnd does, then whole blocks
// of rows that all continue it, then row by row. Reads no row above top.
inline int32_t runStart(const double* v, int32_t top, int32_t s) {
    for (const int32_t stop = s - kScanBlock; s > top && s > stop; --s)
        if (!continuesRun(v[s - 1], v[s])) return s;
    while (s - kScanBlock >= top && !somePairAt<false>(v, s - kScanBlock)) s -= kScanBlock;
    while (s > top && continuesRun(v[s - 1], v[s])) --s;
    return s;
}
