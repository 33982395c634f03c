// Included first by every source of the numerical cores, so that every
// floating-point operation rounds on its own. A build with a
// switch that lets the compiler reassociate, fuse or assume away NaN, Inf or
// the sign of zero stops here with the switch's name. The project's builds
// pass -ffp-contract=off; the pragmas below keep the bits in a build that
// forgets it (an Octave user's build from source on an ARM machine, say),
// each in the form its compiler honours for the rest of the translation unit.
// clang's -ffp-contract=fast overrides its pragma and defines nothing that
// shows it here, so it is neither refused nor undone; the README forbids it.
// docs/platforms.md has the measurements.
#pragma once

#if defined(__FAST_MATH__) && __FAST_MATH__
#error "built with -ffast-math (or -Ofast, or -ffp-model=fast): the results would not be the same to the bit; build without it"
#elif defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "built with -ffinite-math-only (or -fno-honor-nans and -fno-honor-infinities): NaN and Inf would lose their meaning; build without it"
#elif defined(__ASSOCIATIVE_MATH__) && __ASSOCIATIVE_MATH__
#error "built with -fassociative-math (or -funsafe-math-optimizations): sums would be reordered; build without it"
#elif defined(__RECIPROCAL_MATH__) && __RECIPROCAL_MATH__
#error "built with -freciprocal-math (or -funsafe-math-optimizations): divisions would become products; build without it"
#elif defined(__NO_SIGNED_ZEROS__) && __NO_SIGNED_ZEROS__
#error "built with -fno-signed-zeros (or -funsafe-math-optimizations): -0 would not be kept; build without it"
#elif defined(__GNUC__) && !defined(__clang__) && defined(__GCC_IEC_559) && __GCC_IEC_559 == 0
#error "built with a switch under which GCC does not keep IEEE 754 arithmetic (__GCC_IEC_559 is 0); build without it"
#elif defined(_M_FP_FAST)
#error "built with /fp:fast: the results would not be the same to the bit; build with /fp:precise"
#elif defined(_M_FP_CONTRACT)
#error "built with /fp:contract: products would be fused into sums; build with /fp:precise alone"
#endif

#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(_MSC_VER)
#pragma fp_contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

