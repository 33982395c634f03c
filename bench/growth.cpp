// The growth benchmarks: the fit of one column of 10^4 to 10^7 rows beside the in-place
// linear PAVA, the rows its passes sum counted by a copy of the core built to count them.
#include "growth.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "buffer_view.h"
#include "column_families.h"
#include "counting_cores.h"
#include "goal_mark.h"
#include "yardsticks.h"

namespace {

// The families of columns whose growth is measured, from the shared column
// families.
struct Family {
    // Goes into the benchmark names and the cache keys and is compared in ratioGoal and
    // perRowGoal, so it must be unique and change there too.
    const char* key;
    const char* label;
    const char* values;   // the value family's name
    const char* weights;  // the weight family's name
};

// The position in this array is part of the seed in column(), so inserting or reordering families
// changes the data of those that move.
const Family families[] = {
    {"walk", "random walk, unit weights", "random walk", "unit"},
    {"walk-uneven", "random walk, uneven weights (0.1-2.0)", "random walk", "uniform on [0.1, 2)"},
    {"trend", "trend plus noise, unit weights", "trend plus noise", "unit"},
    {"calibration-uneven", "calibration labels, uneven weights (0.1-2.0)", "calibration labels", "uniform on [0.1, 2)"},
};

// Kept ascending, because printGrowthTable takes the last size timed above kGrowthFrom as the
// largest. kGrowthFrom must be one of them, or no growth row appears.
constexpr int32_t kSizes[] = {10000, 100000, 1000000, 10000000};
constexpr int32_t kGrowthFrom = 100000;  // the size whose ratio the largest's is compared with
// With a ratio of 0.8 at 10^5 rows, the ratio at the largest size may reach 1.0.
constexpr double kGrowthGoal = 1.25;

// Rounds the logarithm, so 100000 gives "10^5". Sizes must be powers of ten: 200000 would also
// give "10^5" and share its benchmark names.
std::string sizeName(int32_t rows) { return "10^" + std::to_string(static_cast<int>(std::lround(std::log10(rows)))); }

// The goal of the fit's ratio to the linear PAVA, 0 where there is none.
double ratioGoal(const Family& family, int32_t rows) {
    // A std::string, so that the comparisons below look at the characters and not at the addresses
    // of two literals.
    const std::string key = family.key;
    if (key == "walk") return 1.5;
    // The uneven walk has a ratio goal at 10^6 rows alone; at other sizes the 0 makes the table
    // count no goal.
    if (key == "walk-uneven") return rows == 1000000 ? 10.0 : 0.0;
    return 1.0;
}

// The goal of the fit's time per summed row, in nanoseconds; 0 where none.
double perRowGoal(const Family& family, int32_t rows) {
    return std::string(family.key) == "walk-uneven" && rows >= 1000000 ? 0.25 : 0.0;
}

// The inputs y and w stay as made, while x is the output that each timed fit, of whichever build
// or the linear PAVA, overwrites in turn.
struct Column {
    std::vector<double> y, w, x;
};

// Made on first use and kept: the interleaved runs come back to each column.
Column& column(const Family& family, int32_t rows) {
    // Keyed by family and size; a null pointer marks a column not yet made.
    static std::map<std::pair<std::string, int32_t>, std::unique_ptr<Column>> made;
    std::unique_ptr<Column>& c = made[{family.key, rows}];
    if (!c) {
        c = std::make_unique<Column>();
        // The family must be an element of the families array itself, not a copy, since its index
        // comes from its address. The second family at 10000 rows gets the seed 10000 * 131 + 1 =
        // 1310001. With fewer than 131 families, no two pairs of family and size share a seed.
        Random random(static_cast<uint64_t>(rows) * 131 + static_cast<uint64_t>(&family - families));
        // The values are drawn before the weights from the same generator, so swapping these two
        // lines would change both.
        c->y = valueFamily(family.values).make(random, rows);
        c->w = weightFamily(family.weights).make(random, rows);
        c->x.resize(rows);
    }
    return *c;
}

// Hashes the bytes rather than the numbers, so results that compare equal but differ in bits, such
// as 0.0 and -0.0, count as different.
size_t bitsHash(const std::vector<double>& x) {
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(x.data()), x.size() * sizeof(double)));
}

