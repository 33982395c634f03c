// isotonicColumns on arbitrary columns and weights, through views of any
// extents with padded column strides: every call ends (libFuzzer's per-input
// timeout), y and w are only read, nothing outside x's elements is written,
// every column gives the bits of the straightforward form, NaNs included,
// and every column free of NaN is non-decreasing. With at most one row, x is
// y's leading block.
//
// An input that describes its columns by a generator (generated_arrays.h)
// gets one to three long columns of one family instead.
//
// The byte after what describes the columns picks the path set, among those
// this processor runs (fit_paths.h), by its remainder, and the byte after it
// may force thresholds of the fit's policy; an input that ends before them
// takes the fit's own policy.
#include <vector>

#include "buffer_view.h"
#include "fit_paths.h"
#include "fuzz_input.h"
#include "generated_arrays.h"
#include "isotonic_columns.h"
#include "reference_cores.h"

namespace {

// Fills the slots of x's buffer that are not its elements; none may change.
const double outside = -12345.678;

// A view of `dims` over `buffer`, its columns `columnStride` apart, grown to
// hold every element the view addresses.
MatrixView<double> viewOver(std::vector<double>& buffer, const int32_t (&dims)[4], int64_t columnStride, double fill) {
    MatrixView<double> view;
    std::copy(dims, dims + 4, view.dims);
    view.strides[0] = columnStride;
    view.strides[1] = columnStride * dims[1];
    view.strides[2] = view.strides[1] * dims[2];
    buffer.assign(static_cast<size_t>(view.strides[2] * dims[3]) + 1, fill);
    view.data = buffer.data();
    return view;
}

// The policy that `input`'s next two bytes pick: the path set among those
// this processor runs, the fastest first; then the fit's own thresholds, or
// in turn blocks of a few rows a lane in the dense passes, every run left
// alone summed in binades, revisited runs summed one way only, and the
// runs of whole-column passes summed one way only.
FitPolicy pickedPolicy(FuzzInput& input) {
    static const std::vector<FitPaths> sets = [] {
        std::vector<FitPaths> running;
        for (const PathSet& set : kPathSets)
            if (runsHere(set.paths)) running.push_back(set.paths);
        return running;
    }();
    FitPolicy policy{sets[input.byte() % sets.size()]};
    const uint8_t tuning = input.byte();
    if (tuning & 1) policy.rowsPerLane = 1 + (tuning >> 4);
    if (tuning & 2) policy.rowsWorthBinades = 0;
    if (tuning & 4) policy.revisitSums = tuning & 8 ? RunSums::byRows : RunSums::byStretches;
    if (tuning & 16) policy.wholeColumnSums = tuning & 32 ? RunSums::byRows : RunSums::byStretches;
    return policy;
}

// Fits x under `policy`, which this processor runs.
void fitFast(MatrixView<double>& x, const MatrixView<double>& y, const MatrixView<double>& w, const FitPolicy& policy) {
    FUZZ_CHECK(isotonicColumns(x, y, w, policy), "a path set this processor runs was refused");
}

// Whether x's column j, m rows of `column`, holds a NaN.
bool holdsNaN(const double* column, int32_t m) {
    for (int32_t i = 0; i < m; ++i)
        if (std::isnan(column[i])) return true;
    return false;
}

// Columns that a description gives, fitted by both forms.
void fitGenerated(FuzzInput& input) {
    GeneratedColumns made = readGeneratedColumns(input);
    const auto rows = static_cast<int32_t>(made.rows);
    const auto n = static_cast<int32_t>(made.columns);
    std::vector<double> fast(made.y.size()), plain(made.y.size());
    MatrixView<double> fastView = bufferView(fast.data(), rows, n, rows);
    MatrixView<double> plainView = bufferView(plain.data(), rows, n, rows);
    const MatrixView<double> yView = bufferView(made.y.data(), rows, n, rows);
    const MatrixView<double> wView = bufferView(made.w.data(), rows, n, rows);
    fitFast(fastView, yView, wView, pickedPolicy(input));
    reference::isotonicColumns(plainView, yView, wView);
    for (size_t k = 0; k < fast.size(); ++k)
        FUZZ_CHECK(bitsOf(fast[k]) == bitsOf(plain[k]), "column %zu row %zu: %a, the straightforward form gives %a",
                   k / made.rows, k % made.rows, fast[k], plain[k]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (describesGenerated(data, size)) {
        FuzzInput input(data + 1, size - 1);
        fitGenerated(input);
        return 0;
    }
    FuzzInput input(data, size);
    const int32_t m = static_cast<int32_t>(input.count(40));
    const int32_t n = static_cast<int32_t>(input.count(5));
    const int64_t xPadding = input.count(3);
    // y and w: at least x's rows and columns, padded strides, and a first
    // page whenever the fit reads one (two rows or more and a column).
    const bool readsPage = m >= 2 && n >= 1;
    int32_t inputDims[2][4];
    int64_t inputStrides[2];
    for (int k = 0; k < 2; ++k) {
        inputDims[k][0] = m + static_cast<int32_t>(input.count(2));
        inputDims[k][1] = n + static_cast<int32_t>(input.count(1));
        inputDims[k][2] = static_cast<int32_t>(input.count(2)) + (readsPage ? 1 : 0);
        inputDims[k][3] = static_cast<int32_t>(input.count(1)) + (readsPage ? 1 : 0);
        inputStrides[k] = inputDims[k][0] + input.count(3);
    }
    const bool anyBits = input.flag();

    std::vector<double> yBuffer, wBuffer, xBuffer, expectedBuffer;
    MatrixView<double> y = viewOver(yBuffer, inputDims[0], inputStrides[0], 0);
    MatrixView<double> w = viewOver(wBuffer, inputDims[1], inputStrides[1], 0);
    for (double& value : yBuffer) value = input.value(anyBits);
    for (double& value : wBuffer) value = input.value(anyBits);
    const int32_t xDims[4] = {m, n, 1, 1};
    MatrixView<double> x = viewOver(xBuffer, xDims, m + xPadding, outside);
    MatrixView<double> expected = viewOver(expectedBuffer, xDims, m + xPadding, outside);

    const std::vector<double> ySource = yBuffer, wSource = wBuffer;
    fitFast(x, y, w, pickedPolicy(input));
    reference::isotonicColumns(expected, y, w);
    FUZZ_CHECK(bitsOf(yBuffer) == bitsOf(ySource), "y was written into");
    FUZZ_CHECK(bitsOf(wBuffer) == bitsOf(wSource), "w was written into");

    for (size_t k = 0; k < xBuffer.size(); ++k) {
        const int64_t stride = x.strides[0];
        const bool element = stride > 0 && static_cast<int64_t>(k) % stride < m && static_cast<int64_t>(k) / stride < n;
        if (!element) FUZZ_CHECK(bitsOf(xBuffer[k]) == bitsOf(outside), "slot %zu beyond x was written", k);
    }
    for (int32_t j = 0; j < n; ++j) {
        const double* fitted = x.data + j * x.strides[0];
        const double* straightforward = expected.data + j * expected.strides[0];
        // NaNs follow one rule in both forms, so even their payloads agree;
        // a column that holds one need not rise.
        const bool nan = m >= 2 && (holdsNaN(y.data + j * y.strides[0], m) || holdsNaN(straightforward, m));
        for (int32_t i = 0; i < m; ++i) {
            FUZZ_CHECK(bitsOf(fitted[i]) == bitsOf(straightforward[i]),
                       "column %d row %d: %a, the straightforward form gives %a", j, i, fitted[i], straightforward[i]);
            if (i > 0 && !nan) FUZZ_CHECK(fitted[i - 1] <= fitted[i], "column %d falls at row %d", j, i);
        }
    }
    return 0;
}
