// Every choice the fit makes between paths for speed, both sides timed on
// the same column in one run, in each build.
#include <set>
#include <string>
#include <vector>

#include "fit_paths.h"
#include "inputs.h"
#include "interleaved_sums.h"
#include "listed_runs.h"
#include "timed_work.h"

namespace {

// Every choice the fit makes between paths for speed, both sides timed on
// the same column in one run, in each build: the side the code takes over
// the other, with a goal of at most 1, so that a machine or a build on which
// the choice is wrong shows it missed. Both sides must give the same bits.

// One side of a choice: what it runs on a column of `rows` rows of the
// arrays (y and w read, x written), and which doubles hold its result. A
// side that several choices share (the fit as it chooses) is timed once.
struct ChoiceSide {
    std::string work;   // what both sides of the choice do, e.g. "fit"
    std::string key;    // in benchmark names: "<work>-<side>"
    std::string label;  // in the table
    std::function<void(const BuildCores&, FitArrays&, int32_t rows)> run;
    std::function<std::vector<double>(const FitArrays&, int32_t rows)> result;
};

std::vector<double> columnResult(const FitArrays& a, int32_t rows) { return {a.x.begin(), a.x.begin() + rows}; }

// One dense pass on a fresh copy of the column (the copy is timed on both sides).
ChoiceSide densePass(const std::string& key, const std::string& label, const FitPolicy& policy) {
    return {"dense-pass", "dense-pass-" + key, label,
            [=](const BuildCores& cores, FitArrays& a, int32_t rows) {
                std::copy(a.y.begin(), a.y.begin() + rows, a.x.begin());
                cores.replaceRunsDensely(a.x.data(), a.w.data(), rows, policy, 1, nullptr);
            },
            columnResult};
}

// The whole fit of the column under `policy`.
ChoiceSide wholeFit(const std::string& key, const std::string& label, const FitPolicy& policy) {
    return {"fit", "fit-" + key, label,
            [=](const BuildCores& cores, FitArrays& a, int32_t rows) {
                std::copy(a.y.begin(), a.y.begin() + rows, a.x.begin());
                cores.fitColumn(a.x.data(), a.w.data(), rows, policy);
            },
            columnResult};
}

// The totals of one run of the column's first `rows` rows, summed alone.
ChoiceSide runTotals(const std::string& key, const std::string& label, const FitPolicy& policy) {
    auto run = [](int32_t rows) { return RunToSum{0, rows - 1, 0.0, 0.0, false, {0, ListedRuns::kNoRow}, 0, false}; };
    return {"run-sums", "run-sums-" + key, label,
            [=](const BuildCores& cores, FitArrays& a, int32_t rows) {
                RunToSum one = run(rows);
                cores.sumRunsInterleaved(a.y.data(), a.w.data(), &one, 1, policy, nullptr, false);
                a.x[0] = one.weight;
                a.x[1] = one.weighted;
            },
            [](const FitArrays& a, int32_t) {
                return std::vector<double>{a.x[0], a.x[1]};
            }};
}

void registerChoice(const std::string& inputKey, int32_t rows, const ChoiceSide& taken, const ChoiceSide& other) {
    static std::set<std::string> registered;
    const FitInput* in = &fitInput(inputKey);
    const std::string shape = sizeName(static_cast<size_t>(rows));
    const std::string work = "choice/" + taken.work + "/" + inputKey + "/" + shape;
    for (const Build* build : builds) {
        std::string names[2];
        int k = 0;
        for (const ChoiceSide* side : {&taken, &other}) {
            const ChoiceSide run = *side;
            names[k] = "choice/" + std::string(build->key) + "/" + side->key + "/" + inputKey + "/" + shape;
            const std::string name = names[k++];
            if (!registered.insert(name).second) continue;
            registerTimed(name, [=](benchmark::State& state) {
                FitArrays& a = fitData(*in, rows, 1);
                const BuildCores& cores = build->cores();
                for (auto _ : state) {
                    run.run(cores, a, rows);
                    benchmark::ClobberMemory();
                }
                const std::vector<double> result = run.result(a, rows);
                checkBits(state, name, work, result.data(), result.size());
            });
        }
        RatioRow row{std::string(in->label) + ", m = " + shape + ", " + build->label, names[0], names[1],
                     taken.label + " (taken) / " + other.label, 1.0};
        row.tiesWithinSpread = true;
        tableRows().push_back(row);
    }
}

}  // namespace

