// What every section of the benchmarks shares: the table's rows and notes,
// registration, the builds of the cores timed, and the check that the same
// work gives the same bits in each; and the sections themselves.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "build_cores.h"
#include "ratio_table.h"

// The rows of the table of ratios, in the order the sections add them.
std::vector<RatioRow>& tableRows();

// Said under the table, when a benchmark named `prefix`... ran: what was
// left out, and why.
struct TableNote {
    std::string prefix, text;
};

std::vector<TableNote>& tableNotes();

// A size as the table writes it: 10^k for a power of ten, else its digits.
std::string sizeName(size_t n);

void registerTimed(const std::string& name, std::function<void(benchmark::State&)> body);

// A build of the cores: the Release build the benchmarks are linked with,
// or the same sources compiled with users' flags (-O2), loaded beside it.
struct Build {
    const char* key;    // in benchmark names
    const char* label;  // in the table
    const char* flags;  // the compiler and its flags
    const BuildCores& cores() const;
};

extern const Build releaseBuild;
extern const Build userBuild;
extern const Build* const builds[2];

// Results that came out with other bits than the first result of the same
// work (another build, or another path of a choice), each named once.
std::vector<std::string>& bitsDiffer();

// Checks, outside the timing, that `n` doubles from benchmark `name` have the
// bits of the first result kept under `work`; an error of the benchmark
// where not, which the table reports.
void checkBits(benchmark::State& state, const std::string& name, const std::string& work, const double* x, size_t n);

// The sections of the benchmarks, each in a file of its own: each registers
// its benchmarks and adds its rows (and notes) to the table.
void registerProjection();  // projection.cpp
void registerFit();         // fit.cpp
void registerChoices();     // choices.cpp
void registerFloors();      // floors.cpp
void registerGateways();    // gateways.cpp
