// Asking the processor for a cache line ahead of its read; changes no bits.
#pragma once

// Asks the processor to fetch the cache line that holds *p and goes on
// without waiting for it: for a read soon of memory that the processor's
// own prefetchers cannot foresee (nothing where the compiler offers no way
// to ask; the read then waits for it).
inline void prefetch(const double* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    static_cast<void>(p);
#endif
}
