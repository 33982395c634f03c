// The dense pass in two and four vector lanes; decides bits.
#include "../common/exact_arithmetic.h"

#include "dense_pass.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "../common/inlining.h"
#include "counted_rows.h"
#include "lanes.h"
#include "run_totals.h"
#include "runs.h"

// The pass carries, row by row, the state of the run that holds the row:
// whether the row continues the run above it (continuesRun, false for a
// NaN), the run's totals through the row, W[i] = (continues ? W[i-1] : +0)
// + w[i] and S[i] = (continues ? S[i-1] : +0) + w[i]*v[i], and its first
// value. These are the running sums of the plain pass, so every run gets
// its roundings; the run's mean S/W at its last row, and whether its ends
// differ there, decide what its rows receive.
//
// The column is taken in blocks. In a block, each of L lanes of a vector
// walks its own stretch of rows, so the L chains of additions overlap; a
// lane begins as if a run began at its first row, and where that row in
// truth continues the run above, the rows up to the lane's first run start
// are summed again from the state the lane above ended with. A pass back up
// the block then gives each row the result of its run, carrying it from the
// run's last row without a branch. A run still open at the block's end is
// carried into the next block, and its rows above that block are written
// once it ends. A replaced run whose mean comes out NaN is summed again as
// the plain sums hold a NaN (plainTotalsHoldingNaN): the order of the
// operands of a vector addition decides which of two NaNs a sum keeps.
//
// The lanes are the compiler's vector extensions, so one template serves
// every width; the four-lane instance is compiled for AVX2 in a function of
// its own, run only on a processor that has it.
//
// The first pass of a column's first sweep reads every weight, and may
// also find whether all have the bits of w[0] (WeightBits), for the passes
// after the dense ones; an instance of its own does, so that the other
// passes carry no trace of it.

#if FIT_PATHS_VECTORS

