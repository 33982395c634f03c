#include "ratio_table.h"

#include <cstdio>

void MedianCollector::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // A single repetition has no aggregates: its one time is the median.
        const bool single = run.repetitions <= 1 && run.run_type == Run::RT_Iteration;
        if (!run.error_occurred && (run.aggregate_name == "median" || single))
            medians_[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
}

double MedianCollector::median(const std::string& name) const {
    const auto found = medians_.find(name);
    return found == medians_.end() ? -1.0 : found->second;
}

void printRatioTable(std::ostream& out, const std::vector<RatioRow>& rows,
                     const MedianCollector& medians) {
    out << "| input | ratio of medians | measured | goal |\n|---|---|---:|---|\n";
    for (const RatioRow& row : rows) {
        const double measured = medians.median(row.measured);
        const double yardstick = medians.median(row.yardstick);
        if (measured <= 0 || yardstick <= 0) continue;
        char value[32];
        std::snprintf(value, sizeof value, "%.3g", measured / yardstick);
        out << "| " << row.input << " | " << row.ratio << " | " << value << " | " << row.goal
            << " |\n";
    }
}
