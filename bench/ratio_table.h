// The table of the benchmark run: ratios of medians of benchmarks that ran
// side by side in the same run, each against its yardstick, with the medians
// themselves and a mark on every ratio that misses its goal.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct RatioRow {
    RatioRow(std::string inputName, std::string measuredName, std::string yardstickName, std::string ratioName,
             double goalValue = 0, std::string note = "")
        : input(std::move(inputName)), measured(std::move(measuredName)), yardstick(std::move(yardstickName)),
          ratio(std::move(ratioName)), goal(goalValue), goalNote(std::move(note)) {}

    std::string input;      // what was measured, e.g. "Gaussian, a = 1, n = 10^6"
    std::string measured;   // benchmark name of the numerator
    std::string yardstick;  // benchmark name of the denominator, empty for `count`
    std::string ratio;      // what the ratio is, e.g. "projection / memcpy"
    double goal;            // the largest ratio that meets the goal; 0 if none
    std::string goalNote;   // said after the goal, e.g. "(50x faster)"
    // Instead of a yardstick: the count that the numerator's time in
    // nanoseconds is divided by, asked only once the numerator has run.
    std::function<double()> count;
    std::string countUnit;  // what `count` counts, e.g. "rows summed"
    // The two sides of a choice, whose times may be the same: see goalMark.
    bool tiesWithinSpread = false;
};

// Prints the runs as the console reporter does (to its own stream, a file
// if asked), keeps each benchmark's median CPU time per iteration, and notes
// whether the benchmark library says it was built without optimisation.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    // The median of benchmark `name` in nanoseconds, or a negative value if
    // it did not run.
    double median(const std::string& name) const;
    // The standard error of that median relative to it, from the spread of
    // the benchmark's repetitions (1.25 standard deviations over the square
    // root of their number, as for normally spread times); 0 if unknown.
    double relativeError(const std::string& name) const;
    // Whether any benchmark whose name begins with `prefix` ran.
    bool ranAny(const std::string& prefix) const;
    // Whether the library printed its warning that it was built as DEBUG.
    bool libraryBuiltAsDebug() const { return libraryBuiltAsDebug_; }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> errors_;  // standard errors of the medians, in nanoseconds
    bool libraryBuiltAsDebug_ = false;
};

// A time in nanoseconds, to three digits in the unit that suits it.
std::string duration(double nanoseconds);

// Writes the rows as a Markdown table with aligned columns, then a line that
// counts the goals met; a row whose benchmarks did not run (filtered out) is
// left out.
void printRatioTable(std::ostream& out, const std::vector<RatioRow>& rows,
                     const MedianCollector& medians);
