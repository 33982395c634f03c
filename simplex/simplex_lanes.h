// The element-wise kernels of the projection, several doubles at a time.
//
// Two sets with the same functions and the same results to the bit: SSE2
// (every 64-bit x86 target has it, so no run-time check is needed) and a
// portable one for every other processor. `simplex_lanes` names the set the
// projection uses; the tests call both and compare them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#define SIMPLEX_LANES_SSE2 1
#include <emmintrin.h>
#endif

// How many elements anyGreater and allGreater look at in one call.
inline constexpr int kLaneGroup = 16;

namespace portable_lanes {

// Whether y[k] > tau for some k below kLaneGroup; a comparison with a NaN on
// either side is false.
inline bool anyGreater(const double* y, double tau) {
    bool any = false;
    for (int k = 0; k < kLaneGroup; ++k) any |= y[k] > tau;
    return any;
}

// Whether y[k] > tau for every k below kLaneGroup.
inline bool allGreater(const double* y, double tau) {
    bool all = true;
    for (int k = 0; k < kLaneGroup; ++k) all &= y[k] > tau;
    return all;
}

// x[i] = y[i] - tau where y[i] > tau, and +0 where not (also for a NaN), for
// i below count. y and x are the same buffer or disjoint. `stream` asks for
// stores that bypass the cache; this set has none and ignores it.
inline void project(const double* y, double* x, size_t count, double tau, bool /*stream*/) {
    for (size_t i = 0; i < count; ++i) {
        const double value = y[i];
        x[i] = value > tau ? value - tau : 0.0;
    }
}

// x[i] = +0 for i below count.
inline void fillZero(double* x, size_t count, bool /*stream*/) { std::fill(x, x + count, 0.0); }

// Makes streamed stores visible before the caller returns.
inline void finishStreaming() {}

}  // namespace portable_lanes

#if SIMPLEX_LANES_SSE2
namespace sse2_lanes {

// Some element is above tau exactly when the largest one is: one compare for
// the group. _mm_max_pd(v, m) gives m when v is NaN, so with m never NaN
// (it starts at -Inf) NaN elements drop out, as they never compare greater.
inline bool anyGreater(const double* y, double tau) {
    const __m128d lowest = _mm_set1_pd(-HUGE_VAL);
    __m128d a = _mm_max_pd(_mm_loadu_pd(y), lowest);
    __m128d b = _mm_max_pd(_mm_loadu_pd(y + 8), lowest);
    for (int k = 2; k < 8; k += 2) {
        a = _mm_max_pd(_mm_loadu_pd(y + k), a);
        b = _mm_max_pd(_mm_loadu_pd(y + 8 + k), b);
    }
    return _mm_movemask_pd(_mm_cmpgt_pd(_mm_max_pd(a, b), _mm_set1_pd(tau))) != 0;
}

inline bool allGreater(const double* y, double tau) {
    const __m128d t = _mm_set1_pd(tau);
    __m128d all = _mm_cmpgt_pd(_mm_loadu_pd(y), t);
    for (int k = 2; k < kLaneGroup; k += 2) all = _mm_and_pd(all, _mm_cmpgt_pd(_mm_loadu_pd(y + k), t));
    return _mm_movemask_pd(all) == 3;
}

// The compare gives all ones where y > tau and all zeros where not (NaN
// included), so the AND keeps y - tau or gives +0: the scalar form's result.
inline __m128d projectPair(__m128d y, __m128d t) {
    return _mm_and_pd(_mm_cmpgt_pd(y, t), _mm_sub_pd(y, t));
}

// Streamed stores need 16-byte alignment: the first element is written on
// its own when x is only 8-byte aligned.
inline size_t unalignedHead(const double* x, size_t count) {
    return (reinterpret_cast<uintptr_t>(x) & 15) != 0 && count > 0 ? 1 : 0;
}

inline void project(const double* y, double* x, size_t count, double tau, bool stream) {
    const __m128d t = _mm_set1_pd(tau);
    size_t i = 0;
    if (stream) {
        i = unalignedHead(x, count);
        portable_lanes::project(y, x, i, tau, false);
        for (; i + 4 <= count; i += 4) {
            _mm_stream_pd(x + i, projectPair(_mm_loadu_pd(y + i), t));
            _mm_stream_pd(x + i + 2, projectPair(_mm_loadu_pd(y + i + 2), t));
        }
    } else {
        for (; i + 4 <= count; i += 4) {
            _mm_storeu_pd(x + i, projectPair(_mm_loadu_pd(y + i), t));
            _mm_storeu_pd(x + i + 2, projectPair(_mm_loadu_pd(y + i + 2), t));
        }
    }
    portable_lanes::project(y + i, x + i, count - i, tau, false);
}

inline void fillZero(double* x, size_t count, bool stream) {
    if (!stream) {
        portable_lanes::fillZero(x, count, false);
        return;
    }
    size_t i = unalignedHead(x, count);
    portable_lanes::fillZero(x, i, false);
    const __m128d zero = _mm_setzero_pd();
    for (; i + 4 <= count; i += 4) {
        _mm_stream_pd(x + i, zero);
        _mm_stream_pd(x + i + 2, zero);
    }
    portable_lanes::fillZero(x + i, count - i, false);
}

inline void finishStreaming() { _mm_sfence(); }

}  // namespace sse2_lanes
namespace simplex_lanes = sse2_lanes;
#else
namespace simplex_lanes = portable_lanes;
#endif
