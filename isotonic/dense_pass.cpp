// The dense passes in two and four vector lanes, and when they run; decides bits.
#include "../common/exact_arithmetic.h"

#include "dense_pass.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "../common/each_lane.h"
#include "counted_rows.h"
#include "run_totals.h"

// The pass carries, row by row, the state of the run that holds the row:
// whether the row continues the run above it (v[i-1] >= v[i], false for a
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

#if FIT_PATHS_DENSE_PASS

namespace {

// The state of a run through one row: its totals so far and its first value.
struct RunState {
    double weight = 0.0;
    double weighted = 0.0;
    double first = 0.0;
};

// What the walk back up the rows carries from a run's last row: its mean and
// whether it is replaced (all ones) or left alone (0).
struct RunResult {
    double mean = 0.0;
    uint64_t replaced = 0;
};

constexpr int kMaxLanes = 4;
// A lane of a full block holds kDensePassBlockRows / L rows: with none, a
// pass would never move down the column.
static_assert(kDensePassBlockRows >= kMaxLanes, "every lane of a full block holds a row");

// The working arrays of one block. Row k*q + t of a block whose L lanes hold
// q rows each is at slot t*L + k (the rows left over after the lanes, fewer
// than L, at slots equal to their rows).
struct Block {
    double first[kDensePassBlockRows];        // the first value of the row's run
    double mean[kDensePassBlockRows];         // the run's totals through the row, divided
    uint64_t continues[kDensePassBlockRows];  // all ones where the row continues the run above
    RunState laneEnd[kMaxLanes];              // the state at each lane's last row
    RunResult laneTop[kMaxLanes];             // what each lane's first row receives
};

template <int L>
struct Lanes {
    static_assert(L >= 1 && L <= kMaxLanes, "a block keeps the ends of kMaxLanes lanes at most");
    typedef double Values __attribute__((vector_size(8 * L)));
    typedef int64_t Masks __attribute__((vector_size(8 * L)));
    // Sets x to the vector whose lane k is lane(k), and calls each(k, x[k])
    // for every lane, lane by lane written out. A loop over the lanes is
    // left a loop by GCC and clang at -O2: the vector is then put together
    // in memory, 8 bytes at a time, and loaded whole, a load the processor
    // cannot forward from those stores; written out, it is put together in
    // registers at every optimisation level.
    template <typename Vector, typename Lane, size_t... k>
    __attribute__((always_inline)) static void set(Vector& x, Lane lane, std::index_sequence<k...>) {
        x = Vector{lane(static_cast<int32_t>(k))...};
    }
    template <typename Vector, typename Lane>
    __attribute__((always_inline)) static void set(Vector& x, Lane lane) {
        set(x, lane, std::make_index_sequence<L>());
    }
    template <typename Vector, typename Each>
    __attribute__((always_inline)) static void each(const Vector& x, Each each) {
        eachLane<L>([&](auto k) { each(k.value, x[k.value]); });
    }
};

// Where a block lies: the column, its first row, the first row of the run
// that came down into it, and its lanes' extent.
struct BlockPlace {
    double* v;
    const double* w;
    int32_t b;
    int32_t open;
    int32_t q;
    int32_t laneRows;
    template <int L>
    int32_t slotOf(int32_t row) const {
        return row < laneRows ? (row % q) * L + row / q : row;
    }
};

// Sums the row at `slot` into `state`, as continuing its run or beginning
// one, and records it. Returns whether its mean came out NaN.
inline bool sumRow(RunState& state, Block& block, const BlockPlace& place, int32_t row, int32_t slot, bool continues) {
    const double value = place.v[place.b + row], weight = place.w[place.b + row];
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
    const double* v = place.v + place.b + lane * place.q;
    const double* w = place.w + place.b + lane * place.q;
    double weight = state.weight, weighted = state.weighted;
    for (int32_t step = 0; step < count; ++step) addRow(weight, weighted, w[step], v[step]);
    state.weight = weight;
    state.weighted = weighted;
    const int32_t slot = (count - 1) * L + lane;
    block.first[slot] = state.first;
    block.mean[slot] = weighted / weight;
    return block.mean[slot] != block.mean[slot];
}

// Rows 0 ... L*q - 1 of a block, lane k walking rows k*q ... k*q + q - 1.
// `above` is the value of the row above the block as the pass began, and
// `carry` the state of its run; lanes 1 ... L-1 begin with no run. Returns
// whether any row's mean came out NaN.
template <int L>
__attribute__((always_inline)) inline bool sumLanes(const BlockPlace& place, double above, const RunState& carry,
                                                    Block& block) {
    using Values = typename Lanes<L>::Values;
    using Masks = typename Lanes<L>::Masks;
    const double* v = place.v + place.b;
    const double* w = place.w + place.b;
    const int32_t q = place.q;
    using Of = Lanes<L>;
    Values previous, weight, weighted, first;
    Of::set(previous, [&](int32_t k) { return k == 0 ? above : v[k * q - 1]; });
    Of::set(weight, [&](int32_t k) { return k == 0 ? carry.weight : 0.0; });
    Of::set(weighted, [&](int32_t k) { return k == 0 ? carry.weighted : 0.0; });
    Of::set(first, [&](int32_t k) { return k == 0 ? carry.first : 0.0; });
    Masks nanMeans = {};
    for (int32_t t = 0; t < q; ++t) {
        Values value, rowWeight;
        Of::set(value, [&](int32_t k) { return v[k * q + t]; });
        Of::set(rowWeight, [&](int32_t k) { return w[k * q + t]; });
        const Masks continues = previous >= value;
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
        previous = value;
    }
    Of::each(weight, [&](int32_t k, double x) { block.laneEnd[k].weight = x; });
    Of::each(weighted, [&](int32_t k, double x) { block.laneEnd[k].weighted = x; });
    Of::each(first, [&](int32_t k, double x) { block.laneEnd[k].first = x; });
    bool anyNaN = false;
    Of::each(nanMeans, [&](int32_t, int64_t x) { anyNaN = anyNaN || x != 0; });
    return anyNaN;
}

// The mean of the run that ends at row `row` of the block and came out NaN,
// summed again as the plain sums hold a NaN. The run's rows still hold the
// values the pass began with.
template <int L>
__attribute__((noinline)) double meanHoldingNaN(const Block& block, const BlockPlace& place, int32_t row) {
    int32_t first = row;
    while (first > 0 && block.continues[place.slotOf<L>(first)] != 0) --first;
    const int32_t start = block.continues[place.slotOf<L>(first)] != 0 ? place.open : place.b + first;
    const RunTotals plain = plainTotalsHoldingNaN(place.v, place.w, start, place.b + row);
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
        for (int32_t t = place.q - 1; t >= 0; --t)
            if (block.continues[t * L + lane] == 0) return lane * place.q + t;
    return -1;
}

// One row of the walk back up: `below` says whether the next row continues
// this row's run; a row whose run ends here takes its run's result. Returns
// how many runs end here replaced (0 or 1).
template <int L>
inline int64_t walkRow(RunResult& result, bool below, const Block& block, const BlockPlace& place, int32_t row,
                       int32_t slot) {
    double& value = place.v[place.b + row];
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
__attribute__((always_inline)) inline int64_t walkLanesUp(Block& block, const BlockPlace& place,
                                                          const RunResult& bottom, bool bottomContinues) {
    using Values = typename Lanes<L>::Values;
    using Masks = typename Lanes<L>::Masks;
    double* v = place.v + place.b;
    const int32_t q = place.q;
    using Of = Lanes<L>;
    Values mean;
    Masks replaced, below, runs = {};
    Of::set(mean, [&](int32_t k) { return k == L - 1 ? bottom.mean : 0.0; });
    Of::set(replaced, [&](int32_t k) { return k == L - 1 ? static_cast<int64_t>(bottom.replaced) : 0; });
    Of::set(below, [&](int32_t k) {
        return k == L - 1 ? (bottomContinues ? int64_t{-1} : 0) : static_cast<int64_t>(block.continues[k + 1]);
    });
    for (int32_t t = q - 1; t >= 0; --t) {
        Values value, first, rowMean;
        Of::set(value, [&](int32_t k) { return v[k * q + t]; });
        Masks continues;
        std::memcpy(&first, block.first + t * L, sizeof first);
        std::memcpy(&rowMean, block.mean + t * L, sizeof rowMean);
        std::memcpy(&continues, block.continues + t * L, sizeof continues);
        const Masks last = ~below;
        const Masks replace = continues & (first != value) & last;
        if (nanMeans) {
            const Masks nanMean = replace & (rowMean != rowMean);
            int64_t anyNaN = 0;
            Of::each(nanMean, [&](int32_t, int64_t x) { anyNaN |= x; });
            if (anyNaN != 0)
                Of::each(nanMean, [&](int32_t k, int64_t x) {
                    if (x != 0) rowMean[k] = meanHoldingNaN<L>(block, place, k * q + t);
                });
        }
        mean = (Values)(((Masks)rowMean & last) | ((Masks)mean & below));
        replaced = replace | (replaced & below);
        runs -= replace;
        if (kCountsSummedRows) Of::each(replaced, [&](int32_t, int64_t x) { countSummedRows(x & 1); });
        const Values result = (Values)(((Masks)mean & replaced) | ((Masks)value & ~replaced));
        Of::each(result, [&](int32_t k, double x) { v[k * q + t] = x; });
        below = continues;
    }
    Of::each(mean, [&](int32_t k, double x) { block.laneTop[k].mean = x; });
    Of::each(replaced, [&](int32_t k, int64_t x) { block.laneTop[k].replaced = static_cast<uint64_t>(x); });
    int64_t count = 0;
    Of::each(runs, [&](int32_t, int64_t x) { count += x; });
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
    }
    bool done() const { return b_ == m_; }
    int64_t replacedRuns() const { return replacedRuns_; }
    // Rows above this one hold what this pass gives them; from it on, rows
    // may still change (the run open at the last block's end, and below).
    int32_t settled() const { return settled_; }
    // The end of the rows the next block reads: its own and the row below.
    int32_t nextBlockReadsUpTo() const { return std::min(b_ + blockRows(nextLaneRows()) + 1, m_); }
    __attribute__((always_inline)) inline void nextBlock();

private:
    int32_t nextLaneRows() const { return std::min(rowsPerLane_, (m_ - b_) / L); }
    // The last block also takes the rows left over after its lanes.
    int32_t blockRows(int32_t q) const { return q < rowsPerLane_ ? m_ - b_ : L * q; }

    double* v_ = nullptr;
    const double* w_ = nullptr;
    int32_t m_ = 0;
    int32_t rowsPerLane_ = 0;
    Block block_;
    int64_t replacedRuns_ = 0;
    RunState carry_;  // the state of the run through the row above the block
    // The value of the row above the block as the pass began (a NaN above
    // row 0, which no row continues), and the first row of its run, whose
    // rows from there on are not yet written.
    double above_ = std::numeric_limits<double>::quiet_NaN();
    int32_t open_ = 0;
    int32_t b_ = 0;        // the next block's first row
    int32_t settled_ = 0;  // see settled()
};

template <int L>
__attribute__((always_inline)) inline void BlockPass<L>::nextBlock() {
    Block& block = block_;
    double* v = v_;
    const int32_t b = b_, m = m_;
    const int32_t q = nextLaneRows();
    const int32_t laneRows = L * q;
    const int32_t rows = blockRows(q);
    const BlockPlace place{v, w_, b, open_, q, laneRows};
    double* vb = v + b;
    bool nanMeans = q > 0 && sumLanes<L>(place, above_, carry_, block);

    // Lanes 1 ... L-1 began with no run: their first rows that continue
    // the run above are summed again, in order, from the state the lane
    // above ended with.
    for (int lane = 1; lane < L && q > 0; ++lane) {
        RunState state = block.laneEnd[lane - 1];
        int32_t step = 0;
        while (step < q && block.continues[step * L + lane] != 0) ++step;
        if (step > 0) nanMeans |= sumContinuingRows<L>(state, block, place, lane, step);
        if (step == q) block.laneEnd[lane] = state;
    }
    RunState state = q > 0 ? block.laneEnd[L - 1] : carry_;
    for (int32_t row = laneRows; row < rows; ++row)
        nanMeans |= sumRow(state, block, place, row, row, (row == 0 ? above_ : vb[row - 1]) >= vb[row]);

    // Back up the block: each row takes the result of its run, carried
    // from the run's last row, where the next row does not continue it.
    const double lastValue = vb[rows - 1];
    const bool openBelow = b + rows < m && lastValue >= vb[rows];
    RunResult result;  // the run going on below is left alone in this block
    bool below = openBelow;
    for (int32_t row = rows - 1; row >= laneRows; --row) {
        replacedRuns_ += walkRow<L>(result, below, block, place, row, row);
        below = block.continues[row] != 0;
    }
    if (q > 0) {
        replacedRuns_ += nanMeans ? walkLanesUp<L, true>(block, place, result, below)
                                  : walkLanesUp<L, false>(block, place, result, below);
        // A lane's last rows that its run leaves for the lane below take
        // what the lane below gives its first row: the run's first row in
        // the lane is found, then its rows are filled in one sweep.
        for (int lane = L - 2; lane >= 0; --lane) {
            if (block.continues[lane + 1] == 0) continue;
            const RunResult fromBelow = block.laneTop[lane + 1];
            int32_t start = q - 1;
            while (start > 0 && block.continues[start * L + lane] != 0) --start;
            double* laneFirst = vb + lane * q;
            if (fromBelow.replaced != 0) {
                std::fill(laneFirst + start, laneFirst + q, fromBelow.mean);
                countSummedRows(q - start);
            }
            if (start == 0) block.laneTop[lane] = fromBelow;
        }
        result = block.laneTop[0];
    }

    // The run that came down into the block, if it ended in it.
    if (block.continues[0] != 0 && result.replaced != 0) {
        std::fill(v + open_, vb, result.mean);
        countSummedRows(b - open_);
    }
    if (openBelow) {
        // The run going on below begins at the block's last run start, if
        // it has one.
        const int32_t first = lastRunStart<L>(block, place, rows);
        if (first >= 0) open_ = b + first;
    }
    carry_ = state;
    above_ = lastValue;
    b_ = b + rows;
    settled_ = openBelow ? open_ : b_;
}

// Passes that one sweep down the column makes, at most this many. Each
// pass's blocks sit on the stack.
constexpr int kMaxPassesPerSweep = 2;

// `passes` passes in one sweep, each following the one before it over the
// rows that one has settled: a row is settled once the run holding it has
// ended, so the later pass reads the values the earlier one gives them, as
// if it came after it. The later pass reads its rows while the earlier one
// has just left them in the cache, so the column comes from memory once for
// all of them. Returns how many runs the last pass replaced.
template <int L>
__attribute__((always_inline)) inline int64_t passesInOneSweep(double* v, const double* w, int32_t m,
                                                               int32_t rowsPerLane, int passes) {
    BlockPass<L> pass[kMaxPassesPerSweep];
    for (int k = 0; k < passes; ++k) pass[k].begin(v, w, m, rowsPerLane);
    while (!pass[passes - 1].done()) {
        if (!pass[0].done()) pass[0].nextBlock();
        for (int k = 1; k < passes; ++k)
            while (!pass[k].done() && pass[k].nextBlockReadsUpTo() <= pass[k - 1].settled()) pass[k].nextBlock();
    }
    for (int k = 0; k < passes; ++k) countPass(CountedPass::dense, pass[k].replacedRuns() > 0);
    return pass[passes - 1].replacedRuns();
}

#if FIT_PATHS_FOUR_LANES
__attribute__((target("avx2"))) int64_t passesInFourLanes(double* v, const double* w, int32_t m, int32_t rowsPerLane,
                                                          int passes) {
    return passesInOneSweep<4>(v, w, m, rowsPerLane, passes);
}
#endif

// Not inlined into its caller, whose frame would then hold its blocks
// beside the four-lane pass's.
__attribute__((noinline)) int64_t passesInTwoLanes(double* v, const double* w, int32_t m, int32_t rowsPerLane,
                                                   int passes) {
    return passesInOneSweep<2>(v, w, m, rowsPerLane, passes);
}

// How many runs of two rows or more v[0 ... m-1] holds: no pass replaces more.
int64_t runsOfTwoRowsOrMore(const double* v, int32_t m) {
    // A run of two rows or more begins where a row continues the run above
    // it and the row above does not. Each row is tested on its own, two rows
    // to a vector.
    using Values = Lanes<2>::Values;
    using Masks = Lanes<2>::Masks;
    int64_t count = m >= 2 && v[0] >= v[1] ? 1 : 0;
    Masks counts = {};
    int32_t i = 2;
    for (; i + 1 < m; i += 2) {
        Values twoAbove, above, rows;
        std::memcpy(&twoAbove, v + i - 2, sizeof twoAbove);
        std::memcpy(&above, v + i - 1, sizeof above);
        std::memcpy(&rows, v + i, sizeof rows);
        counts -= (above >= rows) & ~(twoAbove >= above);
    }
    for (; i < m; ++i) count += (v[i - 1] >= v[i]) & !(v[i - 2] >= v[i - 1]);
    return count + counts[0] + counts[1];
}

// How many runs of two rows or more begin in `probedRows` rows of
// v[0 ... m-1], taken as eight stretches spread evenly from the first rows
// to the last. Where runs are sparse at the top and dense further down
// (labels whose chance of a 1 grows along the column), the first rows alone
// would say that no dense pass pays. A stretch that begins inside a run does
// not count that run: in a column that is one long run, every stretch would.
int64_t runsInProbes(const double* v, int32_t m, int32_t probedRows) {
    constexpr int32_t kStretches = 8;
    const int32_t length = probedRows / kStretches;
    int64_t runs = runsOfTwoRowsOrMore(v, length);
    for (int32_t k = 1; k < kStretches; ++k) {
        // From two rows above the stretch, less a run that begins there.
        const double* above = v + int64_t{m - length} * k / (kStretches - 1) - 2;
        runs += runsOfTwoRowsOrMore(above, length + 2) - (above[0] >= above[1] ? 1 : 0);
    }
    return runs;
}

}  // namespace

