#pragma once

#include <cstdint>

// Writes into `destination` the Euclidean projection of the `n` doubles of
// `source` onto the simplex of radius `a` (every element non-negative, the
// elements summing to `a`). `source` and `destination` are either the same
// buffer or do not overlap. Into a distinct destination nothing is allocated;
// in place, a scratch block of n doubles is taken from the heap and a failure
// to get it throws std::bad_alloc before anything is written.
void projectSimplex(const double* source, double* destination, uint32_t n, double a);
