// How the fit's time grows with the column: one column of 10^4 to 10^7 rows of four
// families, timed beside the in-place linear PAVA in the same run, with the rows its
// passes sum counted by the fit itself.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "build_cores.h"
#include "ratio_table.h"

// A build of the cores whose fit is timed.
struct GrowthBuild {
    std::string key;    // in benchmark names
    std::string label;  // in the table
    std::function<const BuildCores&()> cores;
};

// Registers the growth benchmarks for each build (the first is the one the
// others are compared with), up to 10^7 rows, or 10^6 when `quick`.
void registerGrowth(const std::vector<GrowthBuild>& builds, bool quick);

// Prints the growth table of the benchmarks that ran (nothing if none did),
// with a goal row per family and build: the ratio to the linear PAVA at the
// largest size at most 1.25 times the ratio at 10^5 rows. Returns whether
// every build's results had the counting build's bits.
bool printGrowthTable(std::ostream& out, const MedianCollector& medians);

// Writes the times per row that the picture draws (bench/growth.gp): the
// titles in a line for gnuplot, then one block per family, separated by two
// blank lines, each row "rows, then ns per row of each build's fit, then of
// the linear PAVA".
bool writeGrowthData(const std::string& file, const MedianCollector& medians);
