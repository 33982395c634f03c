// The arrays projected and the columns fitted, from the shared column families.
#include "inputs.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "column_families.h"

// Any key but "uniform" draws normal values, and "sorted" then sorts them. The seed is n alone, so
// "gaussian" and "sorted" of one length hold the same numbers in a different order. An empty
// vector marks data not yet made.
const std::vector<double>& projectionData(const std::string& key, size_t n) {
    static std::map<std::pair<std::string, size_t>, std::vector<double>> made;
    std::vector<double>& y = made[{key, n}];
    if (y.empty()) {
        Random random(n);
        y.resize(n);
        for (double& element : y) element = key == "uniform" ? random.unit() : random.normal();
        if (key == "sorted") std::sort(y.begin(), y.end());
    }
    return y;
}

// One buffer shared by all callers: it may be longer than n and hold earlier results, and a call
// for a larger n can move it, ending the use of pointers taken before.
std::vector<double>& outputBuffer(size_t n) {
    static std::vector<double> buffer;
    if (buffer.size() < n) buffer.resize(n);
    return buffer;
}

const std::vector<FitInput> fitInputs = {
    {"trend", "trend plus noise, unit weights", "trend plus noise", "unit", 1000000, 1000000, true},
    {"trend-weighted", "trend plus noise, random weights", "trend plus noise", "uniform on [0.1, 2)", 1000000,
     1000000, true},
    // About sqrt(m) passes, which sum each row about half as many times:
    // the straightforward form takes seconds a call at 10^6.
    {"walk", "random walk, unit weights", "random walk", "unit", 100000, 1000000, true},
    {"walk-rand", "random walk, rand weights", "random walk", "uniform on [0, 1)", 100000, 1000000, true},
    {"calibration", "calibration labels, unit weights", "calibration labels", "unit", 1000000, 1000000, true},
    {"calibration-rand", "calibration labels, rand weights", "calibration labels", "uniform on [0, 1)",
     1000000, 1000000, true},
    {"noise", "pure noise", "noise", "unit", 1000000, 1000000, true},
    {"sorted", "sorted (nothing pools)", "sorted", "unit", 1000000, 1000000, true},
    {"reversed", "reversed (one run)", "reversed", "unit", 1000000, 1000000, true},
    // Quadratic in the straightforward form: measured there up to 10^4.
    {"staircase", "staircase 1, 2, ..., m-1, 0", "staircase", "unit", 10000, 10000, false},
    // Thousands of full passes in the straightforward form: up to 10^5.
    {"outlier10", "ramp 0..1, first sample 10", "ramp after an outlier of 10", "unit", 100000, 100000, true},
    {"outlier100", "ramp 0..1, first sample 100", "ramp after an outlier of 100", "unit", 100000, 100000,
     true},
};

// Returns a reference into the table above; an unknown key throws rather than falling back to some
// other input.
const FitInput& fitInput(const std::string& key) {
    for (const FitInput& input : fitInputs)
        if (input.key == key) return input;
    throw std::out_of_range("no fit input is named " + key);
}

// Makes the arrays once per input and shape and hands out the same ones afterwards. Callers may
// write x, but changing y or w would alter the input of later benchmarks.
FitArrays& fitData(const FitInput& input, int32_t rows, int32_t columns) {
    static std::map<std::tuple<std::string, int32_t, int32_t>, std::unique_ptr<FitArrays>> made;
    std::unique_ptr<FitArrays>& arrays = made[{input.key, rows, columns}];
    if (!arrays) {
        // The seed depends on the shape alone: 1000 rows and 1 column give 31001 for whichever
        // input.
        Random random(static_cast<uint64_t>(rows) * 31 + columns);
        const ValueFamily& values = valueFamily(input.values);
        const WeightFamily& weights = weightFamily(input.weights);
        arrays.reset(new FitArrays{rows, columns, {}, {}, {}});
        for (int32_t j = 0; j < columns; ++j) {
            // One generator runs on through the columns, so each continues the random sequence
            // where the previous one stopped. Columns are appended whole, which puts column j at
            // elements j * rows up to (j + 1) * rows.
            const std::vector<double> y = values.make(random, rows), w = weights.make(random, rows);
            arrays->y.insert(arrays->y.end(), y.begin(), y.end());
            arrays->w.insert(arrays->w.end(), w.begin(), w.end());
        }
        arrays->x.resize(arrays->y.size());
    }
    return *arrays;
}
