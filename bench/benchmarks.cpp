// Both cores against their yardsticks, side by side in one run, and the
// table of ratios of medians that scripts/bench prints. Run through
// scripts/bench, or build/bin/benchmarks with Google Benchmark's flags.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "buffer_view.h"
#include "build_cores.h"
#include "growth.h"
#include "host.h"
#include "listed_runs.h"
#include "machine.h"
#include "ratio_table.h"
#include "reference_cores.h"
#include "summed_rows.h"
#include "yardsticks.h"

namespace {

std::vector<RatioRow>& tableRows() {
    static std::vector<RatioRow> rows;
    return rows;
}

// Said under the table, when a benchmark named `prefix`... ran: what was
// left out, and why.
struct TableNote {
    std::string prefix, text;
};

std::vector<TableNote>& tableNotes() {
    static std::vector<TableNote> notes;
    return notes;
}

// A size as the table writes it: 10^k for a power of ten, else its digits.
std::string sizeName(size_t n) {
    int exponent = 0;
    size_t k = n;
    for (; k > 1 && k % 10 == 0; k /= 10) ++exponent;
    return k == 1 ? "10^" + std::to_string(exponent) : std::to_string(n);
}

void registerTimed(const std::string& name, std::function<void(benchmark::State&)> body) {
    benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) { body(state); });
}

// ---- The builds timed --------------------------------------------------

// A build of the cores: the Release build the benchmarks are linked with,
// or the same sources compiled with users' flags (-O2), loaded beside it.
struct Build {
    const char* key;    // in benchmark names
    const char* label;  // in the table
    const char* flags;  // the compiler and its flags
    const BuildCores& cores() const;
};

const Build releaseBuild{"fast", "Release build", RELEASE_BUILD_FLAGS};
const Build userBuild{"fast-O2", "-O2 build", USER_BUILD_FLAGS};
const Build* const builds[] = {&releaseBuild, &userBuild};

// The user-flags build's cores, from the library beside this executable,
// loaded on first use; nothing runs without them.
const BuildCores& userBuildCores() {
    static const BuildCores* cores = [] {
        std::string path = host::pluginPath("user_build_cores");
        path = path.substr(0, path.find_last_of('/') + 1) + "user_build_cores.so";
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::cerr << "Cannot load the -O2 build of the cores: " << dlerror() << '\n';
            std::exit(1);
        }
        using Entry = const BuildCores* (*)();
        return reinterpret_cast<Entry>(dlsym(library, kUserBuildCoresSymbol))();
    }();
    return *cores;
}

const BuildCores& Build::cores() const {
    static const BuildCores release = thisBuildsCores();
    return this == &releaseBuild ? release : userBuildCores();
}

// Results that came out with other bits than the first result of the same
// work (another build, or another path of a choice), each named once.
std::vector<std::string>& bitsDiffer() {
    static std::vector<std::string> differ;
    return differ;
}

// Checks, outside the timing, that `n` doubles from benchmark `name` have the
// bits of the first result kept under `work`; an error of the benchmark
// where not, which the table reports.
void checkBits(benchmark::State& state, const std::string& name, const std::string& work, const double* x,
               size_t n) {
    static std::map<std::string, size_t> first;
    const size_t hash =
        std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(x), n * sizeof *x));
    const auto kept = first.emplace(work, hash).first;
    if (kept->second == hash) return;
    if (std::find(bitsDiffer().begin(), bitsDiffer().end(), name) == bitsDiffer().end())
        bitsDiffer().push_back(name);
    state.SkipWithError("its result has other bits than the same work in another build or path");
}

// ---- Projection --------------------------------------------------------

struct ProjectionInput {
    const char* key;
    const char* label;
    double (*radius)(size_t n);
};

// "Survivors": tau ends near -10, below nearly every element.
const ProjectionInput projectionInputs[] = {
    {"gaussian", "Gaussian, a = 1", [](size_t) { return 1.0; }},
    {"uniform", "uniform on [0, 1), a = 1", [](size_t) { return 1.0; }},
    {"sorted", "Gaussian sorted ascending, a = 1", [](size_t) { return 1.0; }},
    {"survivors", "Gaussian, a = 10 n (most elements survive)",
     [](size_t n) { return 10.0 * static_cast<double>(n); }},
};

