// The fit's policy, decided here alone: which builds carry which paths, the
// path sets and what they need of the processor, and every threshold by
// which the fit chooses its passes. Changes no bit: every path set and every
// threshold gives the results of the straightforward form; they differ in
// speed.
#pragma once

#include <cstdint>

// The GNU vector extensions (GCC and clang) carry the dense passes, the
// scans' block compares and the interleaved sums' two rows a step. The four
// lanes of the dense passes and the sums in binades need AVX2, asked for
// per function. The sums in binades are built for x86-64 only, the four
// lanes for 32-bit x86 too. On Windows GCC keeps the stack 16-byte aligned,
// and a GCC built without Debian's fix for it spills 32-byte vectors there
// with aligned moves, which fault; so a Windows build carries the AVX2 paths
// only when it defines UNALIGNED_VECTOR_MOVES to say that its assembler
// makes every aligned vector move unaligned (-Wa,-muse-unaligned-vector-move,
// which cmake/mingw-w64.cmake passes to every Windows object;
// tests/check-stack-moves proves the result). (Macros for the code that only
// such builds can compile; everything else reads the flags below.)
#if defined(_WIN32) && !defined(UNALIGNED_VECTOR_MOVES)
#define FIT_PATHS_AVX2_STACK_SAFE 0
#else
#define FIT_PATHS_AVX2_STACK_SAFE 1
#endif
#if defined(__GNUC__)
#define FIT_PATHS_VECTORS 1
#else
#define FIT_PATHS_VECTORS 0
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

inline constexpr bool kVectorsBuilt = FIT_PATHS_VECTORS == 1;
inline constexpr bool kFourLanesBuilt = FIT_PATHS_FOUR_LANES == 1;
inline constexpr bool kBinadeSumsBuilt = FIT_PATHS_BINADE_SUMS == 1;

// The paths one fit may take: the vector lanes of its dense passes, 2
// (128-bit vectors, which every x86-64 has; elsewhere what the compiler
// makes of them, NEON on aarch64) or 4 (256-bit AVX2 vectors), whether a
// revisit pass may sum a long run left alone in binades (else row by row),
// and the lanes of the interleaved sums' chains: 2, each chain's two totals
// in a vector of its own, or 4 (AVX2), two chains side by side in one.
struct FitPaths {
    int32_t denseLanes;
    bool binadeSums;
    int32_t chainLanes;
};
inline bool operator==(const FitPaths& a, const FitPaths& b) {
    return a.denseLanes == b.denseLanes && a.binadeSums == b.binadeSums && a.chainLanes == b.chainLanes;
}

// What the processor running the code offers the paths.
struct Processor {
    bool avx2;
};

// A path set: its name (letters only: the tests name their cases after it),
// its paths, what it needs of the processor and whether this build carries
// it.
struct PathSet {
    const char* name;
    FitPaths paths;
    bool needsAvx2;
    bool built;
};

// Every path set, the fastest first: a fit takes the first that the
// processor runs. Four lanes take 0.6 to 0.9 times as long as two on passes
// that replace a run every few dozen rows, built -O3 and built -O2 (AMD
// EPYC, Zen 3 and family 25 model 17; the bench's choice rows time both on
// the machine at hand): with two lanes, a division per row in 128-bit
// vectors and two chains of additions limit the pass; with four, one 256-bit
// division serves four rows and four chains overlap. The interleaved sums'
// chains two to a 256-bit vector (chainLanes 4) took 0.88 to 0.99 of the
// time of one 128-bit vector each in the whole fit of a random walk with
// rand weights of 10^5 rows, 0.64 to 0.91 at 10^6, built -O3 and built -O2
// (AMD EPYC family 26 model 2; the bench's choice row): a step of two
// chains is one multiplication and two additions where it was two and
// four, and the 128-bit form's registers no longer spill. The sums in
// binades run wherever they can. The last set runs on every processor, and where
// the vector extensions are missing it is the plain passes alone.
inline constexpr PathSet kPathSets[] = {
    {"FourLanesInBinades", {4, true, 4}, true, (kFourLanesBuilt && kBinadeSumsBuilt)},  // x86-64
    {"TwoLanesInBinades", {2, true, 4}, true, kBinadeSumsBuilt},                        // x86-64
    {"FourLanesRowByRow", {4, false, 4}, true, kFourLanesBuilt},                        // x86
    {"TwoLanesRowByRow", {2, false, 2}, false, true},                                   // every build
};
inline constexpr int kPathSetCount = sizeof kPathSets / sizeof kPathSets[0];

