// Which paths a fit may take, decided here alone: the builds that carry
// each vector path, what the processor offers, and the path set that
// isotonicColumns hands down to every pass. Changes no bit: every path set
// gives the results of the straightforward form; they differ in speed.
#pragma once

#include <cstdint>

// The dense pass needs the GNU vector extensions. Its four-lane form and
// the sums in binades need AVX2, asked for per function. The sums in
// binades are built for x86-64 only, the four lanes for 32-bit x86 too.
// On Windows GCC keeps the stack 16-byte aligned, and a GCC built without
// Debian's fix for it spills 32-byte vectors there with aligned moves, which
// fault; so a Windows build carries the AVX2 paths only when it defines
// UNALIGNED_VECTOR_MOVES to say that its assembler makes every aligned
// vector move unaligned (-Wa,-muse-unaligned-vector-move, which
// cmake/mingw-w64.cmake passes to every Windows object; tests/check-stack-moves
// proves the result). (Macros for the code that only such builds can
// compile; everything else reads the flags below.)
#if defined(_WIN32) && !defined(UNALIGNED_VECTOR_MOVES)
#define FIT_PATHS_AVX2_STACK_SAFE 0
#else
#define FIT_PATHS_AVX2_STACK_SAFE 1
#endif
#if defined(__GNUC__)
#define FIT_PATHS_DENSE_PASS 1
#else
#define FIT_PATHS_DENSE_PASS 0
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && FIT_PATHS_AVX2_STACK_SAFE
#define FIT_PATHS_FOUR_LANES 1
#else
#define FIT_PATHS_FOUR_LANES 0
#endif
#if defined(__GNUC__) && defined(__x86_64__) && FIT_PATHS_AVX2_STACK_SAFE
#define FIT_PATHS_BINADE_SUMS 1
#else
#define FIT_PATHS_BINADE_SUMS 0
#endif

inline constexpr bool kDensePassBuilt = FIT_PATHS_DENSE_PASS == 1;
inline constexpr bool kFourLanesBuilt = FIT_PATHS_FOUR_LANES == 1;
inline constexpr bool kBinadeSumsBuilt = FIT_PATHS_BINADE_SUMS == 1;

// The lanes of the dense passes: 128-bit vectors, which every x86-64 has
// (elsewhere what the compiler makes of two-lane vectors: NEON on
// aarch64), or 256-bit AVX2 vectors.
enum class DensePassPath : uint8_t { twoLanes, fourLanes };

// How a revisit pass sums a run: as the fit chooses (stretch by stretch
// where every listed run it holds is known to have equal weights, else row
// by row with other runs of the pass), or always one way.
enum class RevisitSums : uint8_t { chosen, byStretches, byRows };

// How the runs of a revisit pass that are left to be summed alone are
// summed: a long one in binades and the others row by row (chosen), all
// row by row, or all in binades.
enum class LastRunSums : uint8_t { chosen, rowByRow, inBinades };

// The paths one fit may take.
struct FitPaths {
    DensePassPath densePass;
    RevisitSums revisitSums;
    LastRunSums lastRunSums;
};

// What the processor running the code offers the paths.
struct Processor {
    bool avx2;
};

// Asked at each call (the query reads a table that the compiler's runtime
// fills once).
Processor thisProcessor();

// Whether `processor` runs every path of `paths` in this build.
bool runsOn(const FitPaths& paths, const Processor& processor);
inline bool runsHere(const FitPaths& paths) { return runsOn(paths, thisProcessor()); }

// The path set a fit takes on `processor`: the fastest of those it runs.
FitPaths fastestPathsOn(const Processor& processor);
inline FitPaths detectedPaths() { return fastestPathsOn(thisProcessor()); }