// Made on first use and kept: the interleaved runs come back to each input.
const std::vector<double>& projectionData(const std::string& key, size_t n) {
    static std::map<std::pair<std::string, size_t>, std::vector<double>> made;
    std::vector<double>& y = made[{key, n}];
    if (y.empty()) {
        std::mt19937_64 random(n);
        std::normal_distribution<double> gaussian(0, 1);
        std::uniform_real_distribution<double> uniform(0, 1);
        y.resize(n);
        for (double& element : y) element = key == "uniform" ? uniform(random) : gaussian(random);
        if (key == "sorted") std::sort(y.begin(), y.end());
    }
    return y;
}

std::vector<double>& outputBuffer(size_t n) {
    static std::vector<double> buffer;
    if (buffer.size() < n) buffer.resize(n);
    return buffer;
}

void registerProjection() {
    const size_t sizes[] = {1000, 100000, 1000000, 10000000};
    tableNotes().push_back({"projection/sort-based/gaussian/",
                            "The sort-based projection is measured up to n = 10^6 (at 10^7 it "
                            "takes about a second a call)."});
    for (size_t n : sizes) {
        const std::string size = sizeName(n);
        const auto count = static_cast<uint32_t>(n);
        const std::string copyName = "memcpy/" + size;
        registerTimed(copyName, [n](benchmark::State& state) {
            const std::vector<double>& y = projectionData("gaussian", n);
            std::vector<double>& x = outputBuffer(n);
            for (auto _ : state) {
                std::memcpy(x.data(), y.data(), n * sizeof(double));
                benchmark::ClobberMemory();
            }
        });
        for (const ProjectionInput& input : projectionInputs) {
            const std::string key = input.key;
            const double a = input.radius(n);
            const std::string fast = "projection/fast/" + key + "/" + size;
            const std::string plain = "projection/straightforward/" + key + "/" + size;
            const std::string label = std::string(input.label) + ", n = " + size;
            for (const Build* build : builds) {
                const std::string name = "projection/" + std::string(build->key) + "/" + key + "/" + size;
                registerTimed(name, [=](benchmark::State& state) {
                    const std::vector<double>& y = projectionData(key, n);
                    std::vector<double>& x = outputBuffer(n);
                    const auto project = build->cores().projectSimplex;
                    for (auto _ : state) {
                        project(y.data(), x.data(), count, a);
                        benchmark::ClobberMemory();
                    }
                    checkBits(state, name, "projection/" + key + "/" + size, x.data(), n);
                });
                if (build != &releaseBuild)
                    tableRows().push_back({label, name, fast, "-O2 build / Release build", 1.1});
            }
            registerTimed(plain, [=](benchmark::State& state) {
                const std::vector<double>& y = projectionData(key, n);
                std::vector<double>& x = outputBuffer(n);
                for (auto _ : state) {
                    reference::projectSimplex(y.data(), x.data(), count, a);
                    benchmark::ClobberMemory();
                }
            });
            const bool gaussian = key == "gaussian";
            const double copyGoal = !gaussian         ? 0
                                    : n == 10000000 ? 1.4
                                    : n == 1000000  ? 2.5
                                                    : 0;
            tableRows().push_back({label, fast, copyName, "projection / memcpy", copyGoal});
            tableRows().push_back({label, fast, plain, "fast / straightforward"});
            // The sort costs about a second at 10^7: measured up to 10^6.
            if (gaussian && n <= 1000000) {
                const std::string sorted = "projection/sort-based/" + key + "/" + size;
                registerTimed(sorted, [=](benchmark::State& state) {
                    const std::vector<double>& y = projectionData(key, n);
                    std::vector<double>& x = outputBuffer(n);
                    std::vector<double> scratch(n);
                    for (auto _ : state) {
                        sortedProjection(y.data(), x.data(), count, a, scratch);
                        benchmark::ClobberMemory();
                    }
                });
                tableRows().push_back({label, fast, sorted, "projection / sort-based projection",
                                       n == 1000000 ? 0.02 : 0, n == 1000000 ? "(50x faster)" : ""});
            }
        }
    }
}

// ---- Isotonic fit ------------------------------------------------------

enum class Weights {
    unit,    // all 1
    spread,  // uniform on [0.1, 2)
    rand,    // uniform on [0, 1), as rand(m, 1) draws them
};

