// The interleaved sums of a revisit pass's runs; decides bits.
#include "../common/exact_arithmetic.h"

#include "interleaved_sums.h"

#include <algorithm>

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

#if FIT_PATHS_VECTORS
// (a[row], b[row]): a row's weight and product, from two rows' weights a and
// products b. A shuffle of registers; built from the elements, GCC loads
// them from memory again.
template <int row>
inline Pair::Values rowOf(Pair::Values a, Pair::Values b) {
#if defined(__clang__)
    return __builtin_shufflevector(a, b, row, row + 2);
#else
    return __builtin_shuffle(a, b, Pair::Masks{row, row + 2});
#endif
}
#endif

// Adds `rows` rows to every chain, one row of each chain per step, none past
// its segment; bit k of `Reads` says that chain k reads a row's value from
// the row's own slot, else from its segment's first row. With all chains
// busy the loop is unrolled across them, so that their additions overlap. Where the
// GNU vector extensions are, each step takes two rows of each chain: their
// weights (and values) in one load, their products in one multiplication
// and their weights' bits in one sweep; each chain holds its two totals in
// one vector, to which the two rows are added in order, each with one
// vector addition. GCC at -O3 builds about this from the one-row loop; at
// -O2 it leaves a row a step, and 1.6 times the time.
template <int C, unsigned Reads>
void addToChainsReading(Chain (&chains)[C], const double* w, int32_t rows) {
    double weight[C], weighted[C];
    uint64_t differ[C], common[C];
    const double *pv[C], *pw[C];
    unrolled<C>([&](auto k) {
        weight[k] = chains[k].weight;
        weighted[k] = chains[k].weighted;
        differ[k] = chains[k].differ;
        common[k] = chains[k].common;
        pv[k] = chains[k].value;
        pw[k] = w + chains[k].row;
    });
    int32_t t = 0;
#if FIT_PATHS_VECTORS
    if (rows >= 2) {
        Pair::Values totals[C];
        Pair::Masks differs[C], commons[C];
        unrolled<C>([&](auto k) {
            totals[k] = Pair::Values{weight[k], weighted[k]};
            differs[k] = Pair::Masks{0, 0};
            commons[k] = Pair::Masks{static_cast<int64_t>(common[k]), static_cast<int64_t>(common[k])};
        });
        for (; t + 1 < rows; t += 2) {
            unrolled<C>([&](auto k) {
                const Pair::Values rowWeights = Pair::load(pw[k] + t);
                const Pair::Values values = (Reads >> k) & 1 ? Pair::load(pv[k] + t) : Pair::Values{pv[k][0], pv[k][0]};
                Pair::Values products;
                multiplyRow(products, rowWeights, values);
                addRowToTotalsPair(totals[k], rowOf<0>(rowWeights, products));
                addRowToTotalsPair(totals[k], rowOf<1>(rowWeights, products));
                noteWeightBits(differs[k], commons[k], rowWeights);
            });
        }
        unrolled<C>([&](auto k) {
            weight[k] = totals[k][0];
            weighted[k] = totals[k][1];
            differ[k] |= static_cast<uint64_t>(differs[k][0] | differs[k][1]);
        });
    }
#endif
    for (; t < rows; ++t) {
        unrolled<C>([&](auto k) {
            const double rowWeight = pw[k][t];
            addRow(weight[k], weighted[k], rowWeight, pv[k][(Reads >> k) & 1 ? t : 0]);
            noteWeightBits(differ[k], common[k], rowWeight);
        });
    }
    unrolled<C>([&](auto k) {
        chains[k].weight = weight[k];
        chains[k].weighted = weighted[k];
        chains[k].differ = differ[k];
        chains[k].value = pv[k] + chains[k].stride * rows;
        chains[k].row += rows;
    });
}

template <int C, unsigned Reads = 0>
inline void addToChains(Chain (&chains)[C], const double* w, int32_t rows, unsigned reads) {
    if constexpr (Reads + 1 < (1u << C)) {
        if (reads != Reads) return addToChains<C, Reads + 1>(chains, w, rows, reads);
    }
    addToChainsReading<C, Reads>(chains, w, rows);
}

template <int C>
inline void addToChains(Chain (&chains)[C], const double* w, int32_t rows) {
    unsigned reads = 0;
    for (int k = 0; k < C; ++k) reads |= static_cast<unsigned>(chains[k].stride) << k;
    addToChains<C>(chains, w, rows, reads);
}

#if FIT_PATHS_BINADE_SUMS
// Adds the rest of the chain's run alone: its stretches of rows in binades,
// its listed runs as stretches of equal values.
void finishInBinades(Chain& chain, const double* v, const double* w, const RunToSum& run, const ListedRuns* listed) {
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
    if (chain.differ == 0 &&
        (bitsOf(w[rest]) != chain.common || bitsOf(w[last]) != chain.common || !sameWeights(w, rest, last)))
        chain.differ = 1;
    chain.row = last + 1;
}
#endif

}  // namespace

void sumRunsInterleaved(const double* v, const double* w, RunToSum* runs, int32_t count, const FitPolicy& policy,
                        const ListedRuns* listed) {
    constexpr int C = FitPolicy::kInterleavedRuns;
#if FIT_PATHS_BINADE_SUMS
    const bool binades = policy.paths.binadeSums;
    const int32_t rowsWorthBinades = policy.rowsWorthBinades;
#else
    static_cast<void>(policy);
#endif
    Chain chains[C];
    int32_t next = 0;  // the next run to put in flight
    auto start = [&](Chain& chain) {
        chain = Chain{};
        while (next < count && runs[next].summed) ++next;
        if (next == count) return;
        chain.run = next++;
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
            addToChains(chains, w, rows);
        } else {
            // The last runs of the list, one after another.
            for (Chain& chain : chains) {
                if (chain.run < 0) continue;
                const RunToSum& run = runs[chain.run];
#if FIT_PATHS_BINADE_SUMS
                if (binades && run.last + 1 - chain.row >= rowsWorthBinades) {
                    finishInBinades(chain, v, w, run, listed);
                    continue;
                }
#endif
                for (;;) {
                    Chain one[1] = {chain};
                    addToChains(one, w, chain.end - chain.row);
                    chain = one[0];
                    if (chain.row > run.last) break;
                    enterSegment(chain, v, run, listed);
                }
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