// The copy of the core that counts the rows it sums, from the library
// beside this executable, loaded on first use.
const CountingCores& countingBuild() {
    // The static initialiser runs once, so later calls reuse the same table of entry points.
    static const CountingCores* cores = static_cast<const CountingCores*>(
        entryOfLibraryBeside("counting_cores.so", kCountingCoresSymbol, "the counting build of the core"));
    return *cores;
}

// What the counting build's fit of a column gave: the rows its passes
// summed and its passes, and the bits of its result, which every timed
// build must match.
struct Counted {
    SummedRowsCount count;
    size_t bits;
};

// Runs the counting fit once per family and size and keeps the outcome, which both the bit check
// of the timed builds and the growth table read. References to map elements stay valid as others
// are added.
const Counted& counted(const Family& family, int32_t rows) {
    static std::map<std::pair<std::string, int32_t>, Counted> done;
    const auto key = std::make_pair(std::string(family.key), rows);
    const auto found = done.find(key);
    if (found != done.end()) return found->second;
    const Column& c = column(family, rows);
    // The counting fit works in place: it takes its values from x and leaves the result there. The
    // copy keeps the column's y intact for the timed fits.
    std::vector<double> x = c.y;
    const SummedRowsCount count = countingBuild().fitCountingRows(x.data(), c.w.data(), rows, detectedPolicy());
    return done[key] = {count, bitsHash(x)};
}

// Set by registerGrowth and read by both output functions, so that they look up the same builds
// that were registered.
std::vector<GrowthBuild>& timedBuilds() {
    static std::vector<GrowthBuild> builds;
    return builds;
}

std::vector<int32_t>& timedSizes() {
    static std::vector<int32_t> sizes;
    return sizes;
}

// Benchmarks whose result had other bits than the counting build's.
std::vector<std::string>& bitsDiffer() {
    static std::vector<std::string> differ;
    return differ;
}

// Registration and the lookup of medians both build the name here, so the two cannot drift apart.
std::string fitName(const GrowthBuild& build, const Family& family, int32_t rows) {
    return "growth/" + build.key + "/" + family.key + "/" + sizeName(rows);
}

std::string pavaName(const Family& family, int32_t rows) {
    return "growth/linear-PAVA/" + std::string(family.key) + "/" + sizeName(rows);
}

// Calls of a second or more: three repetitions bound the run.
void repeatFewer(benchmark::internal::Benchmark* timed, int32_t rows) {
    if (rows >= 10000000) timed->Repetitions(3);
}