void registerChoices() {
    // Each side of a choice is the fit's own policy with one field changed.
    const FitPolicy detected = detectedPolicy();
    auto with = [&](auto change) {
        FitPolicy policy = detected;
        change(policy);
        return policy;
    };
    // Four lanes wherever they run, else two: nothing to choose without them.
    if (detected.paths.denseLanes == 4) {
        const ChoiceSide four = densePass("chosen", "dense pass: 4 lanes", detected);
        const ChoiceSide two = densePass("two-lanes", "2 lanes", with([](FitPolicy& p) { p.paths.denseLanes = 2; }));
        for (const char* input : {"trend", "calibration"})
            for (int32_t rows : {100000, 1000000}) registerChoice(input, rows, four, two);
    }
    // Blocks of kDensePassBlockRows rows, against half as many.
    constexpr int32_t kBlockRows = FitPolicy::kDensePassBlockRows;
    const ChoiceSide longBlocks =
        densePass("chosen", "dense pass: blocks of " + std::to_string(kBlockRows) + " rows", detected);
    const ChoiceSide shortBlocks =
        densePass("block-" + std::to_string(kBlockRows / 2), std::to_string(kBlockRows / 2),
                  with([](FitPolicy& p) { p.rowsPerLane = kBlockRows / 2 / p.paths.denseLanes; }));
    registerChoice("calibration", 1000000, longBlocks, shortBlocks);
    registerChoice("trend", 100000, longBlocks, shortBlocks);

    // The dense passes stop below one replaced run for rowsPerDenseRunInCache
    // rows in columns below fromMemoryRows, for rowsPerDenseRunFromMemory
    // from there on; each against the other.
    const ChoiceSide fit = wholeFit("chosen", "fit as it chooses", detected);
    auto stopAt = [&](int64_t rows) {
        return wholeFit("stop-" + std::to_string(rows), std::to_string(rows), with([=](FitPolicy& p) {
                            p.rowsPerDenseRunInCache = rows;
                            p.rowsPerDenseRunFromMemory = rows;
                        }));
    };
    auto stopsAt = [](int64_t rows) {
        return "fit: dense passes end below 1 run per " + std::to_string(rows) + " rows";
    };
    const int64_t inCache = detected.rowsPerDenseRunInCache, fromMemory = detected.rowsPerDenseRunFromMemory;
    static_assert(100000 < FitPolicy{}.fromMemoryRows && 1000000 >= FitPolicy{}.fromMemoryRows,
                  "one column in the cache, one from memory");
    for (const char* input : {"trend", "calibration", "noise"}) {
        ChoiceSide taken = fit;
        taken.label = stopsAt(inCache);
        registerChoice(input, 100000, taken, stopAt(fromMemory));
        taken.label = stopsAt(fromMemory);
        registerChoice(input, 1000000, taken, stopAt(inCache));
    }
    // Two dense passes share a sweep while the pass after next looks dense.
    ChoiceSide sweeps = fit;
    sweeps.label = "fit: " + std::to_string(FitPolicy::kMaxPassesPerSweep) + " dense passes a sweep where dense";
    const ChoiceSide oneSweep = wholeFit("one-pass-a-sweep", "1", with([](FitPolicy& p) { p.passesPerSweep = 1; }));
    for (const char* input : {"trend", "calibration"})
        for (int32_t rows : {100000, 1000000}) registerChoice(input, rows, sweeps, oneSweep);
    // The interleaved sums' chains two to a 256-bit vector wherever they
    // run, else each in a 128-bit one.
    if (detected.paths.chainLanes == 4) {
        ChoiceSide four = fit;
        four.label = "fit: interleaved chains in 4 lanes";
        const ChoiceSide two =
            wholeFit("two-lane-chains", "2 lanes", with([](FitPolicy& p) { p.paths.chainLanes = 2; }));
        for (int32_t rows : {100000, 1000000}) registerChoice("walk-rand", rows, four, two);
    }
    // Revisited runs summed stretch by stretch where their weights are known
    // equal (unit weights), else row by row, several runs at once.
    ChoiceSide stretches = fit;
    stretches.label = "fit: revisits summed by stretches";
    ChoiceSide byRows = fit;
    byRows.label = "fit: revisits summed by rows";
    const ChoiceSide forcedRows =
        wholeFit("by-rows", "by rows", with([](FitPolicy& p) { p.revisitSums = RunSums::byRows; }));
    const ChoiceSide forcedStretches =
        wholeFit("by-stretches", "by stretches", with([](FitPolicy& p) { p.revisitSums = RunSums::byStretches; }));
    registerChoice("walk", 100000, stretches, forcedRows);
    registerChoice("calibration", 1000000, stretches, forcedRows);
    registerChoice("walk-rand", 100000, byRows, forcedStretches);
    registerChoice("calibration-rand", 1000000, byRows, forcedStretches);
    // A whole-column pass sums its runs row by row, several at once: against
    // each run summed at once (stretches in closed form wherever found), and
    // on labels of unit weights, whose runs hold long stretches of zeros and
    // ones, too.
    ChoiceSide together = fit;
    together.label = "fit: whole-column runs summed together";
    const ChoiceSide eachAtOnce = wholeFit("whole-column-by-stretches", "each at once",
                                           with([](FitPolicy& p) { p.wholeColumnSums = RunSums::byStretches; }));
    for (const char* input : {"trend", "calibration-rand", "calibration"})
        for (int32_t rows : {10000, 1000000}) registerChoice(input, rows, together, eachAtOnce);
    // Passes revisit once they list one run for rowsPerListedRun rows or
    // more, against half and twice as many. Timed on columns short enough
    // that every side's threshold is reached before the list's capacity,
    // which otherwise decides alone (at 10^6 rows all three sides are the
    // same fit).
    ChoiceSide listed = fit;
    const int64_t perListed = detected.rowsPerListedRun;
    listed.label = "fit: revisits from 1 listed run per " + std::to_string(perListed) + " rows";
    constexpr int32_t kListedChoiceRows = 100000;
    static_assert(kListedChoiceRows / (FitPolicy{}.rowsPerListedRun / 2) < FitPolicy::kListedRunsCapacity,
                  "the list's capacity would decide alone");
    for (const char* input : {"walk", "calibration"}) {
        for (int64_t per : {perListed / 2, perListed * 2})
            registerChoice(input, kListedChoiceRows, listed,
                           wholeFit("listed-" + std::to_string(per), std::to_string(per),
                                    with([=](FitPolicy& p) { p.rowsPerListedRun = per; })));
    }
    // Revisit passes ask for the rows of the listed runs ahead of them from
    // listedRunsAheadFromRows rows on: below, against asking; above,
    // against not asking.
    static_assert(10000 < FitPolicy{}.listedRunsAheadFromRows && 1000000 >= FitPolicy{}.listedRunsAheadFromRows,
                  "one column in the cache, one from memory");
    ChoiceSide asks = fit, asksNot = fit;
    asks.label = "fit: revisits ask for the rows of listed runs ahead";
    asksNot.label = "fit: revisits ask for nothing ahead";
    const ChoiceSide alwaysAsks =
        wholeFit("ahead-always", "asking", with([](FitPolicy& p) { p.listedRunsAheadFromRows = 0; }));
    const ChoiceSide neverAsks =
        wholeFit("ahead-never", "not asking", with([](FitPolicy& p) { p.listedRunsAheadFromRows = INT32_MAX; }));
    for (const char* input : {"trend", "calibration"}) {
        registerChoice(input, 10000, asksNot, alwaysAsks);
        registerChoice(input, 1000000, asks, neverAsks);
    }
    // The last runs of a list are summed in binades from rowsWorthBinades
    // rows on, row by row below; only where the processor runs the binades.
    // Runs of half and twice that many rows bracket the threshold.
    if (detected.paths.binadeSums) {
        const ChoiceSide chosen = runTotals("chosen", "", detected);
        ChoiceSide inRows = chosen, inBinades = chosen;
        inRows.label = "one run summed row by row";
        inBinades.label = "one run summed in binades";
        const ChoiceSide allRows =
            runTotals("row-by-row", "row by row", with([](FitPolicy& p) { p.paths.binadeSums = false; }));
        const ChoiceSide allBinades =
            runTotals("in-binades", "in binades", with([](FitPolicy& p) { p.rowsWorthBinades = 0; }));
        const int32_t worth = detected.rowsWorthBinades;
        for (int32_t rows : {1000, worth / 2}) registerChoice("walk-rand", rows, inRows, allBinades);
        for (int32_t rows : {worth * 2, 1000000}) registerChoice("walk-rand", rows, inBinades, allRows);
    }
}
