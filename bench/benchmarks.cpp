// Both cores against their yardsticks, side by side in one run, and the
// table of ratios of medians that scripts/bench prints. Run through
// scripts/bench, or build/bin/benchmarks with Google Benchmark's flags. Each
// section of the benchmarks is a file of its own (timed_work.h lists them).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "growth.h"
#include "machine.h"
#include "ratio_table.h"
#include "timed_work.h"

// Takes --NAME=VALUE (or --NAME alone: an empty value) out of the arguments
// and returns whether it was there, its value in `value`.
bool takeFlag(int& argc, char** argv, const std::string& name, std::string& value) {
    const std::string flag = "--" + name;
    bool found = false;
    int kept = 1;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == flag || arg.compare(0, flag.size() + 1, flag + "=") == 0) {
            found = true;
            value = arg.size() > flag.size() ? arg.substr(flag.size() + 1) : "";
        } else {
            argv[kept++] = argv[k];
        }
    }
    argc = kept;
    return found;
}

// --runs_out=FILE: Google Benchmark's own output (its context, warnings and
// every run) goes to FILE, and only the tables to standard output.
// --growth_out=FILE: the growth benchmarks' times per row go to FILE, for
// bench/growth.gp. --quick: the growth benchmarks stop at 10^6 rows.
int main(int argc, char** argv) {
    std::string runs, growthData, unused;
    takeFlag(argc, argv, "runs_out", runs);
    takeFlag(argc, argv, "growth_out", growthData);
    const bool quick = takeFlag(argc, argv, "quick", unused);
    registerProjection();
    registerFit();
    std::vector<GrowthBuild> growthBuilds;
    for (const Build* build : builds)
        growthBuilds.push_back({build->key, build->label, [build]() -> const BuildCores& { return build->cores(); }});
    registerGrowth(growthBuilds, quick);
    registerChoices();
    registerFloors();
    registerGateways();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianCollector medians(benchmark::ConsoleReporter::OO_Tabular);
    std::ofstream runsOut;
    if (!runs.empty()) {
        runsOut.open(runs);
        if (!runsOut) {
            std::cerr << "Cannot write the runs to " << runs << ".\n";
            return 1;
        }
        medians.SetOutputStream(&runsOut);
        medians.SetErrorStream(&runsOut);
    }
    std::cout << "Processor: " << processorName() << ".\nWhat the dispatch reads: "
              << dispatchedFeatures() << ".\n";
    for (const Build* build : builds) std::cout << build->label << ": " << build->flags << ".\n";
    std::cout << '\n';
    benchmark::RunSpecifiedBenchmarks(&medians);
    std::cout << "Ratios of median CPU times per call, measured side by side in this run "
                 "(medians: numerator / yardstick):\n\n";
    printRatioTable(std::cout, tableRows(), medians);
    const bool growthBitsSame = printGrowthTable(std::cout, medians);
    if (!growthData.empty() && !writeGrowthData(growthData, medians)) {
        std::cerr << "Cannot write the growth data to " << growthData << ".\n";
        return 1;
    }
    std::cout << '\n';
    for (const TableNote& note : tableNotes())
        if (medians.ranAny(note.prefix)) std::cout << "- " << note.text << '\n';
    for (const std::string& name : bitsDiffer())
        std::cout << "- " << name << " gave other bits than the same work in another build or "
                     "path: its rows are left out.\n";
    if (medians.libraryBuiltAsDebug())
        std::cout << "- Google Benchmark warns that it was \"built as DEBUG\": this is the "
                     "distribution's build of the benchmark library (Debian's libbenchmark), "
                     "not of this project, whose benchmarks and cores are built in Release. "
                     "It does not slow the timed code.\n";
    benchmark::Shutdown();
    return bitsDiffer().empty() && growthBitsSame ? 0 : 1;
}
