#include "exact_arithmetic.h"

#include "reference_cores.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace reference {

namespace {

// The NaN of an operation, stated rather than left to the processor and to
// the compiler's order of operands: an operand's NaN, quieted, the left
// operand's first; a NaN made from two numbers has the bits x86 gives it.
double nanOf(double left, double right) {
    const double nan = std::isnan(left) ? left : std::isnan(right) ? right : 0.0;
    uint64_t bits = 0xfff8000000000000;
    if (std::isnan(nan)) {
        std::memcpy(&bits, &nan, sizeof bits);
        bits |= uint64_t{1} << 51;
    }
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

double add(double left, double right) {
    const double sum = left + right;
    return std::isnan(sum) ? nanOf(left, right) : sum;
}

double multiply(double left, double right) {
    const double product = left * right;
    return std::isnan(product) ? nanOf(left, right) : product;
}

double divide(double left, double right) {
    const double quotient = left / right;
    return std::isnan(quotient) ? nanOf(left, right) : quotient;
}

}  // namespace

// Condat's method: the threshold tau is found without sorting, by a forward
// pass that keeps a running estimate over a candidate list, a backward pass
// over the entries it set aside, and elimination scans until one drops
// nothing. Comparisons with a NaN count as "not greater".
void projectSimplex(const double* source, double* destination, uint32_t n, double a) {
    if (n == 0) return;
    const double* y = source;

    std::unique_ptr<double[]> heap;
    if (source == destination) heap.reset(new double[n]);
    double* list = heap ? heap.get() : destination;

    // list[0 .. setAside] are set-aside entries; list[first .. first+length-1]
    // is the candidate list.
    list[0] = y[0];
    int32_t count = 1;
    int32_t setAside = -1;
    double tau = y[0] - a;

    for (uint32_t i = 1; i < n; ++i) {
        const double value = y[i];
        if (!(value > tau)) continue;
        list[count] = value;
        tau = tau + (value - tau) / static_cast<double>(count - setAside);
        if (value - a >= tau) {
            tau = value - a;
            setAside = count - 1;
        }
        ++count;
    }

    int32_t first = setAside + 1;
    int32_t length = count - first;
    for (int32_t j = setAside; j >= 0; --j) {
        const double value = list[j];
        if (value > tau) {
            list[--first] = value;
            ++length;
            tau = tau + (value - tau) / static_cast<double>(length);
        }
    }

    for (bool dropped = true; dropped;) {
        const int32_t scanned = length;
        int32_t kept = 0;
        for (int32_t k = 0; k < scanned; ++k) {
            const double value = list[first + k];
            if (value > tau) {
                list[first + kept] = value;
                ++kept;
            } else {
                tau = tau + (tau - value) / static_cast<double>(kept + scanned - 1 - k);
            }
        }
        dropped = kept != scanned;
        length = kept;
    }

    for (uint32_t i = 0; i < n; ++i) {
        const double value = y[i];
        destination[i] = value > tau ? value - tau : 0.0;
    }
}

Totals addRows(Totals totals, const double* v, const double* weight, int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) {
        totals.weight = add(totals.weight, weight[i]);
        const double product = multiply(weight[i], v[i]);
        totals.weighted = add(totals.weighted, product);
    }
    return totals;
}

// Each pass cuts the column top-down into maximal non-increasing runs and
// replaces every run of two rows or more whose ends differ by the weighted
// mean of its current values, summed afresh row by row from +0; passes
// repeat until one replaces nothing. NaNs follow the rule of add, multiply
// and divide.
void fitColumn(double* v, const double* weight, int32_t m) {
    for (bool pooled = true; pooled;) {
        pooled = false;
        for (int32_t s = 0; s < m - 1;) {
            int32_t e = s;
            while (e < m - 1 && v[e] >= v[e + 1]) ++e;
            if (e > s && v[s] != v[e]) {
                const Totals totals = addRows({}, v, weight, s, e);
                const double mean = divide(totals.weighted, totals.weight);
                for (int32_t i = s; i <= e; ++i) v[i] = mean;
                pooled = true;
            }
            s = e + 1;
        }
    }
}

void isotonicColumns(MatrixView<double>& x, const MatrixView<double>& y, const MatrixView<double>& w) {
    const int32_t m = x.dims[0];
    const int32_t n = x.dims[1];
    // The element at indices (i, j, k, l) of a view.
    auto at = [](const MatrixView<double>& view, int32_t i, int32_t j, int32_t k, int32_t l) -> double& {
        return view.data[i + j * view.strides[0] + k * view.strides[1] + l * view.strides[2]];
    };
    if (m <= 1) {
        // Nothing to fit: each element in the extents of both is y's (none
        // without rows, however many columns and pages there are).
        const int32_t rows = std::min(m, y.dims[0]);
        if (rows == 0) return;
        for (int32_t l = 0; l < std::min(x.dims[3], y.dims[3]); ++l)
            for (int32_t k = 0; k < std::min(x.dims[2], y.dims[2]); ++k)
                for (int32_t j = 0; j < std::min(n, y.dims[1]); ++j)
                    for (int32_t i = 0; i < rows; ++i) at(x, i, j, k, l) = at(y, i, j, k, l);
        return;
    }
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t i = 0; i < m; ++i) at(x, i, j, 0, 0) = at(y, i, j, 0, 0);
        fitColumn(&at(x, 0, j, 0, 0), &at(w, 0, j, 0, 0), m);
    }
}

}  // namespace reference
