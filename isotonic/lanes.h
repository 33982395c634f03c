// The cores' one vector vocabulary: L doubles, or L 64-bit masks, to a vector; changes no bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "../common/inlining.h"
#include "../common/unrolled.h"
#include "fit_paths.h"

#if FIT_PATHS_VECTORS

// A lane is one element of such a vector: what a row of the dense pass, a
// row of a scan's compare or of a binade block's sums, takes in it. Two
// lanes are a 128-bit vector, which every x86-64 has (NEON on aarch64; any
// width GCC lowers elsewhere), four a 256-bit one, which needs AVX2 and a
// function compiled for it.
template <int L>
struct Lanes {
    static_assert(L == 2 || L == 4, "vectors of two or four lanes");
    typedef double Values __attribute__((vector_size(8 * L)));
    typedef int64_t Masks __attribute__((vector_size(8 * L)));

    // The doubles at p[0] ... p[L-1], which need not be aligned.
    static ALWAYS_INLINED Values load(const double* p) {
        Values x;
        __builtin_memcpy(&x, p, sizeof x);
        return x;
    }

    // Sets x to the vector whose lower half is `low` and upper half `high`,
    // vectors of L/2 lanes each: two 128-bit vectors joined in registers
    // (one instruction, or a load into the upper half), which a copy of the
    // halves through memory would store in pieces and load back whole, a
    // load the processor cannot forward from the stores.
    template <typename Half>
    static ALWAYS_INLINED void join(Values& x, const Half& low, const Half& high) {
        static_assert(L == 4 && 2 * sizeof(Half) == sizeof(Values), "two halves of two lanes");
#if defined(__has_builtin) && __has_builtin(__builtin_shufflevector)
        x = __builtin_shufflevector(low, high, 0, 1, 2, 3);
#else
        __builtin_memcpy(&x, &low, sizeof low);
        __builtin_memcpy(reinterpret_cast<char*>(&x) + sizeof low, &high, sizeof high);
#endif
    }

    // Sets x to the vector whose lane k is lane(k), and calls each(k, x[k])
    // for every lane, lane by lane written out. A loop over the lanes is
    // left a loop by GCC and clang at -O2: the vector is then put together
    // in memory, 8 bytes at a time, and loaded whole, a load the processor
    // cannot forward from those stores; written out, it is put together in
    // registers at every optimisation level.
    template <typename Vector, typename Lane, size_t... k>
    static ALWAYS_INLINED void set(Vector& x, Lane lane, std::index_sequence<k...>) {
        x = Vector{lane(static_cast<int32_t>(k))...};
    }
    template <typename Vector, typename Lane>
    static ALWAYS_INLINED void set(Vector& x, Lane lane) {
        set(x, lane, std::make_index_sequence<L>());
    }
    template <typename Vector, typename Each>
    static ALWAYS_INLINED void each(const Vector& x, Each each) {
        unrolled<L>([&](auto k) { each(k.value, x[k.value]); });
    }
};

// Sets x to the lanes of `a` where `mask` is all ones and of `b` where it
// is 0 (every lane of a mask is one or the other). In 256-bit vectors a
// conditional of vectors, which GCC and clang make one blend where the mask
// is a compare's (a compare with 0 and a blend where it is not); in 128-bit
// ones ands and an or, since SSE2 has no blend, and GCC splits such a
// conditional into its lanes there. Handed back through a reference, as
// markContinues does.
template <typename Vector, typename Mask>
ALWAYS_INLINED void selectLanes(Vector& x, const Mask& mask, const Vector& a, const Vector& b) {
    static_assert(sizeof(Vector) == sizeof(Mask), "a mask lane for every lane");
    if constexpr (sizeof(Vector) == 32)
        x = mask ? a : b;
    else
        x = (Vector)((mask & (Mask)a) | (~mask & (Mask)b));
}

// Sets x to the lanes of vectors a and b of L lanes picked by index: 0 ...
// L-1 are a's, L ... 2L-1 b's; a shuffle of registers. Handed back through
// a reference, as markContinues does: a vector returned by value would
// change the calling convention where the caller is compiled for AVX2 and
// this header is not. Outside Lanes, one overload a width, because GCC takes
// a mask of a vector type that depends on L for no integer vector.
template <int... k>
ALWAYS_INLINED void shuffleLanes(Lanes<2>::Values& x, const Lanes<2>::Values& a, const Lanes<2>::Values& b) {
#if defined(__clang__)
    x = __builtin_shufflevector(a, b, k...);
#else
    x = __builtin_shuffle(a, b, Lanes<2>::Masks{k...});
#endif
}
template <int... k>
ALWAYS_INLINED void shuffleLanes(Lanes<4>::Values& x, const Lanes<4>::Values& a, const Lanes<4>::Values& b) {
#if defined(__clang__)
    x = __builtin_shufflevector(a, b, k...);
#else
    x = __builtin_shuffle(a, b, Lanes<4>::Masks{k...});
#endif
}

// Transposes four vectors of four lanes: lane j of x[k] becomes lane k of
// x[j]. Four rows of each of four lanes' stretches, loaded whole, become four
// vectors that each hold one row of every lane, in eight shuffles of
// registers instead of sixteen loads of single doubles; and back again.
ALWAYS_INLINED void transposeLanes(Lanes<4>::Values (&x)[4]) {
    Lanes<4>::Values even01, odd01, even23, odd23;
    shuffleLanes<0, 4, 2, 6>(even01, x[0], x[1]);
    shuffleLanes<1, 5, 3, 7>(odd01, x[0], x[1]);
    shuffleLanes<0, 4, 2, 6>(even23, x[2], x[3]);
    shuffleLanes<1, 5, 3, 7>(odd23, x[2], x[3]);
    shuffleLanes<0, 1, 4, 5>(x[0], even01, even23);
    shuffleLanes<0, 1, 4, 5>(x[1], odd01, odd23);
    shuffleLanes<2, 3, 6, 7>(x[2], even01, even23);
    shuffleLanes<2, 3, 6, 7>(x[3], odd01, odd23);
}

#endif
