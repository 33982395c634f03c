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