namespace {

// The state of a run through one row: its totals so far and its first value.
struct RunState {
    double weight = 0.0;
    double weighted = 0.0;
    double first = 0.0;
};

// Where the weights a pass has read differ in their bits from the column's
// first, w[0]: `differ` stays 0 while every weight has the bits `common`.
struct WeightBits {
    uint64_t common = 0;
    uint64_t differ = 0;
};

// What the walk back up the rows carries from a run's last row: its mean and
// whether it is replaced (all ones) or left alone (0).
struct RunResult {
    double mean = 0.0;
    uint64_t replaced = 0;
};

constexpr int kMaxLanes = 4;
constexpr int32_t kDensePassBlockRows = FitPolicy::kDensePassBlockRows;
// A lane of a full block holds kDensePassBlockRows / L rows: with none, a
// pass would never move down the column.
static_assert(kDensePassBlockRows >= kMaxLanes, "every lane of a full block holds a row");

// The working arrays of one block. Row k*n + t of a block whose L lanes
// hold n rows each (n = laneLength) is at slot t*L + k (the rows left over
// after the lanes, fewer than L, at slots equal to their rows). The rows'
// values as the pass began are kept in slot order: the walk back up reads
// them a vector a step, where the column's rows would be loaded and
// transposed again, and whether a row continues the run above is the one
// comparison of them (continuesInLane, continuesAtRow), which the column's
// rows, once the walk has written them, could no longer say.
struct Block {
    uint64_t ends[kDensePassBlockRows];  // what says whether the run through the row has ends that differ
    double mean[kDensePassBlockRows];    // the run's totals through the row, divided
    double value[kDensePassBlockRows];   // the row's value as the pass began
    double above;                        // the value of the row above the block as the pass began
    RunState laneEnd[kMaxLanes];         // the state at each lane's last row
    RunResult laneTop[kMaxLanes];        // what each lane's first row receives
};

// Whether a run whose rows from `first` down to `last` continue one another
// has ends that differ, the one test of whether it is replaced: its rows are
// non-increasing, each compare that joined them true, so none is a NaN and
// the first is at least the last; they differ exactly where it is greater
// (-0 and +0 are equal, and neither is greater). A run of one row has its
// own value as its first, never greater than itself, a NaN included: so no
// mask need say that the run has two rows or more.
template <typename Mask, typename Number>
ALWAYS_INLINED void markEndsDiffer(Mask& differ, const Number& first, const Number& last) {
    differ = first > last;
}

// What the sums keep of a row for markEndsDiffer, in Block::ends: in four
// lanes the bits of the first value of the row's run, which the walk
// compares with the row's value; in two lanes the mask itself, all ones
// where the run through the row has ends that differ, since SSE2 has no
// 64-bit compare of integers and GCC splits into lanes the two compares'
// mask that the walk would make of it. On trend plus noise of 10^4 rows the
// two-lane passes took 1.18 times the instructions with the first value
// kept, the four-lane ones 1.05 times with the mask.
template <int L>
constexpr bool kEndsDifferKept = L == 2;

template <int L>
ALWAYS_INLINED uint64_t endsKept(double first, double value) {
    uint64_t kept;
    if constexpr (kEndsDifferKept<L>) {
        bool differ;
        markEndsDiffer(differ, first, value);
        kept = differ ? ~uint64_t{0} : 0;
    } else {
        std::memcpy(&kept, &first, sizeof kept);
    }
    return kept;
}

// Whether the run through the row at `slot` has ends that differ, from what
// the sums kept.
template <int L>
inline bool endsDifferAt(const Block& block, int32_t slot) {
    if constexpr (kEndsDifferKept<L>) return block.ends[slot] != 0;
    double first;
    std::memcpy(&first, &block.ends[slot], sizeof first);
    bool differ;
    markEndsDiffer(differ, first, block.value[slot]);
    return differ;
}

// Where a block lies: the column, its first row, the first row of the run
// that came down into it, and its lanes' extent.
struct BlockPlace {
    double* v;
    const double* w;
    int32_t start;         // the block's first row in the column
    int32_t openRunStart;  // the first row of the run that came down into the block
    int32_t laneLength;    // the rows each lane walks
    int32_t laneRows;      // the rows the lanes hold, L * laneLength; the rows below follow one by one
    template <int L>
    int32_t slotOf(int32_t row) const {
        return row < laneRows ? (row % laneLength) * L + row / laneLength : row;
    }
};

// Whether row t of lane `lane` continues the run above it: the row above is
// the lane's row t-1, or the last row of the lane above, or the row above
// the block.
template <int L>
inline bool continuesInLane(const Block& block, const BlockPlace& place, int lane, int32_t t) {
    const double above = t > 0      ? block.value[(t - 1) * L + lane]
                         : lane > 0 ? block.value[(place.laneLength - 1) * L + lane - 1]
                                    : block.above;
    return continuesRun(above, block.value[t * L + lane]);
}

// Whether row `row` of the block continues the run above it, in the lanes
// or below them (a division to find a row's lane: for the rows off the
// walk's way).
template <int L>
inline bool continuesAtRow(const Block& block, const BlockPlace& place, int32_t row) {
    if (row < place.laneRows) return continuesInLane<L>(block, place, row / place.laneLength, row % place.laneLength);
    return continuesRun(row == 0 ? block.above : block.value[place.slotOf<L>(row - 1)], block.value[row]);
}

// Whether the sums read the lanes' rows, and the walk writes them, L rows of
// every lane at a time, transposed in registers (transposeLanes), rather
// than one double at a time. In four lanes that takes about 28 per cent fewer instructions in
// the dense passes and 0.7 to 0.95 of their time (AMD EPYC family 26,
// trend plus noise and calibration labels at 10^5 rows); in two lanes, where
// each shuffle of SSE2 overwrites an operand and takes a copy, it took 1.1
// times as long.
template <int L>
constexpr bool kRowsInGroups = L == 4;

// Sums the row at `slot` into `state`, as continuing its run or beginning
// one, and records it. Returns whether its mean came out NaN.
template <int L>
inline bool sumRow(RunState& state, Block& block, const BlockPlace& place, int32_t row, int32_t slot, bool continues) {
    const double value = place.v[place.start + row], weight = place.w[place.start + row];
    if (!continues) state = {0.0, 0.0, value};
    addRow(state.weight, state.weighted, weight, value);
    block.ends[slot] = endsKept<L>(state.first, value);
    block.mean[slot] = state.weighted / state.weight;
    block.value[slot] = value;
    return block.mean[slot] != block.mean[slot];
}

// Sums the first `count` rows of lane `lane`, which all continue the run
// of `state`, into it in row order, and records whether the run's ends
// differ and its mean at the last of them only: no row above it is the last
// of its run, and the walk back up reads them at a run's last row alone.
// One division for the stretch instead of one per row, so the sums go at
// the pace of their additions. Returns whether that mean came out NaN.
template <int L>
inline bool sumContinuingRows(RunState& state, Block& block, const BlockPlace& place, int32_t lane, int32_t count) {
    const double* v = place.v + place.start + lane * place.laneLength;
    const double* w = place.w + place.start + lane * place.laneLength;
    double weight = state.weight, weighted = state.weighted;
    for (int32_t step = 0; step < count; ++step) addRow(weight, weighted, w[step], v[step]);
    state.weight = weight;
    state.weighted = weighted;
    const int32_t slot = (count - 1) * L + lane;
    block.ends[slot] = endsKept<L>(state.first, v[count - 1]);
    block.mean[slot] = weighted / weight;
    return block.mean[slot] != block.mean[slot];
}

// Rows 0 ... L*n - 1 of a block whose lanes hold n = laneLength rows each,
// lane k walking rows k*n ... k*n + n - 1.
// `above` is the value of the row above the block as the pass began, and
// `carry` the state of its run; lanes 1 ... L-1 begin with no run. Returns
// whether any row's mean may have come out NaN: the means are added up, and
// a NaN among them makes the sum a NaN (so does +inf with -inf, which only
// sends the block to the walk that looks at the means of replaced runs one
// by one): one addition a row, not a compare and an or. With `noteWeights`,
// the rows' weights are compared with `weightBits.common` too.
template <int L, bool noteWeights>
ALWAYS_INLINED bool sumLanes(const BlockPlace& place, double above, const RunState& carry, Block& block,
                             WeightBits& weightBits) {
    using Values = typename Lanes<L>::Values;
    using Masks = typename Lanes<L>::Masks;
    const double* v = place.v + place.start;
    const double* w = place.w + place.start;
    const int32_t laneLength = place.laneLength;
    Values previous, weight, weighted, first;
    Lanes<L>::set(previous, [&](int32_t k) { return k == 0 ? above : v[k * laneLength - 1]; });
    Lanes<L>::set(weight, [&](int32_t k) { return k == 0 ? carry.weight : 0.0; });
    Lanes<L>::set(weighted, [&](int32_t k) { return k == 0 ? carry.weighted : 0.0; });
    Lanes<L>::set(first, [&](int32_t k) { return k == 0 ? carry.first : 0.0; });
    Values meanSum = {};
    Masks differ = {}, common;
    Lanes<L>::set(common, [&](int32_t) { return static_cast<int64_t>(weightBits.common); });
    auto sumStep = [&](int32_t t, const Values& value, const Values& rowWeight, Values& mean) LAMBDA_ALWAYS_INLINED {
        Masks continues;
        markContinues(continues, previous, value);
        // A row that does not continue the run above begins its totals at +0.
        weight = (Values)((Masks)weight & continues);
        weighted = (Values)((Masks)weighted & continues);
        addRow(weight, weighted, rowWeight, value);
        first = (Values)(((Masks)first & continues) | ((Masks)value & ~continues));
        mean = weighted / weight;
        if constexpr (kEndsDifferKept<L>) {
            Masks endsDiffer;
            markEndsDiffer(endsDiffer, first, value);
            std::memcpy(block.ends + t * L, &endsDiffer, sizeof endsDiffer);
        } else {
            std::memcpy(block.ends + t * L, &first, sizeof first);
        }
        std::memcpy(block.mean + t * L, &mean, sizeof mean);
        std::memcpy(block.value + t * L, &value, sizeof value);
        if constexpr (noteWeights) noteWeightBits(differ, common, rowWeight);
        previous = value;
    };
    // In four lanes, four rows of every lane at a time: each lane's rows
    // loaded whole, then turned into one vector per row; the rows left over,
    // and every row in two lanes, one at a time.
    int32_t t = 0;
    if constexpr (kRowsInGroups<L>) {
        for (; t + L <= laneLength; t += L) {
            Values values[L], weights[L], means[L];
            unrolled<L>([&](auto k) {
                std::memcpy(&values[k], v + k * laneLength + t, sizeof values[k]);
                std::memcpy(&weights[k], w + k * laneLength + t, sizeof weights[k]);
            });
            transposeLanes(values);
            transposeLanes(weights);
            unrolled<L>([&](auto j) LAMBDA_ALWAYS_INLINED { sumStep(t + j, values[j], weights[j], means[j]); });
            static_assert(L == 4, "a group is four rows of four lanes");
            meanSum = meanSum + ((means[0] + means[1]) + (means[2] + means[3]));
        }
    }
    for (; t < laneLength; ++t) {
        Values value, rowWeight, mean;
        Lanes<L>::set(value, [&](int32_t k) { return v[k * laneLength + t]; });
        Lanes<L>::set(rowWeight, [&](int32_t k) { return w[k * laneLength + t]; });
        sumStep(t, value, rowWeight, mean);
        meanSum = meanSum + mean;
    }
    Lanes<L>::each(weight, [&](int32_t k, double x) { block.laneEnd[k].weight = x; });
    Lanes<L>::each(weighted, [&](int32_t k, double x) { block.laneEnd[k].weighted = x; });
    Lanes<L>::each(first, [&](int32_t k, double x) { block.laneEnd[k].first = x; });
    if constexpr (noteWeights)
        Lanes<L>::each(differ, [&](int32_t, int64_t x) { weightBits.differ |= static_cast<uint64_t>(x); });
    bool anyNaN = false;
    Lanes<L>::each(meanSum, [&](int32_t, double x) { anyNaN = anyNaN || x != x; });
    return anyNaN;
}

// The mean of the run that ends at row `row` of the block and came out NaN,
// summed again as the plain sums hold a NaN. The run's rows still hold the
// values the pass began with.
template <int L>
NOT_INLINED double meanHoldingNaN(const Block& block, const BlockPlace& place, int32_t row) {
    int32_t first = row;
    while (first > 0 && continuesAtRow<L>(block, place, first)) --first;
    const int32_t start = continuesAtRow<L>(block, place, first) ? place.openRunStart : place.start + first;
    const RunTotals plain = plainTotalsHoldingNaN(place.v, place.w, start, place.start + row);
    return runMean(plain);
}

// The block's last row that continues nothing (begins a run), or -1 if
// none does: the rows left over after the lanes, then each lane from the
// bottom up, read slot by slot (a division per row to find a row's slot
// would cost more than the rest of a pass over a block of one run).
template <int L>
inline int32_t lastRunStart(const Block& block, const BlockPlace& place, int32_t rows) {
    for (int32_t row = rows - 1; row >= place.laneRows; --row)
        if (!continuesAtRow<L>(block, place, row)) return row;
    for (int lane = L - 1; lane >= 0; --lane)
        for (int32_t t = place.laneLength - 1; t >= 0; --t)
            if (!continuesInLane<L>(block, place, lane, t)) return lane * place.laneLength + t;
    return -1;
}

// One row of the walk back up: `below` says whether the next row continues
// this row's run; a row whose run ends here takes its run's result. Returns
// how many runs end here replaced (0 or 1).
template <int L>
inline int64_t walkRow(RunResult& result, bool below, const Block& block, const BlockPlace& place, int32_t row,
                       int32_t slot) {
    double& value = place.v[place.start + row];
    if (!below) {
        const bool replace = endsDifferAt<L>(block, slot);
        result.mean = block.mean[slot];
        if (replace && result.mean != result.mean) result.mean = meanHoldingNaN<L>(block, place, row);
        result.replaced = replace ? ~uint64_t{0} : 0;
    }
    if (result.replaced != 0) value = result.mean;
    countSummedRows(static_cast<int64_t>(result.replaced & 1));
    return below ? 0 : static_cast<int64_t>(result.replaced & 1);
}

// The walk back up the lanes' rows, all lanes at once, each row taking the
// result carried from its run's last row. Lane L-1 begins with `bottom`,
// the result of the run going on below the lanes, whose first row held
// `belowLanes` as the pass began (a NaN below the column's last row); the
// others begin as if their last row's run were left alone (set right by the
// caller). Returns how many runs it replaced. Only where `nanMeans` says
// that a mean came out NaN are the means of runs looked at one by one.
//
// Whether the row below continues a row's run is the one comparison again,
// of the two rows' values as the pass began, which the block keeps; at a
// run's last row, whether its ends differ (markEndsDiffer) alone says
// whether it is replaced.
template <int L, bool nanMeans>
ALWAYS_INLINED int64_t walkLanesUp(Block& block, const BlockPlace& place, const RunResult& bottom, double belowLanes) {
    using Values = typename Lanes<L>::Values;
    using Masks = typename Lanes<L>::Masks;
    double* v = place.v + place.start;
    const int32_t laneLength = place.laneLength;
    Values mean, valueBelow;
    Masks replaced, runs = {};
    Lanes<L>::set(mean, [&](int32_t k) { return k == L - 1 ? bottom.mean : 0.0; });
    Lanes<L>::set(replaced, [&](int32_t k) { return k == L - 1 ? static_cast<int64_t>(bottom.replaced) : 0; });
    Lanes<L>::set(valueBelow, [&](int32_t k) { return k == L - 1 ? belowLanes : block.value[k + 1]; });
    // The row of step t of every lane, handing back what it takes.
    auto walkStep = [&](int32_t t, Values& result) LAMBDA_ALWAYS_INLINED {
        Values value, rowMean;
        Masks endsDiffer, below;
        std::memcpy(&value, block.value + t * L, sizeof value);
        if constexpr (kEndsDifferKept<L>) {
            std::memcpy(&endsDiffer, block.ends + t * L, sizeof endsDiffer);
        } else {
            Values first;
            std::memcpy(&first, block.ends + t * L, sizeof first);
            markEndsDiffer(endsDiffer, first, value);
        }
        std::memcpy(&rowMean, block.mean + t * L, sizeof rowMean);
        markContinues(below, value, valueBelow);
        const Masks replace = endsDiffer & ~below;
        if (nanMeans) {
            const Masks nanMean = replace & (rowMean != rowMean);
            int64_t anyNaN = 0;
            Lanes<L>::each(nanMean, [&](int32_t, int64_t x) { anyNaN |= x; });
            if (anyNaN != 0)
                Lanes<L>::each(nanMean, [&](int32_t k, int64_t x) {
                    if (x != 0) rowMean[k] = meanHoldingNaN<L>(block, place, k * laneLength + t);
                });
        }
        selectLanes(mean, below, mean, rowMean);
        selectLanes(replaced, below, replaced, replace);
        runs -= replace;
        if (kCountsSummedRows) Lanes<L>::each(replaced, [&](int32_t, int64_t x) { countSummedRows(x & 1); });
        selectLanes(result, replaced, mean, value);
        valueBelow = value;
    };
    // In four lanes, the rows below the last whole group of four one at a
    // time, then four rows of every lane at a time, written as the sums
    // loaded them (in two lanes, every row one at a time). A run that a NaN
    // mean sums again (meanHoldingNaN) still holds its values: the rows of a
    // group are written after all of them are walked, and the rows written
    // before are no run's that has not ended.
    int32_t t = laneLength - 1;
    for (; t >= 0 && (!kRowsInGroups<L> || (t + 1) % L != 0); --t) {
        Values result;
        walkStep(t, result);
        Lanes<L>::each(result, [&](int32_t k, double x) { v[k * laneLength + t] = x; });
    }
    if constexpr (kRowsInGroups<L>) {
        for (; t >= 0; t -= L) {
            const int32_t top = t + 1 - L;
            Values results[L];
            unrolled<L>([&](auto j) LAMBDA_ALWAYS_INLINED { walkStep(t - j.value, results[L - 1 - j.value]); });
            transposeLanes(results);
            unrolled<L>([&](auto k) { std::memcpy(v + k * laneLength + top, &results[k], sizeof results[k]); });
        }
    }
    Lanes<L>::each(mean, [&](int32_t k, double x) { block.laneTop[k].mean = x; });
    Lanes<L>::each(replaced, [&](int32_t k, int64_t x) { block.laneTop[k].replaced = static_cast<uint64_t>(x); });
    int64_t count = 0;
    Lanes<L>::each(runs, [&](int32_t, int64_t x) { count += x; });
    return count;
}

// One pass with L lanes, taken one block of L * rowsPerLane rows at a time,
// so that a later pass can follow it down the column.
template <int L>
class BlockPass {
public:
    void begin(double* v, const double* w, int32_t m, int32_t rowsPerLane) {
        v_ = v;
        w_ = w;
        m_ = m;
        rowsPerLane_ = rowsPerLane;
        if (m > 0) std::memcpy(&weightBits_.common, w, sizeof weightBits_.common);
    }
    bool done() const { return start_ == m_; }
    int64_t replacedRuns() const { return replacedRuns_; }
    // Whether every weight its blocks noted has the bits of w[0].
    bool weightsEqual() const { return weightBits_.differ == 0; }
    // Rows above this one hold what this pass gives them; from it on, rows
    // may still change (the run open at the last block's end, and below).
    int32_t settled() const { return settled_; }
    // The end of the rows the next block reads: its own and the row below.
    int32_t nextBlockReadsUpTo() const { return std::min(start_ + blockRows(nextLaneLength()) + 1, m_); }
    // The next block; with `noteWeights`, its weights' bits noted too.
    template <bool noteWeights>
    ALWAYS_INLINED void nextBlock();

private:
    int32_t nextLaneLength() const { return std::min(rowsPerLane_, (m_ - start_) / L); }
    // The last block also takes the rows left over after its lanes.
    int32_t blockRows(int32_t laneLength) const { return laneLength < rowsPerLane_ ? m_ - start_ : L * laneLength; }

