// Steps over a few lanes written out one after another, alike at every optimisation level.
#pragma once

#include <type_traits>
#include <utility>

#include "inlining.h"

// Calls step(lane) for lane = std::integral_constant<int, 0>, ...,
// std::integral_constant<int, N-1>, in that order. A loop over a few lanes
// is left a loop by GCC and clang at -O2, which then keep what it indexes
// (a lane's running total, an element of a vector) in memory, a store and
// a load on every step; written out, each lane's state stays in registers.
template <typename Step, int... lane>
ALWAYS_INLINED void eachLaneOf(Step& step, std::integer_sequence<int, lane...>) {
    (step(std::integral_constant<int, lane>()), ...);
}

template <int N, typename Step>
ALWAYS_INLINED void eachLane(Step step) {
    eachLaneOf(step, std::make_integer_sequence<int, N>());
}
