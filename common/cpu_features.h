// What the processor running the code offers beyond the baseline the code
// is compiled for, asked once per use at run time.
#pragma once

// Whether the processor and the operating system support AVX2 (the 256-bit
// integer and floating-point instructions with their register state saved).
// False wherever the compiler cannot ask (not x86, or not a GNU compiler).
inline bool processorHasAvx2() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // The answer comes from libgcc's table, which this fills if no
    // constructor has yet.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}