// The entry of kPathSets that holds `paths`, or nullptr where none does.
const PathSet* pathSetOf(const FitPaths& paths);

// Asked once per call of the fit (the query reads a table that the
// compiler's runtime fills once).
Processor thisProcessor();

// Whether `processor` runs the path set `paths` in this build: a set of the
// table that this build carries and whose needs the processor meets.
bool runsOn(const FitPaths& paths, const Processor& processor);
inline bool runsHere(const FitPaths& paths) { return runsOn(paths, thisProcessor()); }

// The path set a fit takes on `processor`: the first of kPathSets it runs.
FitPaths fastestPathsOn(const Processor& processor);
inline FitPaths detectedPaths() { return fastestPathsOn(thisProcessor()); }

// How a pass sums the runs it replaces: as the fit chooses, or always one
// way (the bench times each side of the choice, the tests force each). By
// stretches, each run at once, its long stretches of one value in closed
// form; by rows, row by row with other runs of the pass, several chains at
// a time (interleaved_sums.h). A revisit pass chooses stretches where every
// listed run a run holds is known to have equal weights, or the column's
// weights all have one bit pattern; a whole-column pass, always row by row.
enum class RunSums : uint8_t { chosen, byStretches, byRows };

// The fit's policy: its path set and every threshold by which it chooses
// its passes and how it sums, each with the measurement it rests on. The
// fit's own is FitPolicy{fastestPathsOn(processor)}; the tests and the bench
// change its fields to force each side of a choice. The constants size
// arrays on the stack or are coupled to other code; the fields may be set
// to any value of their range, and none changes a bit.
struct FitPolicy {
    FitPaths paths;

    // A column already in order is found by a scan of blocks of this many
    // rows, which any other column leaves at the block that holds its first
    // row that continues a run: sorted columns took 0.3 to 0.5 of their
    // former time with the scan.
    static constexpr int32_t kScanBlockRows = 16;

    // Dense passes: eight stretches of kProbedRows / 8 rows spread over the
    // column estimate the first pass's runs (spread, because labels whose
    // chance of a 1 grows down the column are sparse at the top: calibration
    // labels of 10^5 rows took 0.75 of the time judged from the top 256);
    // shorter columns keep to the plain passes. Counting the runs of the
    // whole column would cost nearly as much as a pass.
    static constexpr int32_t kProbedRows = 256;
    static constexpr int32_t kProbeStretches = 8;
    // Dense passes go on while a pass replaces at least one run for every
    // rowsPerDenseRun(m) rows. Below fromMemoryRows rows the column and its
    // weights stay in the cache and the revisit passes take over sooner:
    // on calibration labels, trend plus noise and noise of 10^3 ... 10^5
    // rows, leaving at one run for every 32 rows took about 0.9 of the time
    // of one for every 64. At 10^6 rows, where two dense passes share one
    // stream of the column from memory, one for every 64 rows is the faster
    // (32 took up to 1.2 times as long, 128 or 256 no less).
    int64_t rowsPerDenseRunInCache = 32;
    int64_t rowsPerDenseRunFromMemory = 64;
    int32_t fromMemoryRows = int32_t{1} << 19;
    int64_t rowsPerDenseRun(int32_t m) const {
        return m < fromMemoryRows ? rowsPerDenseRunInCache : rowsPerDenseRunFromMemory;
    }
    // Rows a block of a dense pass holds at most; its working arrays (24
    // bytes a row, for each pass of a sweep) sit on the stack. Longer lanes
    // begin inside a run less often, so fewer rows are summed twice: on
    // calibration labels, blocks of 2048 rows took about 0.9 of the time of
    // blocks of 1024, and blocks of 4096 about 0.9 of that again, at twice
    // the stack. rowsPerLane, where not 0, makes the blocks shorter (the
    // tests take 1 and 3 rows a lane so that runs cross every edge, the
    // bench times blocks of half as many rows).
    static constexpr int32_t kDensePassBlockRows = 2048;
    int32_t rowsPerLane = 0;
    // While the pass after next still looks dense (the pass replaces at
    // least two runs for rowsPerDenseRun rows), a second pass follows the
    // first down the column in one sweep, reading the rows it has settled
    // from the cache; three passes a sweep measured no better than two.
    // passesPerSweep, at most kMaxPassesPerSweep, caps it.
    static constexpr int kMaxPassesPerSweep = 2;
    int passesPerSweep = kMaxPassesPerSweep;