// The random draws a fit input's rows are made of.
struct Draws {
    std::function<double()> gaussian;  // N(0, 1)
    std::function<double()> uniform;   // uniform on [0, 1)
};

struct FitInput {
    const char* key;
    const char* label;
    Weights weights;
    // Value of row i of m, given the value of row i - 1 (0 above the first row).
    double (*value)(int32_t i, int32_t m, double above, const Draws& draw);
    // The largest column length at which the straightforward form is run,
    // and at which its passes are counted; whether both are done on the matrix.
    int32_t straightforwardRows, countedRows;
    bool onMatrix;
};

double ramp(int32_t i, int32_t m) { return static_cast<double>(i) / (m - 1); }

double trendPlusNoise(int32_t i, int32_t m, double, const Draws& draw) {
    return static_cast<double>(i) / m + draw.gaussian();
}

double randomWalk(int32_t, int32_t, double above, const Draws& draw) {
    return above + draw.gaussian();
}

// 1 with a probability that rises along the column on a logistic curve, else 0.
double calibrationLabel(int32_t i, int32_t m, double, const Draws& draw) {
    const double probability = 1 / (1 + std::exp(4 - 8.0 * (i + 1) / m));
    return draw.uniform() < probability ? 1.0 : 0.0;
}

const FitInput fitInputs[] = {
    {"trend", "trend plus noise, unit weights", Weights::unit, trendPlusNoise, 1000000, 1000000,
     true},
    {"trend-weighted", "trend plus noise, random weights", Weights::spread, trendPlusNoise, 1000000,
     1000000, true},
    // About sqrt(m) passes, which sum each row about half as many times:
    // the straightforward form takes seconds a call at 10^6.
    {"walk", "random walk, unit weights", Weights::unit, randomWalk, 100000, 1000000, true},
    {"walk-rand", "random walk, rand weights", Weights::rand, randomWalk, 100000, 1000000, true},
    {"calibration", "calibration labels, unit weights", Weights::unit, calibrationLabel, 1000000,
     1000000, true},
    {"calibration-rand", "calibration labels, rand weights", Weights::rand, calibrationLabel,
     1000000, 1000000, true},
    {"noise", "pure noise", Weights::unit,
     [](int32_t, int32_t, double, const Draws& draw) { return draw.gaussian(); }, 1000000, 1000000,
     true},
    {"sorted", "sorted (nothing pools)", Weights::unit,
     [](int32_t i, int32_t m, double, const Draws&) { return ramp(i, m); }, 1000000, 1000000, true},
    {"reversed", "reversed (one run)", Weights::unit,
     [](int32_t i, int32_t m, double, const Draws&) { return ramp(m - 1 - i, m); }, 1000000,
     1000000, true},
    // Quadratic in the straightforward form: measured there up to 10^4.
    {"staircase", "staircase 1, 2, ..., m-1, 0", Weights::unit,
     [](int32_t i, int32_t m, double, const Draws&) {
         return i == m - 1 ? 0.0 : static_cast<double>(i + 1);
     },
     10000, 10000, false},
    // Thousands of full passes in the straightforward form: up to 10^5.
    {"outlier10", "ramp 0..1, first sample 10", Weights::unit,
     [](int32_t i, int32_t m, double, const Draws&) { return i == 0 ? 10.0 : ramp(i, m); }, 100000,
     100000, true},
    {"outlier100", "ramp 0..1, first sample 100", Weights::unit,
     [](int32_t i, int32_t m, double, const Draws&) { return i == 0 ? 100.0 : ramp(i, m); }, 100000,
     100000, true},
};

const FitInput& fitInput(const std::string& key) {
    return *std::find_if(std::begin(fitInputs), std::end(fitInputs),
                         [&](const FitInput& input) { return input.key == key; });
}

// The arrays of one fit: data, weights and result, rows x columns.
struct FitArrays {
    int32_t rows, columns;
    std::vector<double> y, w, x;

    MatrixView<double> view(std::vector<double>& buffer) const {
        return bufferView(buffer.data(), rows, columns, rows);
    }
};