    double* v_ = nullptr;
    const double* w_ = nullptr;
    int32_t m_ = 0;
    int32_t rowsPerLane_ = 0;
    Block block_;
    int64_t replacedRuns_ = 0;
    WeightBits weightBits_;
    RunState carry_;  // the state of the run through the row above the block
    // The value of the row above the block as the pass began (a NaN above
    // row 0, which no row continues), and the first row of its run, whose
    // rows from there on are not yet written.
    double above_ = std::numeric_limits<double>::quiet_NaN();
    int32_t openRunStart_ = 0;
    int32_t start_ = 0;    // the next block's first row
    int32_t settled_ = 0;  // see settled()
};

template <int L>
template <bool noteWeights>
ALWAYS_INLINED void BlockPass<L>::nextBlock() {
    Block& block = block_;
    double* v = v_;
    const int32_t start = start_, m = m_;
    const int32_t laneLength = nextLaneLength();
    const int32_t laneRows = L * laneLength;
    const int32_t rows = blockRows(laneLength);
    const BlockPlace place{v, w_, start, openRunStart_, laneLength, laneRows};
    double* vBlock = v + start;
    block.above = above_;
    bool nanMeans = laneLength > 0 && sumLanes<L, noteWeights>(place, above_, carry_, block, weightBits_);

    // Lanes 1 ... L-1 began with no run: their first rows that continue
    // the run above are summed again, in order, from the state the lane
    // above ended with.
    for (int lane = 1; lane < L && laneLength > 0; ++lane) {
        RunState state = block.laneEnd[lane - 1];
        int32_t step = 0;
        while (step < laneLength && continuesInLane<L>(block, place, lane, step)) ++step;
        if (step > 0) nanMeans |= sumContinuingRows<L>(state, block, place, lane, step);
        if (step == laneLength) block.laneEnd[lane] = state;
    }
    RunState state = laneLength > 0 ? block.laneEnd[L - 1] : carry_;
    for (int32_t row = laneRows; row < rows; ++row) {
        nanMeans |=
            sumRow<L>(state, block, place, row, row, continuesRun(row == 0 ? above_ : vBlock[row - 1], vBlock[row]));
        if constexpr (noteWeights) noteWeightBits(weightBits_.differ, weightBits_.common, w_[start + row]);
    }

    // Back up the block: each row takes the result of its run, carried
    // from the run's last row, where the next row does not continue it.
    const double lastValue = vBlock[rows - 1];
    const bool openBelow = start + rows < m && continuesRun(lastValue, vBlock[rows]);
    // The row below the lanes as the pass began (a NaN below the column,
    // which no row continues).
    const double belowLanes = laneRows < rows    ? block.value[laneRows]
                              : start + rows < m ? vBlock[rows]
                                                 : std::numeric_limits<double>::quiet_NaN();
    RunResult result;  // the run going on below is left alone in this block
    bool below = openBelow;
    for (int32_t row = rows - 1; row >= laneRows; --row) {
        replacedRuns_ += walkRow<L>(result, below, block, place, row, row);
        below = continuesAtRow<L>(block, place, row);
    }
    if (laneLength > 0) {
        replacedRuns_ += nanMeans ? walkLanesUp<L, true>(block, place, result, belowLanes)
                                  : walkLanesUp<L, false>(block, place, result, belowLanes);
        // A lane's last rows that its run leaves for the lane below take
        // what the lane below gives its first row: the run's first row in
        // the lane is found, then its rows are filled in one sweep.
        for (int lane = L - 2; lane >= 0; --lane) {
            if (!continuesInLane<L>(block, place, lane + 1, 0)) continue;
            const RunResult fromBelow = block.laneTop[lane + 1];
            int32_t runFirst = laneLength - 1;
            while (runFirst > 0 && continuesInLane<L>(block, place, lane, runFirst)) --runFirst;
            double* laneFirst = vBlock + lane * laneLength;
            if (fromBelow.replaced != 0) {
                std::fill(laneFirst + runFirst, laneFirst + laneLength, fromBelow.mean);
                countSummedRows(laneLength - runFirst);
            }
            if (runFirst == 0) block.laneTop[lane] = fromBelow;
        }
        result = block.laneTop[0];
    }

    // The run that came down into the block, if it ended in it.
    if (continuesAtRow<L>(block, place, 0) && result.replaced != 0) {
        std::fill(v + openRunStart_, vBlock, result.mean);
        countSummedRows(start - openRunStart_);
    }
    if (openBelow) {
        // The run going on below begins at the block's last run start, if
        // it has one.
        const int32_t first = lastRunStart<L>(block, place, rows);
        if (first >= 0) openRunStart_ = start + first;
    }
    carry_ = state;
    above_ = lastValue;
    start_ = start + rows;
    settled_ = openBelow ? openRunStart_ : start_;
}

// Passes that one sweep down the column makes, at most this many. Each
// pass's blocks sit on the stack.
constexpr int kMaxPassesPerSweep = FitPolicy::kMaxPassesPerSweep;

// `passes` passes in one sweep, each following the one before it over the
// rows that one has settled: a row is settled once the run holding it has
// ended, so the later pass reads the values the earlier one gives them, as
// if it came after it. The later pass reads its rows while the earlier one
// has just left them in the cache, so the column comes from memory once for
// all of them. Returns how many runs the last pass replaced. With
// `noteWeights`, the first pass notes its weights' bits until one differs
// (uneven weights differ in the first block, and the blocks after it are
// summed as in any other sweep), and *weightsEqual says whether all have
// the bits of w[0].
template <int L, bool noteWeights>
ALWAYS_INLINED int64_t passesInOneSweep(double* v, const double* w, int32_t m, int32_t rowsPerLane, int passes,
                                        bool* weightsEqual) {
    BlockPass<L> pass[kMaxPassesPerSweep];
    for (int k = 0; k < passes; ++k) pass[k].begin(v, w, m, rowsPerLane);
    while (!pass[passes - 1].done()) {
        if (!pass[0].done()) {
            if (noteWeights && pass[0].weightsEqual())
                pass[0].template nextBlock<true>();
            else
                pass[0].template nextBlock<false>();
        }
        for (int k = 1; k < passes; ++k)
            while (!pass[k].done() && pass[k].nextBlockReadsUpTo() <= pass[k - 1].settled())
                pass[k].template nextBlock<false>();
    }
    for (int k = 0; k < passes; ++k) countPass(CountedPass::dense, pass[k].replacedRuns() > 0);
    if (noteWeights) *weightsEqual = pass[0].weightsEqual();
    return pass[passes - 1].replacedRuns();
}

#if FIT_PATHS_FOUR_LANES
template <bool noteWeights>
__attribute__((target("avx2"))) int64_t passesInFourLanes(double* v, const double* w, int32_t m, int32_t rowsPerLane,
                                                          int passes, bool* weightsEqual) {
    return passesInOneSweep<4, noteWeights>(v, w, m, rowsPerLane, passes, weightsEqual);
}
#endif

// Not inlined into its caller, whose frame would then hold its blocks
// beside the four-lane pass's.
template <bool noteWeights>
NOT_INLINED int64_t passesInTwoLanes(double* v, const double* w, int32_t m, int32_t rowsPerLane, int passes,
                                     bool* weightsEqual) {
    return passesInOneSweep<2, noteWeights>(v, w, m, rowsPerLane, passes, weightsEqual);
}

}  // namespace

int64_t replaceRunsDensely(double* v, const double* w, int32_t m, const FitPolicy& policy, int passes,
                           bool* weightsEqual) {
    const int lanes = policy.paths.denseLanes;
    int32_t rowsPerLane = policy.rowsPerLane;
    if (rowsPerLane <= 0 || rowsPerLane > kDensePassBlockRows / lanes) rowsPerLane = kDensePassBlockRows / lanes;
    passes = std::clamp(passes, 1, kMaxPassesPerSweep);
#if FIT_PATHS_FOUR_LANES
    if (lanes == 4)
        return weightsEqual ? passesInFourLanes<true>(v, w, m, rowsPerLane, passes, weightsEqual)
                            : passesInFourLanes<false>(v, w, m, rowsPerLane, passes, nullptr);
#endif
    return weightsEqual ? passesInTwoLanes<true>(v, w, m, rowsPerLane, passes, weightsEqual)
                        : passesInTwoLanes<false>(v, w, m, rowsPerLane, passes, nullptr);
}

#endif
