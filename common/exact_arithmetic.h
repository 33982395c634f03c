// Included first by every source of the numerical cores: no multiply and add
// may be fused into one rounding, in any build of these sources. The
// project's builds pass -ffp-contract=off; these pragmas keep the bits in a
// build that forgets it (an Octave user's build from source on an ARM
// machine, say), each in the form its compiler honours for the rest of the
// translation unit. docs/platforms.md has the measurements.
#pragma once

#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(_MSC_VER)
#pragma fp_contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif
