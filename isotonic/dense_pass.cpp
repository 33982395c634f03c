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
// after the lanes, fewer than L, at slots equal to their rows).
struct Block {
    double first[kDensePassBlockRows];        // the first value of the row's run
    double mean[kDensePassBlockRows];         // the run's totals through the row, divided
    uint64_t continues[kDensePassBlockRows];  // all ones where the row continues the run above
    RunState laneEnd[kMaxLanes];              // the state at each lane's last row
    RunResult laneTop[kMaxLanes];             // what each lane's first row receives
};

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

// Whether the lanes' rows are read and written L rows of every lane at a
// time, transposed in registers (transposeLanes), rather than one double at
// a time. In four lanes that takes about 28 per cent fewer instructions in
// the dense passes and 0.7 to 0.95 of their time (AMD EPYC family 26,
// trend plus noise and calibration labels at 10^5 rows); in two lanes, where
// each shuffle of SSE2 overwrites an operand and takes a copy, it took 1.1
// times as long.
template <int L>
constexpr bool kRowsInGroups = L == 4;

// Sums the row at `slot` into `state`, as continuing its run or beginning
// one, and records it. Returns whether its mean came out NaN.
inline bool sumRow(RunState& state, Block& block, const BlockPlace& place, int32_t row, int32_t slot, bool continues) {
    const double value = place.v[place.start + row], weight = place.w[place.start + row];
    if (!continues) state = {0.0, 0.0, value};
    addRow(state.weight, state.weighted, weight, value);
    block.first[slot] = state.first;
    block.mean[slot] = state.weighted / state.weight;
    block.continues[slot] = continues ? ~uint64_t{0} : 0;
    return block.mean[slot] != block.mean[slot];
}

// Sums the first `count` rows of lane `lane`, which all continue the run
// of `state`, into it in row order, and records the run's first
// value and mean at the last of them only: no row above it is the last of
// its run, and the walk back up reads first and mean at a run's last row
// alone. One division for the stretch instead of one per row, so the sums
// go at the pace of their additions. Returns whether that mean came out NaN.
template <int L>
inline bool sumContinuingRows(RunState& state, Block& block, const BlockPlace& place, int32_t lane, int32_t count) {
    const double* v = place.v + place.start + lane * place.laneLength;
    const double* w = place.w + place.start + lane * place.laneLength;
    double weight = state.weight, weighted = state.weighted;
    for (int32_t step = 0; step < count; ++step) addRow(weight, weighted, w[step], v[step]);
    state.weight = weight;
    state.weighted = weighted;
    const int32_t slot = (count - 1) * L + lane;
    block.first[slot] = state.first;
    block.mean[slot] = weighted / weight;
    return block.mean[slot] != block.mean[slot];
}

// Rows 0 ... L*n - 1 of a block whose lanes hold n = laneLength rows each,
// lane k walking rows k*n ... k*n + n - 1.
// `above` is the value of the row above the block as the pass began, and
// `carry` the state of its run; lanes 1 ... L-1 begin with no run. Returns
// whether any row's mean came out NaN. With `noteWeights`, the rows'
// weights are compared with `weightBits.common` too.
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
    Masks nanMeans = {}, differ = {}, common;
    Lanes<L>::set(common, [&](int32_t) { return static_cast<int64_t>(weightBits.common); });
    auto sumStep = [&](int32_t t, const Values& value, const Values& rowWeight) LAMBDA_ALWAYS_INLINED {
        Masks continues;
        markContinues(continues, previous, value);
        // A row that does not continue the run above begins its totals at +0.
        weight = (Values)((Masks)weight & continues);
        weighted = (Values)((Masks)weighted & continues);
        addRow(weight, weighted, rowWeight, value);
        first = (Values)(((Masks)first & continues) | ((Masks)value & ~continues));
        const Values mean = weighted / weight;
        nanMeans |= mean != mean;
        std::memcpy(block.first + t * L, &first, sizeof first);
        std::memcpy(block.mean + t * L, &mean, sizeof mean);
        std::memcpy(block.continues + t * L, &continues, sizeof continues);
        if constexpr (noteWeights) noteWeightBits(differ, common, rowWeight);
        previous = value;
    };
    // In four lanes, four rows of every lane at a time: each lane's rows
    // loaded whole, then turned into one vector per row; the rows left over,
    // and every row in two lanes, one at a time.
    int32_t t = 0;
    if constexpr (kRowsInGroups<L>) {
        for (; t + L <= laneLength; t += L) {
            Values values[L], weights[L];
            unrolled<L>([&](auto k) {
                std::memcpy(&values[k], v + k * laneLength + t, sizeof values[k]);
                std::memcpy(&weights[k], w + k * laneLength + t, sizeof weights[k]);
            });
            transposeLanes(values);
            transposeLanes(weights);
            unrolled<L>([&](auto j) LAMBDA_ALWAYS_INLINED { sumStep(t + j, values[j], weights[j]); });
        }
    }
    for (; t < laneLength; ++t) {
        Values value, rowWeight;
        Lanes<L>::set(value, [&](int32_t k) { return v[k * laneLength + t]; });
        Lanes<L>::set(rowWeight, [&](int32_t k) { return w[k * laneLength + t]; });
        sumStep(t, value, rowWeight);
    }
    Lanes<L>::each(weight, [&](int32_t k, double x) { block.laneEnd[k].weight = x; });
    Lanes<L>::each(weighted, [&](int32_t k, double x) { block.laneEnd[k].weighted = x; });
    Lanes<L>::each(first, [&](int32_t k, double x) { block.laneEnd[k].first = x; });
    if constexpr (noteWeights)
        Lanes<L>::each(differ, [&](int32_t, int64_t x) { weightBits.differ |= static_cast<uint64_t>(x); });
    bool anyNaN = false;
    Lanes<L>::each(nanMeans, [&](int32_t, int64_t x) { anyNaN = anyNaN || x != 0; });
    return anyNaN;
}

