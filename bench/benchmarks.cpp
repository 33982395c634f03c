// Both cores against their yardsticks, side by side in one run, and the
// table of ratios of medians that scripts/bench prints. Run through
// scripts/bench, or build/bin/benchmarks with Google Benchmark's flags.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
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
#include "yardsticks.h"

namespace {

std::vector<RatioRow>& tableRows() {
    static std::vector<RatioRow> rows;
    return rows;
}

// Said under the table: what was left out, and why.
std::vector<std::string>& tableNotes() {
    static std::vector<std::string> notes;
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
    tableNotes().push_back("The sort-based projection is measured up to n = 10^6 (at 10^7 it takes "
                           "about a second a call).");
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
            const std::string copyGoal = !gaussian ? ""
                                         : n == 10000000 ? "<= 1.4"
                                         : n == 1000000  ? "<= 2.5"
                                                         : "";
            tableRows().push_back({label, fast, copyName, "projection / memcpy", copyGoal});
            tableRows().push_back({label, fast, plain, "fast / straightforward", ""});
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
                                       n == 1000000 ? "<= 0.02 (50x faster)" : ""});
            }
        }
    }
}

// ---- Isotonic fit ------------------------------------------------------

struct FitInput {
    const char* key;
    const char* label;
    bool randomWeights;
    // Value of row i of m; `noise` gives N(0, 1) draws.
    double (*value)(int32_t i, int32_t m, const std::function<double()>& noise);
    // The largest column length at which the straightforward form is run,
    // and whether it is run on the matrix.
    int32_t straightforwardRows;
    bool straightforwardMatrix;
};

double ramp(int32_t i, int32_t m) { return static_cast<double>(i) / (m - 1); }

const FitInput fitInputs[] = {
    {"trend", "trend plus noise, unit weights", false,
     [](int32_t i, int32_t m, const std::function<double()>& noise) {
         return static_cast<double>(i) / m + noise();
     },
     1000000, true},
    {"trend-weighted", "trend plus noise, random weights", true,
     [](int32_t i, int32_t m, const std::function<double()>& noise) {
         return static_cast<double>(i) / m + noise();
     },
     1000000, true},
    {"noise", "pure noise", false,
     [](int32_t, int32_t, const std::function<double()>& noise) { return noise(); }, 1000000, true},
    {"sorted", "sorted (nothing pools)", false,
     [](int32_t i, int32_t m, const std::function<double()>&) { return ramp(i, m); }, 1000000, true},
    {"reversed", "reversed (one run)", false,
     [](int32_t i, int32_t m, const std::function<double()>&) { return ramp(m - 1 - i, m); },
     1000000, true},
    // Quadratic in the straightforward form: measured there up to 10^4.
    {"staircase", "staircase 1, 2, ..., m-1, 0", false,
     [](int32_t i, int32_t m, const std::function<double()>&) {
         return i == m - 1 ? 0.0 : static_cast<double>(i + 1);
     },
     10000, false},
    // Thousands of full passes in the straightforward form: up to 10^5.
    {"outlier10", "ramp 0..1, first sample 10", false,
     [](int32_t i, int32_t m, const std::function<double()>&) { return i == 0 ? 10.0 : ramp(i, m); },
     100000, true},
    {"outlier100", "ramp 0..1, first sample 100", false,
     [](int32_t i, int32_t m, const std::function<double()>&) { return i == 0 ? 100.0 : ramp(i, m); },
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
        std::uniform_real_distribution<double> weight(0.1, 2.0);
        const std::function<double()> noise = [&] { return gaussian(random); };
        arrays.reset(new FitArrays{rows, columns, {}, {}, {}});
        const size_t count = static_cast<size_t>(rows) * columns;
        arrays->y.resize(count);
        arrays->w.assign(count, 1.0);
        arrays->x.resize(count);
        for (size_t k = 0; k < count; ++k) {
            arrays->y[k] = input.value(static_cast<int32_t>(k % rows), rows, noise);
            if (input.randomWeights) arrays->w[k] = weight(random);
        }
    }
    return *arrays;
}