    // Revisit passes: a pass that replaced at most one run for every
    // rowsPerListedRun rows of the column is followed by a pass that
    // revisits its list; one that replaced more, by a pass over the whole
    // column (one sweep then costs less than widening and summing run by
    // run). No pass of a column shorter than rowsPerListedRun revisits. The
    // list holds kListedRunsCapacity runs on the stack (a list of 16384 in
    // place of 4096 changed nothing on random walks of up to 10^6 rows) and
    // the others in the column, each in its own rows (listed_runs.h): with
    // the stack's list alone, from 2^18 rows on its capacity kept 5 to 24
    // passes over the whole column at 10^7 rows, and the list in the
    // column took 0.53 to 0.77 of that time on a random walk with unit
    // weights, 0.82 to 0.92 on calibration labels (AMD EPYC family 26 model
    // 2; docs/speed.md, "Growth with the column"). listedRunsCapacity,
    // at most kListedRunsCapacity, caps the stack's list (the tests take a
    // few runs, so that short columns list runs in the column too).
    int64_t rowsPerListedRun = 64;
    static constexpr int32_t kListedRunsCapacity = 4096;
    int32_t listedRunsCapacity = kListedRunsCapacity;
    RunSums revisitSums = RunSums::chosen;
    // A whole-column pass sums the runs it replaces row by row, several
    // chains at a time, a run with long stretches of one value too (by
    // stretches, each run at once, its stretches in closed form). After the
    // dense passes its runs are long, 170 rows a run on trend plus noise
    // and 190 on calibration labels at 10^6 and 10^7 rows, and summed one
    // after another they kept the processor waiting on every addition; a
    // stretch's closed form saves little, since its end is found by looking
    // at every row. Timed in turn inside one process at 10^4 to 10^7 rows,
    // together over each at once: trend plus noise 0.90 to 0.96, calibration
    // labels 0.92 to 0.95 with unit weights and 0.93 to 0.99 with uneven
    // ones, blocks of 200 equal values 0.80 to 0.94, random walks 0.98 to
    // 1.02, stretches of 5000 equal values 0.50 to 0.87 with unit weights
    // and 0.32 to 0.68 with uneven ones (AMD EPYC family 26 model 2).
    RunSums wholeColumnSums = RunSums::chosen;
    // A revisit pass over a column of listedRunsAheadFromRows rows or more,
    // which the cache does not hold, asks for the rows it will read of the
    // listed runs kListedRunsAhead entries ahead of the one it widens, and
    // for the first kPrefetchedWeightRows weights of each run it will sum
    // row by row (revisit_pass.cpp): at 10^7 rows, with 1, 2, 4, 8, 16 and
    // 32 entries ahead, the revisit passes and their sums took 0.77 to 0.83
    // of their time without on trend plus noise, 0.82 to 0.84 on
    // calibration labels (medians of 15 rounds, which spread about 0.2
    // either way; without the weights of runs summed row by row, 0.90 on
    // calibration labels, and 32 to 512 of those weights gave the same
    // within the spread); 4 lies inside that flat range, which leaves
    // room for a memory nearer or farther than this one's (AMD EPYC family
    // 26 model 2, 32 MB of L3). At 10^4 rows, which the L2 holds, the fit
    // took 1.01 to 1.03 times as long with them, at 10^5 rows 0.99 to 1.03,
    // at 10^6 0.81 to 0.93: so columns of 2^17 rows (2 MB of values and
    // weights) and more ask, twice this core's L2 (where a core's L2 holds
    // more, asking costs at most what it did at 10^4 rows here).
    static constexpr int32_t kListedRunsAhead = 4;
    static constexpr int32_t kPrefetchedWeightRows = 128;
    int32_t listedRunsAheadFromRows = int32_t{1} << 17;
    // The runs of a revisit pass that are summed row by row wait in batches
    // of this many and are then summed kInterleavedRuns at a time, each a
    // chain of additions of its own, so that the chains overlap: random
    // walks with random weights of 10^5 and 10^6 rows took 0.77 to 0.87 of
    // the time of summing them one after another. Batches of 256 changed
    // nothing on the random walk with uneven weights of 10^5 and 10^6 rows:
    // the runs a batch leaves alone at its end, longest first, are those
    // longer than all its others together (530 at 10^6 rows either way).
    // Eight chains, four 256-bit vectors (a trial, not a build: every chain
    // reading its own rows), took 0.96 to 1.04 of the time of four on 1024
    // runs of 500 rows, 8 MB from the L3, where reading the rows bounds the
    // sums (1.04 with lengths that differ, each call then ending at the
    // shortest of eight segments), and 0.79 on 256 runs of 100 rows in the
    // L2; a fit's sums at 10^6 rows and more read from the L3 and beyond,
    // and eight chains' mixes of reads would need another dispatch than
    // one instance for each. (AMD EPYC family 26 model 2.)
    static constexpr int32_t kPendingRunsCapacity = 64;
    static constexpr int32_t kInterleavedRuns = 4;
    // Once fewer than kInterleavedRuns runs of a batch are left, those with
    // binadeSums and rowsWorthBinades of their rows or more yet to be added
    // (0: every such run) are summed alone in binades, the others row by
    // row, two chains at a time while two are left (0.95 of the sums' time
    // of one after another on the random walk with uneven weights of 10^5
    // rows, timed inside one process on the same batches; 1.0 at 10^6 and
    // on calibration labels). Shorter runs spend too many of their rows in the binades that a
    // total crosses as it grows from +0, and their blocks mostly fail and
    // are added again row by row. One run of a random walk with `rand`
    // weights, in binades over row by row, -O3 and -O2 builds alike: 1.4-1.6
    // at 2048 and 4096 rows, 1.13 at 8192, 1.0 at 16384, 0.86-0.89 at 32768
    // and 65536, 0.77 at 131072 (AMD EPYC family 25 model 1); 1.01-1.17 at
    // 10^4 rows in six runs on model 17. Once blocks of one value ran 512
    // rows with the binades' scales kept, 8192 and 4096 took 0.90-1.02 and
    // 0.86-1.04 of the fit's time at 16384 on a random walk of 10^5 rows
    // with uneven weights (medians and minima of 6 and 12 rounds on a busy
    // machine, family 26 model 2): within the noise, so kept. The bench
    // times both sides at half and twice this.
    int32_t rowsWorthBinades = 16384;
    // A binade block adds this many rows in whole ulps. 128 rows (increments
    // below 2^44 ulps) took 0.92 to 0.96 of the time of 64 on random walks
    // with random weights of 10^5 and 10^6 rows, but up to 1.13 at 10^4,
    // where runs cross binades more often. Coupled to the block's bound on
    // its increments (binade_sums.cpp).
    static constexpr int32_t kBinadeBlockRows = 64;
    // A block of rows of one value whose weights are none below 0, where
    // their totals have room for it: such sums are exact in blocks of any
    // length, but a longer block wastes more rows where a tie or a binade's
    // end fails it. One run of 10^5 rows, weights on [0.1, 2): 0.38 ns a
    // row, against 0.40 in blocks of 256 and 0.37 of 1024 (AMD EPYC family
    // 26 model 2). A whole number of kBinadeBlockRows blocks
    // (binade_sums.cpp).
    static constexpr int32_t kLongBinadeBlockRows = 512;

