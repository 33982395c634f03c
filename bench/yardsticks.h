// What the cores are measured against: the textbook ways of doing the same
// jobs, written here as a user would write them. None matches the cores'
// bits; they are the speed yardsticks.
#pragma once

#include <cstdint>
#include <vector>

// The projection onto the simplex of radius a by sorting: the threshold is
// found from the sorted values and their running sums. `sorted` is scratch.
void sortedProjection(const double* y, double* x, uint32_t n, double a, std::vector<double>& sorted);

// The weighted isotonic fit of one column in one pass, with a stack of
// pooled blocks that keep their totals: linear time.
class StackPava {
public:
    explicit StackPava(int32_t rows);
    void fit(const double* y, const double* w, double* x, int32_t rows);

private:
    std::vector<double> mean_, weight_, weighted_;
    std::vector<int32_t> end_;
};

// The weighted isotonic fit of one column in one forward pass that keeps its
// blocks in the column itself, as compiled PAVA kernels of numerical
// libraries do: a block's mean sits in its first row of x, and the end array
// points from a block's first row to its last and back. A block that falls
// below its predecessor is pooled with it by stepping back one block.
class LinearPava {
public:
    explicit LinearPava(int32_t rows);
    void fit(const double* y, const double* w, double* x, int32_t rows);

private:
    std::vector<double> weight_;  // a block's weight total, at its first row
    std::vector<int32_t> end_;    // at a block's first row its last row, at its last row its first
};
