// The projection against memcpy, its straightforward form and a sort-based
// projection, and its -O2 build against its Release build.
#include <cstring>
#include <string>
#include <vector>

#include "inputs.h"
#include "reference_cores.h"
#include "timed_work.h"
#include "yardsticks.h"

namespace {

struct ProjectionInput {
    const char* key;
    const char* label;
    // A function of n, because the last input's radius grows with the size: at n = 1000 it is
    // 10000, which puts tau at the mean minus 10.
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

}  // namespace

// Only names, closures and table rows are made here; the closures run later, and fetch their data
// then, so a benchmark that is filtered out never asks for its input. A row finds its benchmarks
// by name alone, so each string must be the same in both places.
void registerProjection() {
    const size_t sizes[] = {1000, 100000, 1000000, 10000000};
    tableNotes().push_back({"projection/sort-based/gaussian/",
                            "The sort-based projection is measured up to n = 10^6 (at 10^7 it "
                            "takes about a second a call)."});
    for (size_t n : sizes) {
        const std::string size = sizeName(n);
        const auto count = static_cast<uint32_t>(n);
        // One copy per size serves as the denominator for all four inputs.
        const std::string copyName = "memcpy/" + size;
        registerTimed(copyName, [n](benchmark::State& state) {
            const std::vector<double>& y = projectionData("gaussian", n);
            std::vector<double>& x = outputBuffer(n);
            for (auto _ : state) {
                std::memcpy(x.data(), y.data(), n * sizeof(double));
                // Makes the compiler treat memory as read here, so it cannot drop a copy whose
                // result nothing uses.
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
                // Captured by value, since the strings and the radius belong to this loop and are
                // gone when the benchmark runs.
                registerTimed(name, [=](benchmark::State& state) {
                    const std::vector<double>& y = projectionData(key, n);
                    std::vector<double>& x = outputBuffer(n);
                    // Fetched ahead of the timed loop, because the first call for the -O2 build
                    // loads its library.
                    const auto project = build->cores().projectSimplex;
                    for (auto _ : state) {
                        project(y.data(), x.data(), count, a);
                        benchmark::ClobberMemory();
                    }
                    // The work's name leaves out the build, so both builds' results are compared
                    // under one key. It must be done before another benchmark writes to the shared
                    // output buffer.
                    checkBits(state, name, "projection/" + key + "/" + size, x.data(), n);
                });
                // The Release build's key is "fast", so its benchmark carries the name held in
                // `fast`, and only the other build needs a row against it.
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
            // Goals are set for the Gaussian input at the two largest sizes; 0 leaves the ratio in
            // the table without a goal or a mark.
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
                    // Allocated once outside the loop, so that later calls reuse its capacity and
                    // the sort is timed without an allocation per call.
                    std::vector<double> scratch(n);
                    for (auto _ : state) {
                        sortedProjection(y.data(), x.data(), count, a, scratch);
                        benchmark::ClobberMemory();
                    }
                });
                // A ratio of 0.02 is 1/50, hence the note beside the goal; the smaller sizes show
                // their ratio without one.
                tableRows().push_back({label, fast, sorted, "projection / sort-based projection",
                                       n == 1000000 ? 0.02 : 0, n == 1000000 ? "(50x faster)" : ""});
            }
        }
    }
}
