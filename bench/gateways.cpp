// The cost of a call through the stand-in host beside the core's own.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host.h"
#include "inputs.h"
#include "isotonic_columns.h"
#include "project_simplex.h"
#include "timed_work.h"

namespace {

// A plugin is loaded the first time its name is asked for and kept until the program ends, so the
// returned reference stays valid while other names are added. The benchmarks ask before their
// timed loop, which keeps loading out of the measurement.
const host::Plugin& plugin(const std::string& name) {
    static std::map<std::string, std::unique_ptr<host::Plugin>> loaded;
    std::unique_ptr<host::Plugin>& p = loaded[name];
    if (!p) p = std::make_unique<host::Plugin>(host::pluginPath(name));
    return *p;
}

}  // namespace

void registerGateways() {
    // The lambdas below take n by value, since they run after this loop has moved on. No n may
    // exceed 1000, the length of the data they cut their first n elements from.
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
                // Tells the compiler that memory may be read here, so the writes to x cannot be
                // dropped as unused.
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
            // A copy, not a reference: cutting rows to n must not alter the cached arrays, which
            // the call benchmark above shares. The cut comes before the views are taken.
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
        // The two names must be the very strings registered above, since the table finds the times
        // of both sides by them.
        tableRows().push_back({"tarvex on " + elements, tarvexCall, tarvexCore,
                               "call through the stand-in host / core alone"});
        tableRows().push_back({"mollun on " + elements, mollunCall, mollunCore,
                               "call through the stand-in host / core alone"});
    }
}
