#include "yardsticks.h"

#include <algorithm>
#include <functional>

void sortedProjection(const double* y, double* x, uint32_t n, double a, std::vector<double>& sorted) {
    if (n == 0) return;
    sorted.assign(y, y + n);
    std::sort(sorted.begin(), sorted.end(), std::greater<double>());
    // tau is set by the largest k whose k-th largest value stays above the
    // mean excess of the k largest.
    double total = 0.0, tau = sorted[0] - a;
    for (uint32_t k = 0; k < n; ++k) {
        total += sorted[k];
        const double candidate = (total - a) / static_cast<double>(k + 1);
        if (sorted[k] > candidate) tau = candidate;
        else break;
    }
    for (uint32_t i = 0; i < n; ++i) x[i] = std::max(y[i] - tau, 0.0);
}

StackPava::StackPava(int32_t rows) : mean_(rows), weight_(rows), weighted_(rows), end_(rows) {}

void StackPava::fit(const double* y, const double* w, double* x, int32_t rows) {
    int32_t top = -1;
    for (int32_t i = 0; i < rows; ++i) {
        ++top;
        mean_[top] = y[i];
        weight_[top] = w[i];
        weighted_[top] = w[i] * y[i];
        end_[top] = i + 1;
        // Pool while the block below has a greater mean than the new one.
        while (top > 0 && mean_[top - 1] > mean_[top]) {
            weight_[top - 1] += weight_[top];
            weighted_[top - 1] += weighted_[top];
            mean_[top - 1] = weighted_[top - 1] / weight_[top - 1];
            end_[top - 1] = end_[top];
            --top;
        }
    }
    for (int32_t block = 0, begin = 0; block <= top; begin = end_[block++])
        std::fill(x + begin, x + end_[block], mean_[block]);
}

LinearPava::LinearPava(int32_t rows) : weight_(rows), end_(rows) {}

void LinearPava::fit(const double* y, const double* w, double* x, int32_t rows) {
    std::copy(y, y + rows, x);
    std::copy(w, w + rows, weight_.begin());
    for (int32_t i = 0; i < rows; ++i) end_[i] = i;
    for (int32_t first = 0; first < rows;) {
        int32_t next = end_[first] + 1;
        if (next == rows) break;
        if (x[first] <= x[next]) {
            first = next;
            continue;
        }
        // Take in the following blocks while their means keep falling; the
        // pooled mean is divided out once, at the end.
        double weight = weight_[first], weighted = weight_[first] * x[first];
        for (int32_t block = next;; block = next) {
            weight += weight_[block];
            weighted += weight_[block] * x[block];
            next = end_[block] + 1;
            if (next == rows || x[next] >= x[block]) break;
        }
        x[first] = weighted / weight;
        weight_[first] = weight;
        end_[first] = next - 1;
        end_[next - 1] = first;
        // The pooled mean may have fallen below the block before it.
        if (first > 0) first = end_[first - 1];
    }
    for (int32_t first = 0; first < rows; first = end_[first] + 1)
        std::fill(x + first + 1, x + end_[first] + 1, x[first]);
}
