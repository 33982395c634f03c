// The interleaved sums of a revisit pass's runs; decides bits.
#include "../common/exact_arithmetic.h"

#include "interleaved_sums.h"

#include <algorithm>

#include "../common/each_lane.h"
#include "binade_sums.h"
#include "double_bits.h"
#include "pair_vectors.h"

namespace {

using double_bits::bitsOf;

// One run in flight: where it has got to and its totals so far. The run is
// walked in segments: a listed run, whose value is read from its first row
// alone, or the rows between listed runs, each read from its own slot.
struct Lane {
    int32_t run = -1;               // index into the runs; -1 when the lane is idle
    int32_t row = 0;                // the next row to add
    int32_t next = 0;               // the next listed run not yet entered
    int32_t end = 0;                // one past the last row of the segment that holds `row`
    const double* value = nullptr;  // where row `row`'s value is read
    int32_t stride = 1;             // how far `value` moves a row: 0 in a listed run
    double weight = 0.0, weighted = 0.0;
    uint64_t common = 0, differ = 0;  // the bits of w[first], and where weights' bits differ from it
};

// Moves the lane into the segment that begins at its row.
inline void enterSegment(Lane& lane, const double* v, const RunToSum& run, const ListedRuns* listed) {
    if (lane.next < run.to && lane.row == (*listed)[lane.next].first) {
        const ListedRun& listedRun = (*listed)[lane.next++];
        lane.value = v + listedRun.first;
        lane.stride = 0;
        lane.end = listedRun.last + 1;
    } else {
        lane.value = v + lane.row;
        lane.stride = 1;
        lane.end = lane.next < run.to ? (*listed)[lane.next].first : run.last + 1;
    }
}

#if defined(__GNUC__)
// (a[row], b[row]): a row's weight and product, from two rows' weights a and
// products b. A shuffle of registers; built from the elements, GCC loads
// them from memory again.
template <int row>
inline DoublePair rowOf(DoublePair a, DoublePair b) {
#if defined(__clang__)
    return __builtin_shufflevector(a, b, row, row + 2);
#else
    return __builtin_shuffle(a, b, LanePair{row, row + 2});
#endif
}
#endif

// Adds `rows` rows to every lane, one row of each lane per step, none past
// its segment; bit k of `Reads` says that lane k reads a row's value from
// the row's own slot, else from its segment's first row. With all lanes
// busy the loop is unrolled across them, so their chains overlap. Where the
// GNU vector extensions are, each step takes two rows of each lane: their
// weights (and values) in one load, their products in one multiplication
// and their weights' bits in one sweep; each lane holds its two totals in
// one vector, to which the two rows are added in order, each with one
// vector addition. GCC at -O3 builds about this from the one-row loop; at
// -O2 it leaves a row a step, and 1.6 times the time.
template <int L, unsigned Reads>
void addToLanesReading(Lane (&lanes)[L], const double* w, int32_t rows) {
    double weight[L], weighted[L];
    uint64_t differ[L], common[L];
    const double *pv[L], *pw[L];
    eachLane<L>([&](auto k) {
        weight[k] = lanes[k].weight;
        weighted[k] = lanes[k].weighted;
        differ[k] = lanes[k].differ;
        common[k] = lanes[k].common;
        pv[k] = lanes[k].value;
        pw[k] = w + lanes[k].row;
    });
    int32_t t = 0;
#if defined(__GNUC__)
    if (rows >= 2) {
        DoublePair totals[L];
        LanePair differs[L], commons[L];
        eachLane<L>([&](auto k) {
            totals[k] = DoublePair{weight[k], weighted[k]};
            differs[k] = LanePair{0, 0};
            commons[k] = LanePair{static_cast<int64_t>(common[k]), static_cast<int64_t>(common[k])};
        });
        for (; t + 1 < rows; t += 2) {
            eachLane<L>([&](auto k) {
                const DoublePair rowWeights = loadPair(pw[k] + t);
                const DoublePair values = (Reads >> k) & 1 ? loadPair(pv[k] + t) : DoublePair{pv[k][0], pv[k][0]};
                DoublePair products;
                multiplyRow(products, rowWeights, values);
                addRowToTotalsPair(totals[k], rowOf<0>(rowWeights, products));
                addRowToTotalsPair(totals[k], rowOf<1>(rowWeights, products));
                noteWeightBits(differs[k], commons[k], rowWeights);
            });
        }
        eachLane<L>([&](auto k) {
            weight[k] = totals[k][0];
            weighted[k] = totals[k][1];
            differ[k] |= static_cast<uint64_t>(differs[k][0] | differs[k][1]);
        });
    }
#endif
    for (; t < rows; ++t) {
        eachLane<L>([&](auto k) {
            const double rowWeight = pw[k][t];
            addRow(weight[k], weighted[k], rowWeight, pv[k][(Reads >> k) & 1 ? t : 0]);
            noteWeightBits(differ[k], common[k], rowWeight);
        });
    }
    eachLane<L>([&](auto k) {
        lanes[k].weight = weight[k];
        lanes[k].weighted = weighted[k];
        lanes[k].differ = differ[k];
        lanes[k].value = pv[k] + lanes[k].stride * rows;
        lanes[k].row += rows;
    });
}

template <int L, unsigned Reads = 0>
inline void addToLanes(Lane (&lanes)[L], const double* w, int32_t rows, unsigned reads) {
    if constexpr (Reads + 1 < (1u << L)) {
        if (reads != Reads) return addToLanes<L, Reads + 1>(lanes, w, rows, reads);
    }
    addToLanesReading<L, Reads>(lanes, w, rows);
}

template <int L>
inline void addToLanes(Lane (&lanes)[L], const double* w, int32_t rows) {
    unsigned reads = 0;
    for (int k = 0; k < L; ++k) reads |= static_cast<unsigned>(lanes[k].stride) << k;
    addToLanes<L>(lanes, w, rows, reads);
}

// Adds the rest of the lane's run alone: its stretches of rows in binades,
// its listed runs as stretches of equal values.
void finishInBinades(Lane& lane, const double* v, const double* w, const RunToSum& run, const ListedRuns* listed) {
    const int32_t rest = lane.row, last = run.last;
    RunTotals totals{lane.weight, lane.weighted};
    for (;;) {
        if (lane.stride == 1)
            addRowsInBinades(totals, v, w, lane.row, lane.end - 1);
        else
            addRowsOfOneValueInBinades(totals, *lane.value, w, lane.row, lane.end - 1);
        lane.row = lane.end;
        // Totals that came out NaN are summed again by the caller.
        if (lane.row > last || totals.weight != totals.weight || totals.weighted != totals.weighted) break;
        enterSegment(lane, v, run, listed);
    }
    lane.weight = totals.weight;
    lane.weighted = totals.weighted;
    // Weights that differ mostly differ at once: the rows' ends are looked
    // at before the sweep.
    if (lane.differ == 0 &&
        (bitsOf(w[rest]) != lane.common || bitsOf(w[last]) != lane.common || !sameWeights(w, rest, last)))
        lane.differ = 1;
    lane.row = last + 1;
}

}  // namespace

