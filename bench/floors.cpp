// The floors: rows summed one by one, alone and several runs at once; a column's weights read from memory.
#include <string>

#include "inputs.h"
#include "interleaved_sums.h"
#include "timed_work.h"

// The row step's own cost: a random walk's rows with `rand` weights summed
// row by row by the fit's own interleaved sums, as one run (one chain of
// dependent additions) and as four runs of a quarter each (four chains in
// flight, as the revisit passes sum), in nanoseconds a row: the floor of
// every row a fit adds one by one, beside which its "ns per summed row"
// shows what the passes cost beyond their additions.
// The floor that memory sets: the weights of a column of 10^7 rows (80 MB,
// beyond any processor's L3 today) read once, summed in eight independent
// chains so that the additions keep pace with the loads, in nanoseconds a
// row. A summed row of a long run that a pass re-sums comes from memory at
// 10^7 rows, and no row step reads it faster than this.
namespace {

void registerMemoryFloor() {
    constexpr int32_t kRows = 10000000;
    const std::string name = "floor/memory/read-10^7-weights";
    registerTimed(name, [=](benchmark::State& state) {
        const FitArrays& a = fitData(fitInput("walk-rand"), kRows, 1);
        const double* w = a.w.data();
        for (auto _ : state) {
            double sums[8] = {};
            for (int32_t i = 0; i + 8 <= kRows; i += 8)
                for (int k = 0; k < 8; ++k) sums[k] += w[i + k];
            benchmark::DoNotOptimize(sums);
        }
    });
    RatioRow row{"weights of a column of 10^7 rows, read once from memory", name, "",
                 "floor: ns per row read from memory"};
    row.count = [] { return double{kRows}; };
    row.countUnit = "rows";
    tableRows().push_back(row);
}

}  // namespace

void registerFloors() {
    constexpr int32_t kRows = 1000000;
    constexpr int32_t kInterleavedRuns = FitPolicy::kInterleavedRuns;
    FitPolicy rowByRow = detectedPolicy();
    rowByRow.paths.binadeSums = false;
    for (const int32_t runs : {1, kInterleavedRuns}) {
        for (const Build* build : builds) {
            const std::string name = "floor/" + std::string(build->key) + "/" + std::to_string(runs) + "-runs";
            registerTimed(name, [=](benchmark::State& state) {
                FitArrays& a = fitData(fitInput("walk-rand"), kRows, 1);
                RunToSum each[kInterleavedRuns];
                const int32_t length = kRows / runs;
                const BuildCores& cores = build->cores();
                for (auto _ : state) {
                    for (int32_t r = 0; r < runs; ++r)
                        each[r] = RunToSum{r * length, (r + 1) * length - 1,    0.0, 0.0,
                                           false,      {0, ListedRuns::kNoRow}, 0,   false};
                    cores.sumRunsInterleaved(a.y.data(), a.w.data(), each, runs, rowByRow, nullptr, false);
                    benchmark::DoNotOptimize(each);
                }
            });
            RatioRow row{"random walk, rand weights, 10^6 rows as " +
                             (runs == 1 ? std::string("one run") : std::to_string(runs) + " runs at once") + ", " +
                             build->label,
                         name, "", "floor: ns per row summed one by one"};
            row.count = [] { return double{kRows}; };
            row.countUnit = "rows";
            tableRows().push_back(row);
        }
    }
    registerMemoryFloor();
}
