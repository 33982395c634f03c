// The table of the benchmark run: ratios of medians of benchmarks that ran
// side by side in the same run, each against its yardstick.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

struct RatioRow {
    std::string input;      // what was measured, e.g. "Gaussian, a = 1, n = 10^6"
    std::string measured;   // benchmark name of the numerator
    std::string yardstick;  // benchmark name of the denominator
    std::string ratio;      // what the ratio is, e.g. "projection / memcpy"
    std::string goal;       // e.g. "<= 1.4", empty if none
};

// Prints the runs as the console reporter does and keeps each benchmark's
// median CPU time per iteration.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override;
    // The median of benchmark `name`, or a negative value if it did not run.
    double median(const std::string& name) const;

private:
    std::map<std::string, double> medians_;
};

// Writes the rows as a Markdown table; a row whose benchmarks did not run
// (filtered out) is left out.
void printRatioTable(std::ostream& out, const std::vector<RatioRow>& rows,
                     const MedianCollector& medians);
