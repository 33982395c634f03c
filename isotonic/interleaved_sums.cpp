#include "../common/exact_arithmetic.h"

#include "interleaved_sums.h"

#include <algorithm>

#include "binade_sums.h"
#include "double_bits.h"

namespace {

using double_bits::bitsOf;

// One run in flight: where it has got to and its totals so far.
struct Lane {
    int32_t run = -1;  // index into the runs; -1 when the lane is idle
    int32_t row = 0;   // the next row to add
    double weight = 0.0, weighted = 0.0;
    uint64_t common = 0, differ = 0;  // the bits of w[first], and where weights' bits differ from it
};

// Adds `rows` rows to every lane, one row of each lane per step. With all
// lanes busy the loop is unrolled across them, so their chains overlap.
template <int L>
inline void addToLanes(Lane (&lanes)[L], const double* v, const double* w, int32_t rows) {
    double weight[L], weighted[L];
    uint64_t differ[L], common[L];
    const double *pv[L], *pw[L];
    for (int k = 0; k < L; ++k) {
        weight[k] = lanes[k].weight;
        weighted[k] = lanes[k].weighted;
        differ[k] = lanes[k].differ;
        common[k] = lanes[k].common;
        pv[k] = v + lanes[k].row;
        pw[k] = w + lanes[k].row;
    }
    for (int32_t t = 0; t < rows; ++t) {
        for (int k = 0; k < L; ++k) {
            const double rowWeight = pw[k][t];
            weight[k] = weight[k] + rowWeight;
            const double product = rowWeight * pv[k][t];
            weighted[k] = weighted[k] + product;
            differ[k] |= bitsOf(rowWeight) ^ common[k];
        }
    }
    for (int k = 0; k < L; ++k) {
        lanes[k].weight = weight[k];
        lanes[k].weighted = weighted[k];
        lanes[k].differ = differ[k];
        lanes[k].row += rows;
    }
}

// Adds the rest of the lane's run alone, in binades.
void finishInBinades(Lane& lane, const double* v, const double* w, int32_t last) {
    RunTotals totals{lane.weight, lane.weighted};
    addRowsInBinades(totals, v, w, lane.row, last);
    lane.weight = totals.weight;
    lane.weighted = totals.weighted;
    // Weights that differ mostly differ at once: the rows' ends are looked
    // at before the sweep.
    if (lane.differ == 0 && (bitsOf(w[lane.row]) != lane.common || bitsOf(w[last]) != lane.common ||
                             !sameWeights(w, lane.row, last)))
        lane.differ = 1;
    lane.row = last + 1;
}

}  // namespace

void sumRunsInterleaved(const double* v, const double* w, RunToSum* runs, int32_t count,
                        LastRunSums lastRuns) {
    constexpr int L = kInterleavedRuns;
    // Runs shorter than this spend too many of their rows in the binades
    // that a total crosses as it grows from +0: their blocks would mostly
    // fail and be added again row by row (measured on random walks of 10^3
    // rows, a fifth slower with 512).
    constexpr int32_t kRowsWorthBinades = 2048;
    const bool binadesRun = lastRuns == LastRunSums::detected && binadeSumsRun();
    Lane lanes[L];
    int32_t next = 0;  // the next run to put in flight
    auto start = [&](Lane& lane) {
        lane = Lane{};
        if (next == count) return;
        lane.run = next++;
        lane.row = runs[lane.run].first;
        lane.common = bitsOf(w[lane.row]);
    };
    for (Lane& lane : lanes) start(lane);
    for (;;) {
        // Rows every busy lane has left; idle lanes are only ever at the end.
        int32_t busy = 0, rows = 0;
        for (const Lane& lane : lanes) {
            if (lane.run < 0) continue;
            const int32_t left = runs[lane.run].last + 1 - lane.row;
            rows = busy++ == 0 ? left : std::min(rows, left);
        }
        if (busy == 0) return;
        if (busy == L) {
            addToLanes(lanes, v, w, rows);
        } else {
            // The last runs of the list, one after another.
            for (Lane& lane : lanes) {
                if (lane.run < 0) continue;
                const int32_t left = runs[lane.run].last + 1 - lane.row;
                if (lastRuns == LastRunSums::inBinades || (binadesRun && left >= kRowsWorthBinades)) {
                    finishInBinades(lane, v, w, runs[lane.run].last);
                    continue;
                }
                Lane one[1] = {lane};
                addToLanes(one, v, w, left);
                lane = one[0];
            }
        }
        for (Lane& lane : lanes) {
            if (lane.run < 0 || lane.row <= runs[lane.run].last) continue;
            RunToSum& run = runs[lane.run];
            run.weight = lane.weight;
            run.weighted = lane.weighted;
            run.equalWeights = lane.differ == 0;
            start(lane);
        }
    }
}