// The mean of the run that ends at row `row` of the block and came out NaN,
// summed again as the plain sums hold a NaN. The run's rows still hold the
// values the pass began with.
template <int L>
NOT_INLINED double meanHoldingNaN(const Block& block, const BlockPlace& place, int32_t row) {
    int32_t first = row;
    while (first > 0 && block.continues[place.slotOf<L>(first)] != 0) --first;
    const int32_t start = block.continues[place.slotOf<L>(first)] != 0 ? place.openRunStart : place.start + first;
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
        if (block.continues[row] == 0) return row;
    for (int lane = L - 1; lane >= 0; --lane)
        for (int32_t t = place.laneLength - 1; t >= 0; --t)
            if (block.continues[t * L + lane] == 0) return lane * place.laneLength + t;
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
        const bool replace = block.continues[slot] != 0 && block.first[slot] != value;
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
// the result of the run going on below the lanes; the others begin as if
// their last row's run were left alone (set right by the caller). Returns
// how many runs it replaced. Only where `nanMeans` says that a mean came out
// NaN are the means of runs looked at one by one.
template <int L, bool nanMeans>
ALWAYS_INLINED int64_t walkLanesUp(Block& block, const BlockPlace& place, const RunResult& bottom,
                                   bool bottomContinues) {
    using Values = typename Lanes<L>::Values;
    using Masks = typename Lanes<L>::Masks;
    double* v = place.v + place.start;
    const int32_t laneLength = place.laneLength;
    Values mean;
    Masks replaced, below, runs = {};
    Lanes<L>::set(mean, [&](int32_t k) { return k == L - 1 ? bottom.mean : 0.0; });
    Lanes<L>::set(replaced, [&](int32_t k) { return k == L - 1 ? static_cast<int64_t>(bottom.replaced) : 0; });
    Lanes<L>::set(below, [&](int32_t k) {
        return k == L - 1 ? (bottomContinues ? int64_t{-1} : 0) : static_cast<int64_t>(block.continues[k + 1]);
    });
    // The row of step t of every lane, given `value`, the values it held as
    // the pass began, and handing back what it takes.
    auto walkStep = [&](int32_t t, const Values& value, Values& result) LAMBDA_ALWAYS_INLINED {
        Values first, rowMean;
        Masks continues;
        std::memcpy(&first, block.first + t * L, sizeof first);
        std::memcpy(&rowMean, block.mean + t * L, sizeof rowMean);
        std::memcpy(&continues, block.continues + t * L, sizeof continues);
        const Masks last = ~below;
        const Masks replace = continues & (first != value) & last;
        if (nanMeans) {
            const Masks nanMean = replace & (rowMean != rowMean);
            int64_t anyNaN = 0;
            Lanes<L>::each(nanMean, [&](int32_t, int64_t x) { anyNaN |= x; });
            if (anyNaN != 0)
                Lanes<L>::each(nanMean, [&](int32_t k, int64_t x) {
                    if (x != 0) rowMean[k] = meanHoldingNaN<L>(block, place, k * laneLength + t);
                });
        }
        mean = (Values)(((Masks)rowMean & last) | ((Masks)mean & below));
        replaced = replace | (replaced & below);
        runs -= replace;
        if (kCountsSummedRows) Lanes<L>::each(replaced, [&](int32_t, int64_t x) { countSummedRows(x & 1); });
        result = (Values)(((Masks)mean & replaced) | ((Masks)value & ~replaced));
        below = continues;
    };
    // In four lanes, the rows below the last whole group of four one at a
    // time, then four rows of every lane at a time, as the sums loaded them
    // (in two lanes, every row one at a time). A run that a NaN
    // mean sums again (meanHoldingNaN) still holds its values: the rows of a
    // group are written after all of them are walked, and the rows written
    // before are no run's that has not ended.
    int32_t t = laneLength - 1;
    for (; t >= 0 && (!kRowsInGroups<L> || (t + 1) % L != 0); --t) {
        Values value, result;
        Lanes<L>::set(value, [&](int32_t k) { return v[k * laneLength + t]; });
        walkStep(t, value, result);
        Lanes<L>::each(result, [&](int32_t k, double x) { v[k * laneLength + t] = x; });
    }
    if constexpr (kRowsInGroups<L>) {
        for (; t >= 0; t -= L) {
            const int32_t top = t + 1 - L;
            Values values[L], results[L];
            unrolled<L>([&](auto k) { std::memcpy(&values[k], v + k * laneLength + top, sizeof values[k]); });
            transposeLanes(values);
            unrolled<L>([&](auto j) LAMBDA_ALWAYS_INLINED {
                walkStep(t - j.value, values[L - 1 - j.value], results[L - 1 - j.value]);
            });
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
    bool nanMeans = laneLength > 0 && sumLanes<L, noteWeights>(place, above_, carry_, block, weightBits_);

    // Lanes 1 ... L-1 began with no run: their first rows that continue
    // the run above are summed again, in order, from the state the lane
    // above ended with.
    for (int lane = 1; lane < L && laneLength > 0; ++lane) {
        RunState state = block.laneEnd[lane - 1];
        int32_t step = 0;
        while (step < laneLength && block.continues[step * L + lane] != 0) ++step;
        if (step > 0) nanMeans |= sumContinuingRows<L>(state, block, place, lane, step);
        if (step == laneLength) block.laneEnd[lane] = state;
    }
    RunState state = laneLength > 0 ? block.laneEnd[L - 1] : carry_;
    for (int32_t row = laneRows; row < rows; ++row) {
        nanMeans |=
            sumRow(state, block, place, row, row, continuesRun(row == 0 ? above_ : vBlock[row - 1], vBlock[row]));
        if constexpr (noteWeights) noteWeightBits(weightBits_.differ, weightBits_.common, w_[start + row]);
    }

    // Back up the block: each row takes the result of its run, carried
    // from the run's last row, where the next row does not continue it.
    const double lastValue = vBlock[rows - 1];
    const bool openBelow = start + rows < m && continuesRun(lastValue, vBlock[rows]);
    RunResult result;  // the run going on below is left alone in this block
    bool below = openBelow;
    for (int32_t row = rows - 1; row >= laneRows; --row) {
        replacedRuns_ += walkRow<L>(result, below, block, place, row, row);
        below = block.continues[row] != 0;
    }
    if (laneLength > 0) {
        replacedRuns_ += nanMeans ? walkLanesUp<L, true>(block, place, result, below)
                                  : walkLanesUp<L, false>(block, place, result, below);
        // A lane's last rows that its run leaves for the lane below take
        // what the lane below gives its first row: the run's first row in
        // the lane is found, then its rows are filled in one sweep.
        for (int lane = L - 2; lane >= 0; --lane) {
            if (block.continues[lane + 1] == 0) continue;
            const RunResult fromBelow = block.laneTop[lane + 1];
            int32_t runFirst = laneLength - 1;
            while (runFirst > 0 && block.continues[runFirst * L + lane] != 0) --runFirst;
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
    if (block.continues[0] != 0 && result.replaced != 0) {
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
