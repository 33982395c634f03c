// Vectors of two doubles, and of two 64-bit lanes, where the GNU vector extensions are; changes no bits.
#pragma once

#include <cstdint>

#if defined(__GNUC__)
// Two rows at once in code that GCC and clang at -O2 would otherwise leave a
// row at a time (SSE2 on x86-64, NEON on aarch64; any vector width GCC
// lowers elsewhere).
typedef double DoublePair __attribute__((vector_size(16)));
typedef int64_t LanePair __attribute__((vector_size(16)));

// The doubles at p[0] and p[1], which need not be aligned.
inline DoublePair loadPair(const double* p) {
    DoublePair x;
    __builtin_memcpy(&x, p, sizeof x);
    return x;
}
#endif