FitArrays& fitData(const FitInput& input, int32_t rows, int32_t columns) {
    static std::map<std::tuple<std::string, int32_t, int32_t>, std::unique_ptr<FitArrays>> made;
    std::unique_ptr<FitArrays>& arrays = made[{input.key, rows, columns}];
    if (!arrays) {
        std::mt19937_64 random(static_cast<uint64_t>(rows) * 31 + columns);
        std::normal_distribution<double> gaussian(0, 1);
        std::uniform_real_distribution<double> uniform(0, 1), spread(0.1, 2.0);
        const Draws draw = {[&] { return gaussian(random); }, [&] { return uniform(random); }};
        arrays.reset(new FitArrays{rows, columns, {}, {}, {}});
        const size_t count = static_cast<size_t>(rows) * columns;
        arrays->y.resize(count);
        arrays->w.assign(count, 1.0);
        arrays->x.resize(count);
        for (size_t k = 0; k < count; ++k) {
            const auto i = static_cast<int32_t>(k % rows);
            arrays->y[k] = input.value(i, rows, i == 0 ? 0.0 : arrays->y[k - 1], draw);
            if (input.weights == Weights::spread) arrays->w[k] = spread(random);
            if (input.weights == Weights::rand) arrays->w[k] = uniform(random);
        }
    }
    return *arrays;
}

// The rows that the passes of the straightforward form sum on a fit input,
// counted on first use.
double rowsSummed(const FitInput& input, int32_t rows, int32_t columns) {
    static std::map<std::tuple<std::string, int32_t, int32_t>, int64_t> counted;
    const auto key = std::make_tuple(std::string(input.key), rows, columns);
    const auto found = counted.find(key);
    if (found != counted.end()) return static_cast<double>(found->second);
    const FitArrays& a = fitData(input, rows, columns);
    std::vector<double> scratch;
    int64_t total = 0;
    for (int32_t j = 0; j < columns; ++j) {
        const size_t offset = static_cast<size_t>(j) * rows;
        total += rowsSummedByPasses(a.y.data() + offset, a.w.data() + offset, rows, scratch);
    }
    counted[key] = total;
    return static_cast<double>(total);
}

struct Shape {
    int32_t rows, columns;
    std::string name;
    bool matrix() const { return columns > 1; }
};

// What a fit is measured against.
enum class Yardstick { stackPava, linearPava, straightforward, summedRows };

// The goal of a ratio of the fit, 0 where there is none.
double fitGoal(const std::string& key, const Shape& shape, Yardstick yardstick) {
    const bool large = !shape.matrix() && shape.rows >= 100000;
    const bool small = shape.matrix() || shape.rows == 1000;
    const bool trend = key == "trend" || key == "trend-weighted";
    const bool calibration = key == "calibration" || key == "calibration-rand";
    switch (yardstick) {
    case Yardstick::stackPava:
        if (large && key == "trend") return 0.5;
        if (large && key == "trend-weighted") return 1.0;
        if (small && trend) return 1.5;
        if (shape.matrix() && key == "outlier100") return 5.0;
        return 0;
    case Yardstick::linearPava:
        if (large && (trend || calibration)) return 1.0;
        if (large && key == "walk") return 1.5;
        return 0;
    case Yardstick::straightforward:
        return key == "staircase" && shape.rows == 10000 ? 0.1 : 1.0;
    case Yardstick::summedRows:
        if (large && key == "walk-rand") return 0.5;
        if (large && calibration) return 0.6;
        return 0;
    }
    return 0;
}

using ColumnsFit = void (*)(MatrixView<double>&, const MatrixView<double>&,
                            const MatrixView<double>&);

// `work`, if not empty, names the work whose bits the fit's result must have
// in every build.
void registerColumnsFit(const std::string& name, ColumnsFit fit, const FitInput* in, int32_t rows,
                        int32_t columns, const std::string& work = "") {
    registerTimed(name, [=](benchmark::State& state) {
        FitArrays& a = fitData(*in, rows, columns);
        MatrixView<double> x = a.view(a.x);
        const MatrixView<double> y = a.view(a.y), w = a.view(a.w);
        for (auto _ : state) {
            fit(x, y, w);
            benchmark::ClobberMemory();
        }
        if (!work.empty()) checkBits(state, name, work, a.x.data(), a.x.size());
    });
}