int64_t replaceRunsDensely(double* v, const double* w, int32_t m, DensePassPath path, int32_t rowsPerLane, int passes) {
    if (!runsHere({path, RevisitSums::chosen, LastRunSums::rowByRow})) return -1;
    const int lanes = path == DensePassPath::fourLanes ? 4 : 2;
    if (rowsPerLane <= 0 || rowsPerLane > kDensePassBlockRows / lanes) rowsPerLane = kDensePassBlockRows / lanes;
    passes = std::clamp(passes, 1, kMaxPassesPerSweep);
#if FIT_PATHS_FOUR_LANES
    if (path == DensePassPath::fourLanes) return passesInFourLanes(v, w, m, rowsPerLane, passes);
#endif
    return passesInTwoLanes(v, w, m, rowsPerLane, passes);
}

bool replaceRunsWhileDense(double* v, const double* w, int32_t m, DensePassPath path, int64_t forcedRowsPerRun,
                           int passesPerSweep) {
    // Below about half a million rows the column and its weights stay in
    // the cache, and the revisit passes take over sooner: measured on
    // calibration labels, trend plus noise and noise of 10^3 ... 10^5 rows,
    // leaving at one run for every 32 rows takes about 0.9 of the time of
    // one for every 64. At 10^6 rows, where two dense passes share one
    // stream of the column from memory, one for every 64 rows is the faster
    // (leaving at 32 takes up to 1.2 times as long, at 128 or 256 no less).
    const int64_t kRowsPerDenseRun = forcedRowsPerRun > 0 ? forcedRowsPerRun : rowsPerDenseRun(m);
    // Shorter columns keep to the plain passes. Counting the runs of the
    // whole column would cost nearly as much as a pass: a few stretches of
    // rows spread over it tell.
    constexpr int32_t kProbedRows = 256;
    if (m < kProbedRows) return true;
    // Runs of the first pass, as the probes suggest.
    int64_t runs = runsInProbes(v, m, kProbedRows) * m / kProbedRows;
    if (runs * kRowsPerDenseRun < m) return true;
    for (;;) {
        // A pass replaces about half as many runs as the one before it or
        // fewer; while the pass after next still looks dense, two passes
        // share a sweep. The second pass may turn out sparse: it is an exact
        // pass all the same, only dearer than a revisiting one.
        const int passes = runs * kRowsPerDenseRun >= 2 * int64_t{m} && passesPerSweep != 1 ? 2 : 1;
        runs = replaceRunsDensely(v, w, m, path, 0, passes);
        if (runs == 0) return false;
        if (runs * kRowsPerDenseRun < m) return true;
    }
}

#else  // no vector extensions: the fit keeps to the plain pass

bool replaceRunsWhileDense(double*, const double*, int32_t, DensePassPath, int64_t, int) { return true; }
int64_t replaceRunsDensely(double*, const double*, int32_t, DensePassPath, int32_t, int) { return -1; }

#endif
