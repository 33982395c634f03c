// The fit of each input against the stack and in-place PAVAs, its
// straightforward form and the rows its passes sum, and its -O2 build
// against its Release build.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "inputs.h"
#include "isotonic_columns.h"
#include "reference_cores.h"
#include "summed_rows.h"
#include "timed_work.h"
#include "yardsticks.h"

namespace {

// The rows that the passes of the straightforward form sum on a fit input,
// counted on first use.
double rowsSummed(const FitInput& input, int32_t rows, int32_t columns) {
    // Keyed by input, rows and columns, and kept for the whole run, so counting a shape again is a
    // lookup. The map has no lock: calls must come from one thread at a time.
    static std::map<std::tuple<std::string, int32_t, int32_t>, int64_t> counted;
    const auto key = std::make_tuple(std::string(input.key), rows, columns);
    const auto found = counted.find(key);
    if (found != counted.end()) return static_cast<double>(found->second);
    const FitArrays& a = fitData(input, rows, columns);
    std::vector<double> scratch;
    int64_t total = 0;
    // Columns lie one after another, so column j starts at j * rows: with 1000 rows, column 3
    // starts at element 3000. The total adds up over the columns, to match a timed call that fits
    // them all.
    for (int32_t j = 0; j < columns; ++j) {
        const size_t offset = static_cast<size_t>(j) * rows;
        total += rowsSummedByPasses(a.y.data() + offset, a.w.data() + offset, rows, scratch);
    }
    counted[key] = total;
    return static_cast<double>(total);
}

// One size of the timed inputs. The name is the last part of the benchmark names and also appears
// in the table, so rows and runs agree only if both take it from here.
struct Shape {
    int32_t rows, columns;
    std::string name;
    bool matrix() const { return columns > 1; }
};

// What a fit is measured against.
enum class Yardstick { stackPava, linearPava, straightforward, summedRows };

// The goal of a ratio of the fit, 0 where there is none.
double fitGoal(const std::string& key, const Shape& shape, Yardstick yardstick) {
    // A matrix counts as small whatever its total size, because its columns are fitted at their
    // own short length. A single column of 10^4 rows is neither large nor small, so of the goals
    // below it gets just those of the straightforward form.
    const bool large = !shape.matrix() && shape.rows >= 100000;
    const bool small = shape.matrix() || shape.rows == 1000;
    const bool trend = key == "trend" || key == "trend-weighted";
    const bool calibration = key == "calibration" || key == "calibration-rand";
    switch (yardstick) {
    // The first match wins. At 10^5 rows "trend" must take half the stack PAVA's time or less,
    // while at 1000 rows or on the matrix it may take 1.5 times as long.
    case Yardstick::stackPava:
        if (large && key == "trend") return 0.5;
        if (large && key == "trend-weighted") return 1.0;
        if (small && trend) return 1.5;
        if (shape.matrix() && key == "outlier100") return 5.0;
        return 0;
    case Yardstick::linearPava:
        if (large && (trend || calibration)) return 1.0;
        if (large && key == "walk") return 1.5;
        return 0;
    case Yardstick::straightforward:
        // A goal of 0.1 means a tenth of the straightforward time. Any other input or size must
        // merely be no slower.
        return key == "staircase" && shape.rows == 10000 ? 0.1 : 1.0;
    case Yardstick::summedRows:
        if (large && key == "walk-rand") return 0.5;
        if (large && calibration) return 0.6;
        return 0;
    }
    return 0;
}

using ColumnsFit = void (*)(MatrixView<double>&, const MatrixView<double>&,
                            const MatrixView<double>&);

// `work`, if not empty, names the work whose bits the fit's result must have
// in every build.
void registerColumnsFit(const std::string& name, ColumnsFit fit, const FitInput* in, int32_t rows,
                        int32_t columns, const std::string& work = "") {
    // The body runs long after this function has returned, so it captures by value. `in` is copied
    // as a pointer, and the input it points to must live until the benchmarks have run.
    registerTimed(name, [=](benchmark::State& state) {
        FitArrays& a = fitData(*in, rows, columns);
        MatrixView<double> x = a.view(a.x);
        // The fit reads y and w and writes x, so each iteration starts from the same input and no
        // copy is timed.
        const MatrixView<double> y = a.view(a.y), w = a.view(a.w);
        for (auto _ : state) {
            fit(x, y, w);
            // Makes the compiler treat the written x as observed, so it cannot drop the stores of
            // a call whose result nobody reads.
            benchmark::ClobberMemory();
        }
        // Compared after the loop, outside the timed region, on the result of the last iteration.
        if (!work.empty()) checkBits(state, name, work, a.x.data(), a.x.size());
    });
}

// A PAVA yardstick fits the columns one after another, as a user's loop would.
template <typename Pava>
void registerPava(const std::string& name, const FitInput* in, int32_t rows, int32_t columns) {
    registerTimed(name, [=](benchmark::State& state) {
        FitArrays& a = fitData(*in, rows, columns);
        // Built once before the loop, so its construction is not part of the time per call.
        Pava pava(rows);
        for (auto _ : state) {
            for (int32_t j = 0; j < columns; ++j) {
                const size_t offset = static_cast<size_t>(j) * rows;
                pava.fit(a.y.data() + offset, a.w.data() + offset, a.x.data() + offset, rows);
            }
            benchmark::ClobberMemory();
        }
    });
}

}  // namespace