// A PAVA yardstick fits the columns one after another, as a user's loop would.
template <typename Pava>
void registerPava(const std::string& name, const FitInput* in, int32_t rows, int32_t columns) {
    registerTimed(name, [=](benchmark::State& state) {
        FitArrays& a = fitData(*in, rows, columns);
        Pava pava(rows);
        for (auto _ : state) {
            for (int32_t j = 0; j < columns; ++j) {
                const size_t offset = static_cast<size_t>(j) * rows;
                pava.fit(a.y.data() + offset, a.w.data() + offset, a.x.data() + offset, rows);
            }
            benchmark::ClobberMemory();
        }
    });
}

void registerFit() {
    const Shape shapes[] = {{1000, 1, "10^3"},       {10000, 1, "10^4"},
                            {100000, 1, "10^5"},     {1000000, 1, "10^6"},
                            {1000, 1000, "1000x1000"}};
    for (const FitInput& input : fitInputs) {
        const std::string label = input.label, fits = "fit/fast/" + std::string(input.key) + "/";
        const std::string matrixToo = input.onMatrix ? "" : " and not on the matrix";
        if (input.straightforwardRows < shapes[3].rows)
            tableNotes().push_back({"fit/straightforward/" + std::string(input.key) + "/",
                                    "The straightforward fit of " + label +
                                              " is measured up to m = " +
                                              sizeName(input.straightforwardRows) + matrixToo +
                                              ": it takes seconds a call beyond."});
        if (input.countedRows < shapes[3].rows)
            tableNotes().push_back({fits, "The rows summed on " + label + " are counted up to m = " +
                                              sizeName(input.countedRows) + matrixToo +
                                              ", as far as the straightforward form runs."});
        for (const Shape& shape : shapes) {
            const FitInput* in = &input;
            const int32_t rows = shape.rows, columns = shape.columns;
            const std::string key = input.key, suffix = key + "/" + shape.name;
            const std::string fit = "fit/fast/" + suffix, stack = "fit/stack-PAVA/" + suffix,
                              linear = "fit/linear-PAVA/" + suffix,
                              plain = "fit/straightforward/" + suffix;
            const std::string row =
                label + ", " + (shape.matrix() ? "1000 x 1000 matrix" : "m = " + shape.name);
            for (const Build* build : builds) {
                const std::string name = "fit/" + std::string(build->key) + "/" + suffix;
                registerColumnsFit(name, build->cores().isotonicColumns, in, rows, columns, "fit/" + suffix);
                if (build != &releaseBuild)
                    tableRows().push_back({row, name, fit, "-O2 build / Release build", 1.1});
            }
            registerPava<StackPava>(stack, in, rows, columns);
            registerPava<LinearPava>(linear, in, rows, columns);
            tableRows().push_back({row, fit, stack, "fit / stack PAVA",
                                   fitGoal(key, shape, Yardstick::stackPava)});
            tableRows().push_back({row, fit, linear, "fit / in-place linear PAVA",
                                   fitGoal(key, shape, Yardstick::linearPava)});
            const bool straightforward =
                shape.matrix() ? input.onMatrix : rows <= input.straightforwardRows;
            const bool counted = shape.matrix() ? input.onMatrix : rows <= input.countedRows;
            if (straightforward) {
                registerColumnsFit(plain, reference::isotonicColumns, in, rows, columns);
                tableRows().push_back(
                    {row, fit, plain, "fast / straightforward",
                     fitGoal(key, shape, Yardstick::straightforward),
                     key == "staircase" && rows == 10000 ? "(10x faster)" : ""});
            }
            if (counted) {
                RatioRow perRow{row, fit, "", "ns per summed row (fit / rows the passes sum)",
                                fitGoal(key, shape, Yardstick::summedRows)};
                perRow.count = [in, rows, columns] { return rowsSummed(*in, rows, columns); };
                perRow.countUnit = "rows summed";
                tableRows().push_back(perRow);
            }
            if (!shape.matrix() && rows == 1000000 && key.compare(0, 7, "outlier") == 0)
                tableRows().push_back({row, fit, "fit/fast/trend/10^6",
                                       "fit / fit of trend plus noise, m = 10^6", 2.0});
        }
    }
}

// ---- Choices between paths ---------------------------------------------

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

