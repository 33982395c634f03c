// The interleaved sums of a revisit pass's runs; decides bits.
#include "../common/exact_arithmetic.h"

#include "interleaved_sums.h"

#include <algorithm>

#include "../common/prefetch.h"
#include "../common/unrolled.h"
#include "binade_sums.h"
#include "double_bits.h"
#include "lanes.h"

namespace {

using double_bits::bitsOf;
#if FIT_PATHS_VECTORS
using Pair = Lanes<2>;
#endif

// One run in flight: where it has got to and its totals so far. The run is
// walked in segments: a listed run, whose value is read from its first row
// alone, or the rows between listed runs, each read from its own slot.
struct Chain {
    int32_t run = -1;               // index into the runs; -1 when the chain is idle
    int32_t row = 0;                // the next row to add
    ListedCursor next{};            // the next listed run not yet entered
    int32_t held = 0;               // listed runs of the run not yet entered
    int32_t end = 0;                // one past the last row of the segment that holds `row`
    const double* value = nullptr;  // where row `row`'s value is read
    int32_t stride = 1;             // how far `value` moves a row: 0 in a listed run
    double weight = 0.0, weighted = 0.0;
    uint64_t common = 0, differ = 0;  // the bits of w[first], and where weights' bits differ from it
};

// Moves the chain into the segment that begins at its row.
inline void enterSegment(Chain& chain, const double* v, const RunToSum& run, const ListedRuns* listed) {
    const int32_t listedFirst = chain.held > 0 ? listed->firstAt(chain.next) : run.last + 1;
    if (chain.row == listedFirst) {
        const ListedRun listedRun = listed->take(chain.next);
        --chain.held;
        chain.value = v + listedRun.first;
        chain.stride = 0;
        chain.end = listedRun.last + 1;
    } else {
        chain.value = v + chain.row;
        chain.stride = 1;
        chain.end = listedFirst;
    }
}

// The chains' state while rows are added to them, in locals: through the
// chains it would go to memory and back on every row.
template <int C>
struct ChainSums {
    double weight[C], weighted[C];
    uint64_t differ[C], common[C];
    const double *pv[C], *pw[C];
};

#if FIT_PATHS_VECTORS
// (a[row], b[row]): a row's weight and product, from two rows' weights a and
// products b. A shuffle of registers; built from the elements, GCC loads
// them from memory again.
template <int row>
inline Pair::Values rowOf(Pair::Values a, Pair::Values b) {
    Pair::Values x;
    shuffleLanes<row, row + 2>(x, a, b);
    return x;
}

// Two rows of a chain, from the rows' own slots or, where `own` is false,
// from the first row's slot twice (a listed run's value).
template <bool own>
ALWAYS_INLINED Pair::Values twoRowsAt(const double* p) {
    return own ? Pair::load(p) : Pair::Values{p[0], p[0]};
}

// Adds rows 0 ... rows-1 (an even count) to every chain, two rows of each a
// step: their weights (and values) in one load, their products in one
// multiplication and their weights' bits in one sweep; each chain holds its
// two totals in one vector of two lanes, to which the two rows are added in
// order, each with one vector addition.
template <int C, unsigned Reads>
ALWAYS_INLINED void addRowPairsInTwoLanes(ChainSums<C>& s, int32_t rows) {
    Pair::Values totals[C];
    Pair::Masks differs[C], commons[C];
    unrolled<C>([&](auto k) {
        totals[k] = Pair::Values{s.weight[k], s.weighted[k]};
        differs[k] = Pair::Masks{0, 0};
        commons[k] = Pair::Masks{static_cast<int64_t>(s.common[k]), static_cast<int64_t>(s.common[k])};
    });
    for (int32_t t = 0; t < rows; t += 2) {
        unrolled<C>([&](auto k) {
            constexpr bool own = (Reads >> k) & 1;
            const Pair::Values rowWeights = Pair::load(s.pw[k] + t);
            const Pair::Values values = twoRowsAt<own>(s.pv[k] + (own ? t : 0));
            Pair::Values products;
            multiplyRow(products, rowWeights, values);
            addRowToTotalsPair(totals[k], rowOf<0>(rowWeights, products));
            addRowToTotalsPair(totals[k], rowOf<1>(rowWeights, products));
            noteWeightBits(differs[k], commons[k], rowWeights);
        });
    }
    unrolled<C>([&](auto k) {
        s.weight[k] = totals[k][0];
        s.weighted[k] = totals[k][1];
        s.differ[k] |= static_cast<uint64_t>(differs[k][0] | differs[k][1]);
    });
}
#endif

#if FIT_PATHS_FOUR_LANES
using Quad = Lanes<4>;

// Two rows each of two chains in one vector, (a[0], a[1], b[0], b[1]).
template <bool ownA, bool ownB>
ALWAYS_INLINED void setTwoRowsOfTwo(Quad::Values& x, const double* a, const double* b) {
    Quad::join(x, twoRowsAt<ownA>(a), twoRowsAt<ownB>(b));
}

// (a[row], b[row], a[row + 2], b[row + 2]): in each 128-bit half, one
// chain's row: its weight and product, from two rows of two chains'
// weights a and products b. A shuffle within the halves, one instruction.
template <int row>
ALWAYS_INLINED void rowsOf(Quad::Values& x, const Quad::Values& a, const Quad::Values& b) {
    shuffleLanes<row, row + 4, row + 2, row + 6>(x, a, b);
}

// As addRowPairsInTwoLanes, with chains 2j and 2j+1 side by side in one
// vector of four lanes, (weight, weighted) of the one and of the other: a
// step's two multiplications are one, its four additions two, its two
// sweeps of weights' bits one. Each lane still adds its chain's rows in
// order, as addRow adds them.
template <int C, unsigned Reads>
ALWAYS_INLINED void addRowPairsInFourLanes(ChainSums<C>& s, int32_t rows) {
    static_assert(C % 2 == 0, "chains side by side, two to a vector");
    constexpr int V = C / 2;
    Quad::Values totals[V];
    Quad::Masks differs[V], commons[V];
    unrolled<V>([&](auto j) {
        constexpr int a = 2 * decltype(j)::value, b = a + 1;
        totals[j] = Quad::Values{s.weight[a], s.weighted[a], s.weight[b], s.weighted[b]};
        differs[j] = Quad::Masks{0, 0, 0, 0};
        const int64_t ca = static_cast<int64_t>(s.common[a]), cb = static_cast<int64_t>(s.common[b]);
        commons[j] = Quad::Masks{ca, ca, cb, cb};
    });
    for (int32_t t = 0; t < rows; t += 2) {
        unrolled<V>([&](auto j) {
            constexpr int a = 2 * decltype(j)::value, b = a + 1;
            constexpr bool ownA = (Reads >> a) & 1, ownB = (Reads >> b) & 1;
            Quad::Values rowWeights, values, products, first, second;
            setTwoRowsOfTwo<true, true>(rowWeights, s.pw[a] + t, s.pw[b] + t);
            setTwoRowsOfTwo<ownA, ownB>(values, s.pv[a] + (ownA ? t : 0), s.pv[b] + (ownB ? t : 0));
            multiplyRow(products, rowWeights, values);
            rowsOf<0>(first, rowWeights, products);
            rowsOf<1>(second, rowWeights, products);
            addRowToTotalsPair(totals[j], first);
            addRowToTotalsPair(totals[j], second);
            noteWeightBits(differs[j], commons[j], rowWeights);
        });
    }
    unrolled<V>([&](auto j) {
        constexpr int a = 2 * decltype(j)::value, b = a + 1;
        s.weight[a] = totals[j][0];
        s.weighted[a] = totals[j][1];
        s.weight[b] = totals[j][2];
        s.weighted[b] = totals[j][3];
        s.differ[a] |= static_cast<uint64_t>(differs[j][0] | differs[j][1]);
        s.differ[b] |= static_cast<uint64_t>(differs[j][2] | differs[j][3]);
    });
}
#endif

// Adds `rows` rows to every chain, one row of each chain per step, none past
// its segment; bit k of `Reads` says that chain k reads a row's value from
// the row's own slot, else from its segment's first row. With all chains
// busy the loop is unrolled across them, so that their additions overlap.
// Where the GNU vector extensions are, each step takes two rows of each
// chain, in vectors of `L` lanes (a last odd row alone, as addRow adds it).
// GCC at -O3 builds about the two-lane form from the one-row loop; at -O2
// it leaves a row a step, and 1.6 times the time.
template <int L, int C, unsigned Reads>
ALWAYS_INLINED void addToChainsIn(Chain (&chains)[C], const double* w, int32_t rows) {
    ChainSums<C> s;
    unrolled<C>([&](auto k) {
        s.weight[k] = chains[k].weight;
        s.weighted[k] = chains[k].weighted;
        s.differ[k] = chains[k].differ;
        s.common[k] = chains[k].common;
        s.pv[k] = chains[k].value;
        s.pw[k] = w + chains[k].row;
    });
    auto addRowAt = [&](int32_t t) {
        unrolled<C>([&](auto k) {
            const double rowWeight = s.pw[k][t];
            addRow(s.weight[k], s.weighted[k], rowWeight, s.pv[k][(Reads >> k) & 1 ? t : 0]);
            noteWeightBits(s.differ[k], s.common[k], rowWeight);
        });
    };
#if FIT_PATHS_VECTORS
    const int32_t evenRows = rows & ~1;
    if (evenRows > 0) {
#if FIT_PATHS_FOUR_LANES
        if constexpr (L == 4)
            addRowPairsInFourLanes<C, Reads>(s, evenRows);
        else
#endif
            addRowPairsInTwoLanes<C, Reads>(s, evenRows);
    }
    if (rows & 1) addRowAt(rows - 1);
#else
    for (int32_t t = 0; t < rows; ++t) addRowAt(t);
#endif
    unrolled<C>([&](auto k) {
        chains[k].weight = s.weight[k];
        chains[k].weighted = s.weighted[k];
        chains[k].differ = s.differ[k];
        chains[k].value = s.pv[k] + chains[k].stride * rows;
        chains[k].row += rows;
    });
}

template <int C, unsigned Reads>
void addToChainsReading(Chain (&chains)[C], const double* w, int32_t rows) {
    addToChainsIn<2, C, Reads>(chains, w, rows);
}
#if FIT_PATHS_FOUR_LANES
// The four-lane form, compiled for AVX2, run only on a processor that has
// it (a path set whose chainLanes is 4).
template <int C, unsigned Reads>
__attribute__((target("avx2"))) void addToChainsReadingInFourLanes(Chain (&chains)[C], const double* w, int32_t rows) {
    addToChainsIn<4, C, Reads>(chains, w, rows);
}
#endif

// Dispatches on the chains' reads, one instance for each mix: `lanes` is 4
// for the four-lane form (an even number of chains), else 2.
template <int C, unsigned Reads = 0>
inline void addToChains(Chain (&chains)[C], const double* w, int32_t rows, unsigned reads, int lanes) {
    if constexpr (Reads + 1 < (1u << C)) {
        if (reads != Reads) return addToChains<C, Reads + 1>(chains, w, rows, reads, lanes);
    }
#if FIT_PATHS_FOUR_LANES
    if constexpr (C % 2 == 0) {
        if (lanes == 4) return addToChainsReadingInFourLanes<C, Reads>(chains, w, rows);
    }
#else
    static_cast<void>(lanes);
#endif
    addToChainsReading<C, Reads>(chains, w, rows);
}

template <int C>
inline void addToChains(Chain (&chains)[C], const double* w, int32_t rows, int lanes) {
    unsigned reads = 0;
    for (int k = 0; k < C; ++k) reads |= static_cast<unsigned>(chains[k].stride) << k;
    addToChains<C>(chains, w, rows, reads, lanes);
}

#if FIT_PATHS_BINADE_SUMS
// Adds the rest of the chain's run alone: its stretches of rows in binades,
// its listed runs as stretches of equal values; its weights are compared
// unless `weightsEqual` says that the column's all have one bit pattern.
void finishInBinades(Chain& chain, const double* v, const double* w, const RunToSum& run, const ListedRuns* listed,
                     bool weightsEqual) {
    const int32_t rest = chain.row, last = run.last;
    RunTotals totals{chain.weight, chain.weighted};
    for (;;) {
        if (chain.stride == 1)
            addRowsInBinades(totals, v, w, chain.row, chain.end - 1);
        else
            addRowsOfOneValueInBinades(totals, *chain.value, w, chain.row, chain.end - 1);
        chain.row = chain.end;
        // Totals that came out NaN are summed again by the caller.
        if (chain.row > last || totals.weight != totals.weight || totals.weighted != totals.weighted) break;
        enterSegment(chain, v, run, listed);
    }
    chain.weight = totals.weight;
    chain.weighted = totals.weighted;
    // Weights that differ mostly differ at once: the rows' ends are looked
    // at before the sweep.
    if (chain.differ == 0 && !weightsEqual &&
        (bitsOf(w[rest]) != chain.common || bitsOf(w[last]) != chain.common || !sameWeights(w, rest, last)))
        chain.differ = 1;
    chain.row = last + 1;
}
#endif

// The runs of a batch not yet summed, in the order in which they are put
// in flight: by the binades of their lengths, the longest first, each
// binade in row order. Chains that take the long runs first stay busy
// while the short ones fill in beside them, and the batch ends on short
// runs; in row order, a long run late in the batch would be left alone at
// the end, summed on its own while the other chains stand idle. (Within a
// factor of two of longest first, in one pass over the runs.) Returns how
// many there are.
int32_t orderOfRuns(const RunToSum* runs, int32_t count, int32_t* order) {
    constexpr int kBinades = 32;
    auto binadeOf = [](const RunToSum& run) {
        int binade = 0;
        for (uint32_t rows = static_cast<uint32_t>(run.last - run.first + 1); rows > 1; rows >>= 1) ++binade;
        return kBinades - 1 - binade;  // the longest first
    };
    int32_t at[kBinades + 1] = {};
    for (int32_t r = 0; r < count; ++r)
        if (!runs[r].summed) ++at[binadeOf(runs[r]) + 1];
    for (int b = 0; b < kBinades; ++b) at[b + 1] += at[b];
    for (int32_t r = 0; r < count; ++r)
        if (!runs[r].summed) order[at[binadeOf(runs[r])]++] = r;
    return at[kBinades - 1];
}

// sumRunsInterleaved for a batch of at most kPendingRunsCapacity runs.
void sumBatchInterleaved(const double* v, const double* w, RunToSum* runs, int32_t count, const FitPolicy& policy,
                         const ListedRuns* listed, bool weightsEqual) {
    constexpr int C = FitPolicy::kInterleavedRuns;
#if FIT_PATHS_BINADE_SUMS
    const bool binades = policy.paths.binadeSums;
    const int32_t rowsWorthBinades = policy.rowsWorthBinades;
#else
    static_cast<void>(policy);
    static_cast<void>(weightsEqual);
#endif
    const int lanes = policy.paths.chainLanes;
    int32_t order[FitPolicy::kPendingRunsCapacity];
    const int32_t n = orderOfRuns(runs, count, order);
    Chain chains[C];
    int32_t next = 0;  // in `order`, the next run to put in flight
    auto start = [&](Chain& chain) {
        chain = Chain{};
        if (next == n) return;
        chain.run = order[next++];
        // The run put in flight C runs from now, about when this one ends:
        // runs lie apart in the column, and the first rows of each would
        // come from memory while its chain waits.
        if (next + C - 1 < n) {
            const int32_t first = runs[order[next + C - 1]].first;
            prefetch(w + first);
            prefetch(v + first);
        }
        const RunToSum& run = runs[chain.run];
        chain.row = run.first;
        chain.next = run.from;
        chain.held = listed ? run.held : 0;
        chain.common = bitsOf(w[chain.row]);
        enterSegment(chain, v, run, listed);
    };
    for (Chain& chain : chains) start(chain);
    for (;;) {
        // Rows every busy chain has left in its segment; idle chains are
        // only ever at the end.
        int32_t busy = 0, rows = 0;
        for (const Chain& chain : chains) {
            if (chain.run < 0) continue;
            const int32_t left = chain.end - chain.row;
            rows = busy++ == 0 ? left : std::min(rows, left);
        }
        if (busy == 0) return;
        if (busy == C) {
            addToChains(chains, w, rows, lanes);
        } else {
            // The last runs of the batch: those with rowsWorthBinades rows
            // or more still to add in binades, each alone; the others two
            // at a time while two are left (two chains still overlap),
            // the last alone.
            int left[C];
            int unfinished = 0;
            for (int k = 0; k < C; ++k) {
                Chain& chain = chains[k];
                if (chain.run < 0) continue;
#if FIT_PATHS_BINADE_SUMS
                const RunToSum& run = runs[chain.run];
                if (binades && run.last + 1 - chain.row >= rowsWorthBinades) {
                    finishInBinades(chain, v, w, run, listed, weightsEqual);
                    continue;
                }
#endif
                left[unfinished++] = k;
            }
            // Moves a chain at the end of its segment into the next one;
            // whether its run has ended.
            auto runEnded = [&](Chain& chain) {
                if (chain.row < chain.end) return false;
                const RunToSum& run = runs[chain.run];
                if (chain.row > run.last) return true;
                enterSegment(chain, v, run, listed);
                return false;
            };
            while (unfinished >= 2) {
                Chain two[2] = {chains[left[0]], chains[left[1]]};
                bool ended[2] = {false, false};
                while (!ended[0] && !ended[1]) {
                    addToChains(two, w, std::min(two[0].end - two[0].row, two[1].end - two[1].row), lanes);
                    ended[0] = runEnded(two[0]);
                    ended[1] = runEnded(two[1]);
                }
                chains[left[0]] = two[0];
                chains[left[1]] = two[1];
                int kept = 0;
                for (int i = 0; i < unfinished; ++i)
                    if (i >= 2 || !ended[i]) left[kept++] = left[i];
                unfinished = kept;
            }
            if (unfinished == 1) {
                Chain one[1] = {chains[left[0]]};
                do addToChains(one, w, one[0].end - one[0].row, lanes);
                while (!runEnded(one[0]));
                chains[left[0]] = one[0];
            }
        }
        for (Chain& chain : chains) {
            if (chain.run < 0 || chain.row < chain.end) continue;
            RunToSum& run = runs[chain.run];
            if (chain.row <= run.last) {
                enterSegment(chain, v, run, listed);
                continue;
            }
            run.weight = chain.weight;
            run.weighted = chain.weighted;
            run.equalWeights = chain.differ == 0;
            start(chain);
        }
    }
}

}  // namespace

void sumRunsInterleaved(const double* v, const double* w, RunToSum* runs, int32_t count, const FitPolicy& policy,
                        const ListedRuns* listed, bool weightsEqual) {
    for (int32_t batch = 0; batch < count; batch += FitPolicy::kPendingRunsCapacity)
        sumBatchInterleaved(v, w, runs + batch, std::min(count - batch, FitPolicy::kPendingRunsCapacity), policy,
                            listed, weightsEqual);
}
