// Both cores against their yardsticks, side by side in one run, and the
// table of ratios of medians that scripts/bench prints. Run through
// scripts/bench, or build/bin/benchmarks with Google Benchmark's flags. Each
// section of the benchmarks is a file of its own (timed_work.h lists them).
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "machine.h"
#include "ratio_table.h"
#include "timed_work.h"

// Takes --runs_out=FILE out of the arguments: Google Benchmark's own output
// (its context, warnings and every run) then goes to FILE, and only the table
// to standard output.
std::string runsFile(int& argc, char** argv) {
    const std::string flag = "--runs_out=";
    std::string file;
    int kept = 1;
    for (int k = 1; k < argc; ++k) {
        if (std::strncmp(argv[k], flag.c_str(), flag.size()) == 0) file = argv[k] + flag.size();
        else argv[kept++] = argv[k];
    }
    argc = kept;
    return file;
}

int main(int argc, char** argv) {
    const std::string runs = runsFile(argc, argv);
    registerProjection();
    registerFit();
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
    return bitsDiffer().empty() ? 0 : 1;
}
