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

std::vector<double> columnResult(const FitArrays& a, int32_t rows) {
    return {a.x.begin(), a.x.begin() + rows};
}

// The dense pass on a fresh copy of the column (the copy is timed on both sides).
ChoiceSide densePass(const std::string& key, const std::string& label, DensePassPath path,
                     int32_t rowsPerLane) {
    return {"dense-pass", "dense-pass-" + key, label,
            [=](const BuildCores& cores, FitArrays& a, int32_t rows) {
                std::copy(a.y.begin(), a.y.begin() + rows, a.x.begin());
                cores.replaceRunsDensely(a.x.data(), a.w.data(), rows, path, rowsPerLane, 1);
            },
            columnResult};
}

// The whole fit of the column, its thresholds and revisit sums as given.
ChoiceSide wholeFit(const std::string& key, const std::string& label, RevisitSums sums,
                    FitThresholds forced) {
    FitPaths paths = detectedPaths();
    paths.revisitSums = sums;
    return {"fit", "fit-" + key, label,
            [=](const BuildCores& cores, FitArrays& a, int32_t rows) {
                std::copy(a.y.begin(), a.y.begin() + rows, a.x.begin());
                cores.fitColumn(a.x.data(), a.w.data(), rows, paths, forced);
            },
            columnResult};
}

// The totals of one run of the column's first `rows` rows, summed alone.
ChoiceSide runTotals(const std::string& key, const std::string& label, LastRunSums sums) {
    auto run = [](int32_t rows) { return RunToSum{0, rows - 1, 0.0, 0.0, false, 0, 0, false}; };
    return {"run-sums", "run-sums-" + key, label,
            [=](const BuildCores& cores, FitArrays& a, int32_t rows) {
                RunToSum one = run(rows);
                cores.sumRunsInterleaved(a.y.data(), a.w.data(), &one, 1, sums, nullptr);
                a.x[0] = one.weight;
                a.x[1] = one.weighted;
            },
            [](const FitArrays& a, int32_t) { return std::vector<double>{a.x[0], a.x[1]}; }};
}

void registerChoice(const std::string& inputKey, int32_t rows, const ChoiceSide& taken,
                    const ChoiceSide& other) {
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
    // Four lanes wherever they run, else two: nothing to choose without them.
    const FitPaths detected = detectedPaths();
    if (detected.densePass == DensePassPath::fourLanes) {
        const ChoiceSide four = densePass("chosen", "dense pass: 4 lanes", detected.densePass, 0);
        const ChoiceSide two = densePass("two-lanes", "2 lanes", DensePassPath::twoLanes, 0);
        for (const char* input : {"trend", "calibration"})
            for (int32_t rows : {100000, 1000000}) registerChoice(input, rows, four, two);
    }
    // Blocks of kDensePassBlockRows rows, against half as many.
    const int lanes = detected.densePass == DensePassPath::fourLanes ? 4 : 2;
    const ChoiceSide longBlocks = densePass(
        "chosen",
        "dense pass: blocks of " + std::to_string(kDensePassBlockRows) + " rows", detected.densePass, 0);
    const ChoiceSide shortBlocks =
        densePass("block-" + std::to_string(kDensePassBlockRows / 2),
                  std::to_string(kDensePassBlockRows / 2), detected.densePass,
                  kDensePassBlockRows / 2 / lanes);
    registerChoice("calibration", 1000000, longBlocks, shortBlocks);
    registerChoice("trend", 100000, longBlocks, shortBlocks);

    // The dense passes stop below one replaced run for 32 rows in columns
    // below 2^19 rows, for 64 from there on.
    const ChoiceSide fit = wholeFit("chosen", "fit as it chooses", RevisitSums::chosen, {});
    auto stopAt = [](int64_t rows) {
        return wholeFit("stop-" + std::to_string(rows), std::to_string(rows), RevisitSums::chosen,
                        {rows, 0, 0});
    };
    auto stopsAt = [](int64_t rows) {
        return "fit: dense passes end below 1 run per " + std::to_string(rows) + " rows";
    };
    for (const char* input : {"trend", "calibration", "noise"}) {
        ChoiceSide taken = fit;
        taken.label = stopsAt(32);
        registerChoice(input, 100000, taken, stopAt(64));
        taken.label = stopsAt(64);
        registerChoice(input, 1000000, taken, stopAt(32));
    }
    // Two dense passes share a sweep while the pass after next looks dense.
    ChoiceSide sweeps = fit;
    sweeps.label = "fit: 2 dense passes a sweep where dense";
    const ChoiceSide oneSweep = wholeFit("one-pass-a-sweep", "1", RevisitSums::chosen, {0, 1, 0});
    for (const char* input : {"trend", "calibration"})
        for (int32_t rows : {100000, 1000000}) registerChoice(input, rows, sweeps, oneSweep);
    // Revisited runs summed stretch by stretch where their weights are known
    // equal (unit weights), else row by row, several runs at once.
    ChoiceSide stretches = fit;
    stretches.label = "fit: revisits summed by stretches";
    ChoiceSide byRows = fit;
    byRows.label = "fit: revisits summed by rows";
    registerChoice("walk", 100000, stretches,
                   wholeFit("by-rows", "by rows", RevisitSums::byRows, {}));
    registerChoice("calibration", 1000000, stretches,
                   wholeFit("by-rows", "by rows", RevisitSums::byRows, {}));
    registerChoice("walk-rand", 100000, byRows,
                   wholeFit("by-stretches", "by stretches", RevisitSums::byStretches, {}));
    registerChoice("calibration-rand", 1000000, byRows,
                   wholeFit("by-stretches", "by stretches", RevisitSums::byStretches, {}));
    // Passes revisit once they list one run for 64 rows or more. Timed on
    // columns short enough that every side's threshold is reached before
    // the list's capacity, which otherwise decides alone (at 10^6 rows all
    // three sides are the same fit).
    ChoiceSide listed = fit;
    listed.label = "fit: revisits from 1 listed run per 64 rows";
    constexpr int32_t kListedChoiceRows = 100000;
    static_assert(kListedChoiceRows / 32 < ListedRuns::kCapacity, "the list's capacity would decide alone");
    for (const char* input : {"walk", "calibration"}) {
        const int32_t rows = kListedChoiceRows;
        for (int64_t per : {32, 128})
            registerChoice(input, rows, listed,
                           wholeFit("listed-" + std::to_string(per), std::to_string(per),
                                    RevisitSums::chosen, {0, 0, per}));
    }
    // The last runs of a list are summed in binades from kRowsWorthBinades
    // rows on, row by row below; only where the processor runs the binades.
    // Runs of half and twice that many rows bracket the threshold.
    if (detected.lastRunSums == LastRunSums::chosen) {
        const ChoiceSide chosen = runTotals("chosen", "", LastRunSums::chosen);
        ChoiceSide inRows = chosen, inBinades = chosen;
        inRows.label = "one run summed row by row";
        inBinades.label = "one run summed in binades";
        const ChoiceSide forcedRows = runTotals("row-by-row", "row by row", LastRunSums::rowByRow);
        const ChoiceSide forcedBinades = runTotals("in-binades", "in binades", LastRunSums::inBinades);
        for (int32_t rows : {1000, kRowsWorthBinades / 2}) registerChoice("walk-rand", rows, inRows, forcedBinades);
        for (int32_t rows : {kRowsWorthBinades * 2, 1000000}) registerChoice("walk-rand", rows, inBinades, forcedRows);
    }
}