    // Stretches in closed form: a stretch of equal values and weights at
    // least kKnownStretchLength rows long is added in closed form; below it,
    // two dependent additions per row cost less than the closed form's steps
    // across the binades of the totals. A stretch still to be found by
    // looking at the values must be kFoundStretchLength long to pay for the
    // looking.
    static constexpr int32_t kKnownStretchLength = 16;
    static constexpr int32_t kFoundStretchLength = 64;
    // Inside the closed form (repeated_addition.cpp): a total whose exponent
    // lies at most kPlainStepBinades above its increment's is in a binade of
    // at most 2^kPlainStepBinades steps or so, and is stepped plainly,
    // kPlainStepsAtOnce dependent additions a time, where settling the
    // increment and dividing in each binade costs more. Random walks of 10^6
    // rows with unit weights, their weighted totals' closed forms: 0.84 of
    // the time of stepping no binade plainly (0.85 with 3 binades, 0.87 to
    // 0.92 with 5, 1.01 with 6; 0.86 with 4 additions at a time, 0.92 with
    // 2); trend plus noise at 10^4 rows, 0.81 (AMD EPYC family 26 model 2).
    static constexpr int kPlainStepBinades = 4;
    static constexpr int kPlainStepsAtOnce = 8;
};

// The fit's own policy on the processor running the code.
inline FitPolicy detectedPolicy() { return FitPolicy{detectedPaths()}; }
