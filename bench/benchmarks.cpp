// Throughput of the two numerical cores on the gateway's path (projection
// into a distinct buffer; the fit into a separate result), on data shaped
// like users' calls. Run: build/bin/benchmarks
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "isotonic_columns.h"
#include "project_simplex.h"

namespace {

void projectionIntoDistinctBuffer(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::mt19937_64 random(1);
    std::normal_distribution<double> value(0, 1);
    std::vector<double> y(n), x(n);
    for (double& element : y) element = value(random);
    for (auto _ : state) {
        projectSimplex(y.data(), x.data(), static_cast<uint32_t>(n), 1.0);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(projectionIntoDistinctBuffer)->Arg(1000)->Arg(1000000);

// Columns of a noisy rising trend: many short violations, pooled in passes.
void isotonicFitOfNoisyColumns(benchmark::State& state) {
    const auto rows = static_cast<int32_t>(state.range(0));
    const int32_t columns = 64;
    std::mt19937_64 random(2);
    std::normal_distribution<double> noise(0, 1);
    const size_t count = static_cast<size_t>(rows) * columns;
    std::vector<double> y(count), w(count, 1.0), x(count);
    for (size_t k = 0; k < count; ++k)
        y[k] = 0.01 * static_cast<double>(k % static_cast<size_t>(rows)) + noise(random);
    auto view = [&](std::vector<double>& buffer) {
        MatrixView<double> v;
        v.data = buffer.data();
        v.dims[0] = rows;
        v.dims[1] = columns;
        v.dims[2] = v.dims[3] = 1;
        v.strides[0] = rows;
        v.strides[1] = v.strides[2] = int64_t{rows} * columns;
        return v;
    };
    MatrixView<double> xView = view(x);
    const MatrixView<double> yView = view(y), wView = view(w);
    for (auto _ : state) {
        isotonicColumns(xView, yView, wView);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(isotonicFitOfNoisyColumns)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
