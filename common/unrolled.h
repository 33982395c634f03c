// A few steps of a loop written out one after another, alike at every optimisation level.
#pragma once

#include <type_traits>
#include <utility>

#include "inlining.h"

// Calls step(k) for k = std::integral_constant<int, 0>, ...,
// std::integral_constant<int, N-1>, in that order. A loop of a few steps is
// left a loop by GCC and clang at -O2, which then keep what it indexes (a
// chain's running total, an element of a vector) in memory, a store and a
// load on every step; written out, each step's state stays in registers.
template <typename Step, int... k>
ALWAYS_INLINED void unrolledSteps(Step& step, std::integer_sequence<int, k...>) {
    (step(std::integral_constant<int, k>()), ...);
}

template <int N, typename Step>
ALWAYS_INLINED void unrolled(Step step) {
    unrolledSteps(step, std::make_integer_sequence<int, N>());
}