void registerFit() {
    struct Shape {
        int32_t rows, columns;
        std::string name;
    };
    const Shape shapes[] = {{1000, 1, "10^3"},       {10000, 1, "10^4"},
                            {100000, 1, "10^5"},     {1000000, 1, "10^6"},
                            {1000, 1000, "1000x1000"}};
    for (const FitInput& input : fitInputs) {
        if (input.straightforwardRows < shapes[3].rows)
            tableNotes().push_back("The straightforward fit of " + std::string(input.label) +
                                   " is measured up to m = " + powerOfTen(input.straightforwardRows) +
                                   (input.straightforwardMatrix ? "" : " and not on the matrix") +
                                   ": it takes seconds a call beyond.");
        for (const Shape& shape : shapes) {
            const FitInput* in = &input;
            const int32_t rows = shape.rows, columns = shape.columns;
            const std::string suffix = std::string(input.key) + "/" + shape.name;
            const std::string fit = "fit/fast/" + suffix, pava = "fit/stack-PAVA/" + suffix,
                              plain = "fit/straightforward/" + suffix;
            registerTimed(fit, [=](benchmark::State& state) {
                FitArrays& a = fitData(*in, rows, columns);
                MatrixView<double> x = a.view(a.x);
                const MatrixView<double> y = a.view(a.y), w = a.view(a.w);
                for (auto _ : state) {
                    isotonicColumns(x, y, w);
                    benchmark::ClobberMemory();
                }
            });
            registerTimed(pava, [=](benchmark::State& state) {
                FitArrays& a = fitData(*in, rows, columns);
                StackPava stack(rows);
                for (auto _ : state) {
                    for (int32_t j = 0; j < columns; ++j) {
                        const size_t offset = static_cast<size_t>(j) * rows;
                        stack.fit(a.y.data() + offset, a.w.data() + offset, a.x.data() + offset, rows);
                    }
                    benchmark::ClobberMemory();
                }
            });
            const bool matrix = columns > 1;
            const std::string label = std::string(input.label) + ", " +
                                      (matrix ? "1000 x 1000 matrix" : "m = " + shape.name);
            const bool unitTrend = input.key == std::string("trend");
            const bool weightedTrend = input.key == std::string("trend-weighted");
            const bool goalSize = !matrix && (rows == 100000 || rows == 1000000);
            tableRows().push_back({label, fit, pava, "fit / stack PAVA",
                                   goalSize && unitTrend       ? "<= 0.5"
                                   : goalSize && weightedTrend ? "<= 1.0"
                                                               : ""});
            if (matrix ? input.straightforwardMatrix : rows <= input.straightforwardRows) {
                registerTimed(plain, [=](benchmark::State& state) {
                    FitArrays& a = fitData(*in, rows, columns);
                    MatrixView<double> x = a.view(a.x);
                    const MatrixView<double> y = a.view(a.y), w = a.view(a.w);
                    for (auto _ : state) {
                        reference::isotonicColumns(x, y, w);
                        benchmark::ClobberMemory();
                    }
                });
                const bool staircaseGoal = input.key == std::string("staircase") && rows == 10000;
                tableRows().push_back({label, fit, plain, "fast / straightforward",
                                       staircaseGoal ? "<= 0.1 (10x faster)" : "<= 1"});
            }
            if (!matrix && rows == 1000000 && std::strncmp(input.key, "outlier", 7) == 0)
                tableRows().push_back({label, fit, "fit/fast/trend/10^6",
                                       "fit / fit of trend plus noise, m = 10^6", "<= 2"});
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
                               "call through the stand-in host / core alone", ""});
        tableRows().push_back({"mollun on " + elements, mollunCall, mollunCore,
                               "call through the stand-in host / core alone", ""});
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerProjection();
    registerFit();
    registerGateways();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianCollector medians(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&medians);
    std::cout << "\nRatios of median CPU times per call, measured side by side in this run:\n\n";
    printRatioTable(std::cout, tableRows(), medians);
    std::cout << '\n';
    for (const std::string& note : tableNotes()) std::cout << "- " << note << '\n';
    benchmark::Shutdown();
    return 0;
}
