// What the tests of a run's sums share: the straightforward form's totals,
// their comparison by bits, and columns of stretches of one value each.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "column_families.h"
#include "reference_cores.h"
#include "run_totals.h"
#include "support.h"

// The totals row by row from `totals`, as the straightforward form sums a run.
inline RunTotals addInTurn(const RunTotals& totals, const std::vector<double>& v, const std::vector<double>& w,
                           int32_t first, int32_t last) {
    const reference::Totals plain =
        reference::addRows({totals.weight, totals.weighted}, v.data(), w.data(), first, last);
    return {plain.weight, plain.weighted};
}

// Whether w[first ... last] all have the bits of w[first].
inline bool sameBitsThroughout(const std::vector<double>& w, int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i)
        if (bitsOf(w[i]) != bitsOf(w[first])) return false;
    return true;
}

inline void expectSameTotals(const RunTotals& actual, const RunTotals& expected) {
    EXPECT_EQ(bitsOf(actual.weight), bitsOf(expected.weight));
    EXPECT_EQ(bitsOf(actual.weighted), bitsOf(expected.weighted));
}

// Stretches of one value each, of lengths on both sides of the lengths at
// which the closed form takes over.
inline std::vector<double> stretchesOf(Random& random, int32_t m, bool equalValues) {
    const int32_t lengths[] = {1, 2, 15, 16, 17, 63, 64, 65, 300};
    std::vector<double> column;
    while (static_cast<int32_t>(column.size()) < m) {
        const int32_t length = lengths[random.below(9)];
        column.insert(column.end(), equalValues ? length : 1, random.normal());
    }
    column.resize(m);
    return column;
}
