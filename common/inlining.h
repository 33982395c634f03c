// Inlining requests the hot loops rely on, for every compiler the sources build with; changes no bits.
#pragma once

// ALWAYS_INLINED: a step of a hot loop that GCC and clang at -O2 would
// otherwise leave a call, taking its state through memory on every step.
// NOT_INLINED: a function kept in a frame of its own (so that its arrays
// are on the stack only while it runs).
// LAMBDA_ALWAYS_INLINED: the same for a lambda, written after its
// parameters: a step called from several places of a loop (a whole group
// of rows, and the rows left over) is otherwise left a call at -O2.
#if defined(__GNUC__)
#define ALWAYS_INLINED __attribute__((always_inline)) inline
#define LAMBDA_ALWAYS_INLINED __attribute__((always_inline))
#define NOT_INLINED __attribute__((noinline))
#elif defined(_MSC_VER)
#define ALWAYS_INLINED inline
#define LAMBDA_ALWAYS_INLINED
#define NOT_INLINED __declspec(noinline)
#else
#define ALWAYS_INLINED inline
#define LAMBDA_ALWAYS_INLINED
#define NOT_INLINED
#endif