// One dense pass on a fresh copy of the column (the copy is timed on both sides).
ChoiceSide densePass(const std::string& key, const std::string& label, const FitPolicy& policy) {
    return {"dense-pass", "dense-pass-" + key, label,
            [=](const BuildCores& cores, FitArrays& a, int32_t rows) {
                std::copy(a.y.begin(), a.y.begin() + rows, a.x.begin());
                cores.replaceRunsDensely(a.x.data(), a.w.data(), rows, policy, 1);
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
    auto run = [](int32_t rows) { return RunToSum{0, rows - 1, 0.0, 0.0, false, 0, 0, false}; };
    return {"run-sums", "run-sums-" + key, label,
            [=](const BuildCores& cores, FitArrays& a, int32_t rows) {
                RunToSum one = run(rows);
                cores.sumRunsInterleaved(a.y.data(), a.w.data(), &one, 1, policy, nullptr);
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
    // Revisited runs summed stretch by stretch where their weights are known
    // equal (unit weights), else row by row, several runs at once.
    ChoiceSide stretches = fit;
    stretches.label = "fit: revisits summed by stretches";
    ChoiceSide byRows = fit;
    byRows.label = "fit: revisits summed by rows";
    const ChoiceSide forcedRows =
        wholeFit("by-rows", "by rows", with([](FitPolicy& p) { p.revisitSums = RevisitSums::byRows; }));
    const ChoiceSide forcedStretches =
        wholeFit("by-stretches", "by stretches", with([](FitPolicy& p) { p.revisitSums = RevisitSums::byStretches; }));
    registerChoice("walk", 100000, stretches, forcedRows);
    registerChoice("calibration", 1000000, stretches, forcedRows);
    registerChoice("walk-rand", 100000, byRows, forcedStretches);
    registerChoice("calibration-rand", 1000000, byRows, forcedStretches);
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

// ---- The floor of the row step -----------------------------------------

// The row step's own cost: a random walk's rows with `rand` weights summed
// row by row by the fit's own interleaved sums, as one run (one chain of
// dependent additions) and as four runs of a quarter each (four chains in
// flight, as the revisit passes sum), in nanoseconds a row: the floor of
// every row a fit adds one by one, beside which its "ns per summed row"
// shows what the passes cost beyond their additions.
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
                        each[r] = RunToSum{r * length, (r + 1) * length - 1, 0.0, 0.0, false, 0, 0, false};
                    cores.sumRunsInterleaved(a.y.data(), a.w.data(), each, runs, rowByRow, nullptr);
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
}

// ---- Gateway overhead --------------------------------------------------

const host::Plugin& plugin(const std::string& name) {
    static std::map<std::string, std::unique_ptr<host::Plugin>> loaded;
    std::unique_ptr<host::Plugin>& p = loaded[name];
    if (!p) p = std::make_unique<host::Plugin>(host::pluginPath(name));
    return *p;
}

void registerGateways() {
    for (mwSize n : {1, 1000}) {
        const std::string size = std::to_string(n);
        const std::string tarvexCall = "gateway/tarvex/call/" + size,
                          tarvexCore = "gateway/tarvex/core/" + size,
                          mollunCall = "gateway/mollun/call/" + size,
                          mollunCore = "gateway/mollun/core/" + size;
        registerTimed(tarvexCall, [n](benchmark::State& state) {
            const std::vector<double>& values = projectionData("gaussian", 1000);
            const host::Array y = host::makeDouble({n, 1}, {values.begin(), values.begin() + n});
            const host::Array a = host::makeScalar(1.0);
            const host::Plugin& tarvex = plugin("tarvex");
            for (auto _ : state) benchmark::DoNotOptimize(tarvex.call(1, {y.get(), a.get()}));
        });
        registerTimed(tarvexCore, [n](benchmark::State& state) {
            const std::vector<double>& y = projectionData("gaussian", 1000);
            std::vector<double> x(static_cast<size_t>(n));
            for (auto _ : state) {
                projectSimplex(y.data(), x.data(), static_cast<uint32_t>(n), 1.0);
                benchmark::ClobberMemory();
            }
        });
        // Sorted data, on which the fit is one pass: the call's own cost shows.
        registerTimed(mollunCall, [n](benchmark::State& state) {
            const FitArrays& data = fitData(fitInput("sorted"), 1000, 1);
            const host::Array y = host::makeDouble({n, 1}, {data.y.begin(), data.y.begin() + n});
            const host::Array w = host::makeDouble({n, 1}, {data.w.begin(), data.w.begin() + n});
            const host::Plugin& mollun = plugin("mollun");
            for (auto _ : state) benchmark::DoNotOptimize(mollun.call(1, {y.get(), w.get()}));
        });
        registerTimed(mollunCore, [n](benchmark::State& state) {
            FitArrays a = fitData(fitInput("sorted"), 1000, 1);
            a.rows = static_cast<int32_t>(n);
            MatrixView<double> x = a.view(a.x);
            const MatrixView<double> y = a.view(a.y), w = a.view(a.w);
            for (auto _ : state) {
                isotonicColumns(x, y, w);
                benchmark::ClobberMemory();
            }
        });
        const std::string elements = n == 1 ? "1 element" : size + " elements";
        tableRows().push_back({"tarvex on " + elements, tarvexCall, tarvexCore,
                               "call through the stand-in host / core alone"});
        tableRows().push_back({"mollun on " + elements, mollunCall, mollunCore,
                               "call through the stand-in host / core alone"});
    }
}

}  // namespace

// Takes --NAME=VALUE (or --NAME alone: an empty value) out of the arguments
// and returns whether it was there, its value in `value`.
bool takeFlag(int& argc, char** argv, const std::string& name, std::string& value) {
    const std::string flag = "--" + name;
    bool found = false;
    int kept = 1;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == flag || arg.compare(0, flag.size() + 1, flag + "=") == 0) {
            found = true;
            value = arg.size() > flag.size() ? arg.substr(flag.size() + 1) : "";
        } else {
            argv[kept++] = argv[k];
        }
    }
    argc = kept;
    return found;
}

// --runs_out=FILE: Google Benchmark's own output (its context, warnings and
// every run) goes to FILE, and only the tables to standard output.
// --growth_out=FILE: the growth benchmarks' times per row go to FILE, for
// bench/growth.gp. --quick: the growth benchmarks stop at 10^6 rows.
int main(int argc, char** argv) {
    std::string runs, growthData, unused;
    takeFlag(argc, argv, "runs_out", runs);
    takeFlag(argc, argv, "growth_out", growthData);
    const bool quick = takeFlag(argc, argv, "quick", unused);
    registerProjection();
    registerFit();
    std::vector<GrowthBuild> growthBuilds;
    for (const Build* build : builds)
        growthBuilds.push_back({build->key, build->label, [build]() -> const BuildCores& { return build->cores(); }});
    registerGrowth(growthBuilds, quick);
    registerChoices();
    registerFloors();
    registerGateways();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianCollector medians(benchmark::ConsoleReporter::OO_Tabular);
    std::ofstream runsOut;
    if (!runs.empty()) {
        runsOut.open(runs);
        if (!runsOut) {
            std::cerr << "Cannot write the runs to " << runs << ".\n";
            return 1;
        }
        medians.SetOutputStream(&runsOut);
        medians.SetErrorStream(&runsOut);
    }
    std::cout << "Processor: " << processorName() << ".\nWhat the dispatch reads: "
              << dispatchedFeatures() << ".\n";
    for (const Build* build : builds) std::cout << build->label << ": " << build->flags << ".\n";
    std::cout << '\n';
    benchmark::RunSpecifiedBenchmarks(&medians);
    std::cout << "Ratios of median CPU times per call, measured side by side in this run "
                 "(medians: numerator / yardstick):\n\n";
    printRatioTable(std::cout, tableRows(), medians);
    const bool growthBitsSame = printGrowthTable(std::cout, medians);
    if (!growthData.empty() && !writeGrowthData(growthData, medians)) {
        std::cerr << "Cannot write the growth data to " << growthData << ".\n";
        return 1;
    }
    std::cout << '\n';
    for (const TableNote& note : tableNotes())
        if (medians.ranAny(note.prefix)) std::cout << "- " << note.text << '\n';
    for (const std::string& name : bitsDiffer())
        std::cout << "- " << name << " gave other bits than the same work in another build or "
                     "path: its rows are left out.\n";
    if (medians.libraryBuiltAsDebug())
        std::cout << "- Google Benchmark warns that it was \"built as DEBUG\": this is the "
                     "distribution's build of the benchmark library (Debian's libbenchmark), "
                     "not of this project, whose benchmarks and cores are built in Release. "
                     "It does not slow the timed code.\n";
    benchmark::Shutdown();
    return bitsDiffer().empty() && growthBitsSame ? 0 : 1;
}