std::string formatted(const char* format, double value) {
    // Text beyond 47 characters would be cut off, which is ample for the short number formats used
    // here.
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Registers, for each family and size, one benchmark per build and then one for the linear PAVA.
// Meant to be called once, before the benchmarks run and before either output function: the builds
// are replaced, but the sizes are appended to those already there.
void registerGrowth(const std::vector<GrowthBuild>& builds, bool quick) {
    timedBuilds() = builds;
    for (const int32_t rows : kSizes)
        if (!quick || rows < 10000000) timedSizes().push_back(rows);
    for (const Family& family : families) {
        // The lambdas capture this pointer because capturing the reference by value would copy the
        // Family, and column() needs the address within the array to work out the seed.
        const Family* f = &family;
        for (const int32_t rows : timedSizes()) {
            for (const GrowthBuild& build : timedBuilds()) {
                const std::string name = fitName(build, family, rows);
                // Copies the function object into the lambda, which calls it when the benchmark
                // runs rather than at registration.
                const auto cores = build.cores;
                repeatFewer(
                    benchmark::RegisterBenchmark(name.c_str(),
                                                 [=](benchmark::State& state) {
                                                     // The column, the views and the function pointer are
                                                     // all prepared before the loop, so that the first
                                                     // use of a column does not count as fitting time.
                                                     Column& c = column(*f, rows);
                                                     MatrixView<double> x = bufferView(c.x.data(), rows, 1, rows);
                                                     const MatrixView<double> y = bufferView(c.y.data(), rows, 1, rows);
                                                     const MatrixView<double> w = bufferView(c.w.data(), rows, 1, rows);
                                                     const auto fit = cores().isotonicColumns;
                                                     for (auto _ : state) {
                                                         fit(x, y, w);
                                                         benchmark::ClobberMemory();
                                                     }
                                                     // Done after the timed loop, while x still holds
                                                     // this build's last result. The first check of a
                                                     // column also runs the counting fit, which is
                                                     // untimed here too.
                                                     if (bitsHash(c.x) != counted(*f, rows).bits) {
                                                         // A benchmark's body can run several times, for
                                                         // calibration and repetitions. Comparing with the
                                                         // last entry keeps runs that follow one another from
                                                         // listing the name twice.
                                                         if (bitsDiffer().empty() || bitsDiffer().back() != name)
                                                             bitsDiffer().push_back(name);
                                                         state.SkipWithError(
                                                             "its result has other bits than the "
                                                             "counting build's");
                                                     }
                                                 }),
                    rows);
            }
            repeatFewer(benchmark::RegisterBenchmark(pavaName(family, rows).c_str(),
                                                     [=](benchmark::State& state) {
                                                         Column& c = column(*f, rows);
                                                         // Constructed outside the loop, so its setup for
                                                         // this number of rows is not part of the time.
                                                         LinearPava pava(rows);
                                                         for (auto _ : state) {
                                                             pava.fit(c.y.data(), c.w.data(), c.x.data(), rows);
                                                             benchmark::ClobberMemory();
                                                         }
                                                     }),
                        rows);
        }
    }
}

// Gathers the rows of both tables first, tallying goals along the way, and prints afterwards,
// since the column widths depend on all cells. A benchmark without a positive median counts as not
// run.
bool printGrowthTable(std::ostream& out, const MedianCollector& medians) {
    if (timedBuilds().empty()) return true;
    const GrowthBuild& first = timedBuilds().front();
    using Cells = std::array<std::string, 10>;
    // The first element is the heading, so a size of 1 after the loops means that no fit could be
    // compared.
    std::vector<Cells> table = {{"column", "rows", "build", "fit / linear PAVA", "medians", "rows summed per row",
                                 "ns per summed row", "passes: dense, whole-column, revisit", "/ " + first.label,
                                 "goals"}};
    std::vector<Cells> growth = {{"column", "build", "ratio at " + sizeName(kGrowthFrom), "ratio at the largest",
                                  "growth", "goal", "", "", "", ""}};
    int goals = 0, missed = 0;
    // Counts each goal that exists and returns the text for a missed one: a ratio of 1.62 against
    // 1.5 gives "MISSED ratio <= 1.5". Passing false and 0 to goalMark means that no spread
    // excuses a miss.
    auto mark = [&](double value, double goal, const std::string& what) -> std::string {
        if (goal <= 0) return "";
        ++goals;
        if (goalMark(value, goal, false, 0).empty()) return "";
        ++missed;
        return "MISSED " + what + " <= " + formatted("%g", goal);
    };
    for (const Family& family : families) {
        for (const GrowthBuild& build : timedBuilds()) {
            // Zero means that the size was not timed; both ratios are needed for a growth row.
            double from = 0, largest = 0;
            int32_t largestRows = 0;
            for (const int32_t rows : timedSizes()) {
                const double fit = medians.median(fitName(build, family, rows));
                const double pava = medians.median(pavaName(family, rows));
                if (fit <= 0 || pava <= 0) continue;
                const double ratio = fit / pava;
                const SummedRowsCount& count = counted(family, rows).count;
                const double summed = static_cast<double>(count.rows);
                const std::string passes = std::to_string(count.passes[0]) + ", " + std::to_string(count.passes[1]) +
                                           ", " + std::to_string(count.passes[2]);
                // Divides by the rows summed, not the column's rows: a fit of 2 ms that sums 8 *
                // 10^6 rows takes 0.25 ns for each, however long the column is.
                const double perRow = fit / summed;
                const double toFirst = fit / medians.median(fitName(first, family, rows));
                std::string goalsMissed = mark(ratio, ratioGoal(family, rows), "ratio");
                const std::string perRowMiss = mark(perRow, perRowGoal(family, rows), "ns per summed row");
                // Each build after the first may take up to 1.1 times the first one's time; the
                // first is not compared with itself.
                const std::string firstMiss = &build == &first ? "" : mark(toFirst, 1.1, "/ " + first.label);
                for (const std::string& miss : {perRowMiss, firstMiss})
                    if (!miss.empty()) goalsMissed += (goalsMissed.empty() ? "" : "; ") + miss;
                table.push_back({family.label, sizeName(rows), build.label, formatted("%.3g", ratio),
                                 duration(fit) + " / " + duration(pava), formatted("%.3g", summed / rows),
                                 formatted("%.3g", perRow), passes, &build == &first ? "" : formatted("%.3g", toFirst),
                                 goalsMissed});
                if (rows == kGrowthFrom) from = ratio;
                // Sizes come in ascending order, so the last assignment leaves the largest size
                // that ran.
                if (rows > kGrowthFrom) largest = ratio, largestRows = rows;
            }
            if (from > 0 && largest > 0) {
                // Ratios of 0.8 and then 1.1 give 1.375, above 1.25 and so a miss. It enters the
                // same tally as the goals of the single rows.
                const double grown = largest / from;
                const std::string miss = mark(grown, kGrowthGoal, "growth");
                growth.push_back({family.label, build.label, formatted("%.3g", from),
                                  formatted("%.3g", largest) + " (" + sizeName(largestRows) + ")",
                                  formatted("%.3g", grown), "<= " + formatted("%g", kGrowthGoal),
                                  miss.empty() ? "" : "MISSED", "", "", ""});
            }
        }
    }
    // With no rows there is nothing to print, but differing bits must still be reported to the
    // caller.
    if (table.size() == 1) return bitsDiffer().empty();
    auto print = [&](const std::vector<Cells>& cells, size_t columns) {
        // At least 3 wide, so that the rule under the heading has three dashes or more, as
        // Markdown tables commonly expect.
        std::vector<size_t> width(columns, 3);
        for (const Cells& row : cells)
            for (size_t k = 0; k < columns; ++k) width[k] = std::max(width[k], row[k].size());
        auto line = [&](const Cells& row) {
            for (size_t k = 0; k < columns; ++k)
                out << (k == 0 ? "| " : " | ") << row[k] << std::string(width[k] - row[k].size(), ' ');
            out << " |\n";
        };
        line(cells[0]);
        Cells rule;
        for (size_t k = 0; k < columns; ++k) rule[k] = std::string(width[k], '-');
        line(rule);
        for (size_t r = 1; r < cells.size(); ++r) line(cells[r]);
    };
    out << "\nGrowth with the column: one column a call, the fit beside the in-place linear PAVA in this run; "
           "the rows summed are the fit's own count (its counting build):\n\n";
    print(table, table[0].size());
    out << "\nGrowth of the ratio from " << sizeName(kGrowthFrom) << " rows to the largest size timed:\n\n";
    // Growth rows fill 7 of the 10 cells; the empty rest exists because both tables share the
    // Cells type.
    print(growth, 7);
    out << '\n' << goals - missed << " of " << goals << " growth goals met";
    if (missed > 0) out << "; " << missed << " missed, marked MISSED";
    out << ".\n";
    for (const std::string& name : bitsDiffer())
        out << "- " << name << " gave other bits than the counting build: its rows are left out.\n";
    return bitsDiffer().empty();
}

bool writeGrowthData(const std::string& file, const MedianCollector& medians) {
    std::ofstream data(file);
    if (!data) return false;
    // The titles, as gnuplot arrays that bench/growth.gp reads from the lines marked "#gnuplot: ".
    data << "#gnuplot: array family[" << std::size(families) << "] = [";
    for (const Family& family : families) data << (&family == families ? "" : ", ") << '"' << family.label << '"';
    // One title more than there are builds, for the linear PAVA, which closes the list. The order
    // must match the order of the times in each row below.
    data << "]; array curve[" << timedBuilds().size() + 1 << "] = [";
    for (const GrowthBuild& build : timedBuilds()) data << "\"fit, " << build.label << "\", ";
    data << "\"in-place linear PAVA\"]\n";
    data << "# rows, then ns per row of each build's fit and of the linear PAVA; one block per family\n";
    for (const Family& family : families) {
        for (const int32_t rows : timedSizes()) {
            std::vector<double> times;
            for (const GrowthBuild& build : timedBuilds())
                times.push_back(medians.median(fitName(build, family, rows)));
            times.push_back(medians.median(pavaName(family, rows)));
            // One absent time drops the whole row, since leaving out a single number would shift
            // the later ones under the wrong titles.
            if (*std::min_element(times.begin(), times.end()) <= 0) continue;  // not run
            data << rows;
            // The medians are in nanoseconds a call: 2500000 at 10^6 rows is written as 2.5.
            for (const double time : times) data << ' ' << time / rows;
            data << '\n';
        }
        // The last row has already ended its line, so these are two blank lines, which gnuplot
        // reads as the end of a data block.
        data << "\n\n";
    }
    // The stream remembers a failed write, so one test here covers the writes above.
    return static_cast<bool>(data);
}