// Runs and table rows are tied by name alone: a row finds its medians under the strings it was
// given, so a change to a benchmark name must be made in its rows too.
void registerFit() {
    const Shape shapes[] = {{1000, 1, "10^3"},       {10000, 1, "10^4"},
                            {100000, 1, "10^5"},     {1000000, 1, "10^6"},
                            {1000, 1000, "1000x1000"}};
    for (const FitInput& input : fitInputs) {
        // The closing slash matters where this serves as a note's prefix: without it, runs of
        // "walk-rand" would also bring up a note on "walk".
        const std::string label = input.label, fits = "fit/fast/" + std::string(input.key) + "/";
        const std::string matrixToo = input.onMatrix ? "" : " and not on the matrix";
        // Added to the notes below, whose row limits say nothing about the matrix. shapes[3] is
        // the longest single column, so an input measured up to there needs no note.
        if (input.straightforwardRows < shapes[3].rows)
            tableNotes().push_back({"fit/straightforward/" + std::string(input.key) + "/",
                                    "The straightforward fit of " + label +
                                              " is measured up to m = " +
                                              sizeName(input.straightforwardRows) + matrixToo +
                                              ": it takes seconds a call beyond."});
        if (input.countedRows < shapes[3].rows)
            tableNotes().push_back({fits, "The rows summed on " + label + " are counted up to m = " +
                                              sizeName(input.countedRows) + matrixToo +
                                              ", as far as the straightforward form runs."});
        for (const Shape& shape : shapes) {
            const FitInput* in = &input;
            const int32_t rows = shape.rows, columns = shape.columns;
            const std::string key = input.key, suffix = key + "/" + shape.name;
            const std::string fit = "fit/fast/" + suffix, stack = "fit/stack-PAVA/" + suffix,
                              linear = "fit/linear-PAVA/" + suffix,
                              plain = "fit/straightforward/" + suffix;
            const std::string row =
                label + ", " + (shape.matrix() ? "1000 x 1000 matrix" : "m = " + shape.name);
            for (const Build* build : builds) {
                const std::string name = "fit/" + std::string(build->key) + "/" + suffix;
                // The last argument leaves out the build's key, so all builds check their bits
                // against the same work. cores() is called here, at registration, not inside the
                // timed body.
                registerColumnsFit(name, build->cores().isotonicColumns, in, rows, columns, "fit/" + suffix);
                // The Release build is the denominator, so it gets no row against itself. `fit`
                // spells its key as "fast", which must stay the key of releaseBuild for these rows
                // to find its runs.
                if (build != &releaseBuild)
                    tableRows().push_back({row, name, fit, "-O2 build / Release build", 1.1});
            }
            registerPava<StackPava>(stack, in, rows, columns);
            registerPava<LinearPava>(linear, in, rows, columns);
            tableRows().push_back({row, fit, stack, "fit / stack PAVA",
                                   fitGoal(key, shape, Yardstick::stackPava)});
            tableRows().push_back({row, fit, linear, "fit / in-place linear PAVA",
                                   fitGoal(key, shape, Yardstick::linearPava)});
            // On the matrix the input's onMatrix flag decides, not its row limits, here and for
            // the count below.
            const bool straightforward =
                shape.matrix() ? input.onMatrix : rows <= input.straightforwardRows;
            const bool counted = shape.matrix() ? input.onMatrix : rows <= input.countedRows;
            if (straightforward) {
                // Passes no `work`, so the bits of this fit are not compared with those of the
                // builds.
                registerColumnsFit(plain, reference::isotonicColumns, in, rows, columns);
                tableRows().push_back(
                    {row, fit, plain, "fast / straightforward",
                     fitGoal(key, shape, Yardstick::straightforward),
                     key == "staircase" && rows == 10000 ? "(10x faster)" : ""});
            }
            if (counted) {
                // The denominator is a count instead of a second benchmark, hence the empty name.
                // A fit of 2 ms whose passes sum 4,000,000 rows gives 0.5 ns per row.
                RatioRow perRow{row, fit, "", "ns per summed row (fit / rows the passes sum)",
                                fitGoal(key, shape, Yardstick::summedRows)};
                // Counting is put off until the row's count is asked for, so registering stays
                // quick. The shape is captured by value because these locals are gone by then.
                perRow.count = [in, rows, columns] { return rowsSummed(*in, rows, columns); };
                perRow.countUnit = "rows summed";
                tableRows().push_back(perRow);
            }
            // Compares the first seven characters, so "outlier100" matches as well. Here the
            // denominator is the same core on another input, which shows what outliers cost beside
            // plain trend data of equal length.
            if (!shape.matrix() && rows == 1000000 && key.compare(0, 7, "outlier") == 0)
                tableRows().push_back({row, fit, "fit/fast/trend/10^6",
                                       "fit / fit of trend plus noise, m = 10^6", 2.0});
        }
    }
}
