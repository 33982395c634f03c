// Both cores against their yardsticks, side by side in one run, and the
// table of ratios of medians that scripts/bench prints. Run through
// scripts/bench, or build/bin/benchmarks with Google Benchmark's flags.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "buffer_view.h"
#include "host.h"
#include "isotonic_columns.h"
#include "project_simplex.h"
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

std::string powerOfTen(size_t n) {
    int exponent = 0;
    for (size_t k = n; k > 1 && k % 10 == 0; k /= 10) ++exponent;
    return "10^" + std::to_string(exponent);
}

void registerTimed(const std::string& name, std::function<void(benchmark::State&)> body) {
    benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) { body(state); });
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
    tableNotes().push_back({"projection/fast/gaussian/",
                            "The sort-based projection is measured up to n = 10^6 (at 10^7 it "
                            "takes about a second a call)."});
    for (size_t n : sizes) {
        const std::string size = powerOfTen(n);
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
            registerTimed(fast, [=](benchmark::State& state) {
                const std::vector<double>& y = projectionData(key, n);
                std::vector<double>& x = outputBuffer(n);
                for (auto _ : state) {
                    projectSimplex(y.data(), x.data(), count, a);
                    benchmark::ClobberMemory();
                }
            });
            registerTimed(plain, [=](benchmark::State& state) {
                const std::vector<double>& y = projectionData(key, n);
                std::vector<double>& x = outputBuffer(n);
                for (auto _ : state) {
                    reference::projectSimplex(y.data(), x.data(), count, a);
                    benchmark::ClobberMemory();
                }
            });
            const std::string label = std::string(input.label) + ", n = " + size;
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

void registerColumnsFit(const std::string& name, ColumnsFit fit, const FitInput* in, int32_t rows,
                        int32_t columns) {
    registerTimed(name, [=](benchmark::State& state) {
        FitArrays& a = fitData(*in, rows, columns);
        MatrixView<double> x = a.view(a.x);
        const MatrixView<double> y = a.view(a.y), w = a.view(a.w);
        for (auto _ : state) {
            fit(x, y, w);
            benchmark::ClobberMemory();
        }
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
            tableNotes().push_back({fits, "The straightforward fit of " + label +
                                              " is measured up to m = " +
                                              powerOfTen(input.straightforwardRows) + matrixToo +
                                              ": it takes seconds a call beyond."});
        if (input.countedRows < shapes[3].rows)
            tableNotes().push_back({fits, "The rows summed on " + label + " are counted up to m = " +
                                              powerOfTen(input.countedRows) + matrixToo +
                                              ", as far as the straightforward form runs."});
        for (const Shape& shape : shapes) {
            const FitInput* in = &input;
            const int32_t rows = shape.rows, columns = shape.columns;
            const std::string key = input.key, suffix = key + "/" + shape.name;
            const std::string fit = "fit/fast/" + suffix, stack = "fit/stack-PAVA/" + suffix,
                              linear = "fit/linear-PAVA/" + suffix,
                              plain = "fit/straightforward/" + suffix;
            registerColumnsFit(fit, isotonicColumns, in, rows, columns);
            registerPava<StackPava>(stack, in, rows, columns);
            registerPava<LinearPava>(linear, in, rows, columns);
            const std::string row =
                label + ", " + (shape.matrix() ? "1000 x 1000 matrix" : "m = " + shape.name);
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

// Takes --runs_out=FILE out of the arguments: Google Benchmark's own output
// (its context, warnings and every run) then goes to FILE, and only the table
// to standard output.
std::string runsFile(int& argc, char** argv) {
    const std::string flag = "--runs_out=";
    std::string file;
    int kept = 1;
    for (int k = 1; k < argc; ++k) {
        if (std::strncmp(argv[k], flag.c_str(), flag.size()) == 0) file = argv[k] + flag.size();
        else argv[kept++] = argv[k];
    }
    argc = kept;
    return file;
}

int main(int argc, char** argv) {
    const std::string runs = runsFile(argc, argv);
    registerProjection();
    registerFit();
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
    benchmark::RunSpecifiedBenchmarks(&medians);
    std::cout << "Ratios of median CPU times per call, measured side by side in this run "
                 "(medians: numerator / yardstick):\n\n";
    printRatioTable(std::cout, tableRows(), medians);
    std::cout << '\n';
    for (const TableNote& note : tableNotes())
        if (medians.ranAny(note.prefix)) std::cout << "- " << note.text << '\n';
    if (medians.libraryBuiltAsDebug())
        std::cout << "- Google Benchmark warns that it was \"built as DEBUG\": this is the "
                     "distribution's build of the benchmark library (Debian's libbenchmark), "
                     "not of this project, whose benchmarks and cores are built in Release. "
                     "It does not slow the timed code.\n";
    benchmark::Shutdown();
    return 0;
}
