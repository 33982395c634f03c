// k repeated additions in closed form: the bits of the k additions one after another.
#pragma once

#include <cstdint>

// The value of `total` after k steps of `total = total + increment`, each
// rounded to double, computed in far fewer than k operations where the
// steps follow one another without changing their rounding.
double addRepeatedly(double total, double increment, int64_t k);