bool sumRunsInterleaved(const double* v, const double* w, RunToSum* runs, int32_t count, LastRunSums lastRuns,
                        const ListedRuns* listed) {
    if (!runsHere({DensePassPath::twoLanes, RevisitSums::chosen, lastRuns})) return false;
    constexpr int L = kInterleavedRuns;
    const bool binadesChosen = lastRuns == LastRunSums::chosen;
    Lane lanes[L];
    int32_t next = 0;  // the next run to put in flight
    auto start = [&](Lane& lane) {
        lane = Lane{};
        while (next < count && runs[next].summed) ++next;
        if (next == count) return;
        lane.run = next++;
        const RunToSum& run = runs[lane.run];
        lane.row = run.first;
        lane.next = listed ? run.from : run.to;
        lane.common = bitsOf(w[lane.row]);
        enterSegment(lane, v, run, listed);
    };
    for (Lane& lane : lanes) start(lane);
    for (;;) {
        // Rows every busy lane has left in its segment; idle lanes are only
        // ever at the end.
        int32_t busy = 0, rows = 0;
        for (const Lane& lane : lanes) {
            if (lane.run < 0) continue;
            const int32_t left = lane.end - lane.row;
            rows = busy++ == 0 ? left : std::min(rows, left);
        }
        if (busy == 0) return true;
        if (busy == L) {
            addToLanes(lanes, w, rows);
        } else {
            // The last runs of the list, one after another.
            for (Lane& lane : lanes) {
                if (lane.run < 0) continue;
                const RunToSum& run = runs[lane.run];
                if (lastRuns == LastRunSums::inBinades ||
                    (binadesChosen && run.last + 1 - lane.row >= kRowsWorthBinades)) {
                    finishInBinades(lane, v, w, run, listed);
                    continue;
                }
                for (;;) {
                    Lane one[1] = {lane};
                    addToLanes(one, w, lane.end - lane.row);
                    lane = one[0];
                    if (lane.row > run.last) break;
                    enterSegment(lane, v, run, listed);
                }
            }
        }
        for (Lane& lane : lanes) {
            if (lane.run < 0 || lane.row < lane.end) continue;
            RunToSum& run = runs[lane.run];
            if (lane.row <= run.last) {
                enterSegment(lane, v, run, listed);
                continue;
            }
            run.weight = lane.weight;
            run.weighted = lane.weighted;
            run.equalWeights = lane.differ == 0;
            start(lane);
        }
    }
}
