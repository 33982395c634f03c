/*
 * Gathers the median CPU time of each benchmark and its standard error while the console reporter
 * prints the runs, then sets pairs of medians against each other in a Markdown table. ReportRuns
 * fills two maps keyed by benchmark name, in nanoseconds, and printRatioTable looks both sides of
 * a row up there, so it must be called after the runs. A name without a median reads as -1 and
 * drops its row. The marks come from goalMark, and the closing line counts them by their text.
 */
#include "ratio_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "goal_mark.h"

bool MedianCollector::ReportContext(const Context& context) {
    // The context goes to the error stream: caught on its way to look for
    // the library's warning about its own build.
    std::ostream& errors = GetErrorStream();
    // A local stream, so the error stream has to be put back before returning; the text caught is
    // then passed on to it unchanged.
    std::ostringstream caught;
    SetErrorStream(&caught);
    const bool result = ConsoleReporter::ReportContext(context);
    SetErrorStream(&errors);
    errors << caught.str();
    libraryBuiltAsDebug_ = caught.str().find("built as DEBUG") != std::string::npos;
    return result;
}

void MedianCollector::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // A single repetition has no aggregates: its one time is the median.
        const bool single = run.repetitions <= 1 && run.run_type == Run::RT_Iteration;
        if (run.error_occurred) continue;
        // The reported time is per iteration in the run's own unit, and the multiplier is that
        // unit's number per second: 2.5 ms becomes 2.5 * 1e9 / 1000 = 2.5e6 ns.
        const double nanoseconds = run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (run.aggregate_name == "median" || single) medians_[run.run_name.function_name] = nanoseconds;
        // With 9 repetitions and a standard deviation of 30 ns, the error kept is 1.2533 * 30 / 3,
        // about 12.5 ns.
        if (run.aggregate_name == "stddev" && run.repetitions > 1)
            errors_[run.run_name.function_name] = 1.2533 * nanoseconds / std::sqrt(run.repetitions);
    }
}

double MedianCollector::relativeError(const std::string& name) const {
    const auto found = errors_.find(name);
    const double middle = median(name);
    return found == errors_.end() || middle <= 0 ? 0.0 : found->second / middle;
}

double MedianCollector::median(const std::string& name) const {
    const auto found = medians_.find(name);
    return found == medians_.end() ? -1.0 : found->second;
}

bool MedianCollector::ranAny(const std::string& prefix) const {
    // The map is ordered, so if any name begins with the prefix, the first one not less than it
    // does.
    const auto next = medians_.lower_bound(prefix);
    return next != medians_.end() && next->first.compare(0, prefix.size(), prefix) == 0;
}

namespace {

std::string formatted(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A count to three digits, as 2.08e7 beyond a million.
std::string amount(double count) {
    if (count < 1e6) return formatted("%.0f", count);
    // 20812345 has exponent 7 and is written as 2.08e7.
    const int exponent = static_cast<int>(std::floor(std::log10(count)));
    return formatted("%.3g", count / std::pow(10.0, exponent)) + "e" + std::to_string(exponent);
}

}  // namespace

std::string duration(double nanoseconds) {
    const char* units[] = {"ns", "us", "ms", "s"};
    int unit = 0;
    // 1500000 ns is divided twice and comes out as 1.5 ms; times beyond 1000 s stay in seconds.
    for (; unit < 3 && nanoseconds >= 1000; ++unit) nanoseconds /= 1000;
    return formatted("%.3g ", nanoseconds) + units[unit];
}

void printRatioTable(std::ostream& out, const std::vector<RatioRow>& rows,
                     const MedianCollector& medians) {
    using Cells = std::array<std::string, 6>;
    std::vector<Cells> table = {{"input", "ratio of medians", "measured", "medians", "goal", ""}};
    int goals = 0, missed = 0, ties = 0;
    for (const RatioRow& row : rows) {
        const double measured = medians.median(row.measured);
        if (measured <= 0) continue;
        // The count is asked for only after the numerator is known to have run, as its work would
        // otherwise be wasted.
        const double yardstick = row.count ? row.count() : medians.median(row.yardstick);
        if (yardstick <= 0) continue;
        const double ratio = measured / yardstick;
        const std::string against =
            row.count ? amount(yardstick) + " " + row.countUnit : duration(yardstick);
        std::string goal, mark;
        if (row.goal > 0) {
            goal = "<= " + formatted("%g", row.goal) + (row.goalNote.empty() ? "" : " ") +
                   row.goalNote;
            ++goals;
            // The relative errors of the two sides combine as a root of squares: 3% and 4% give
            // 5%.
            const double error = std::hypot(medians.relativeError(row.measured), medians.relativeError(row.yardstick));
            mark = goalMark(ratio, row.goal, row.tiesWithinSpread, error);
            missed += mark == "MISSED" ? 1 : 0;
            // A mark that is neither empty nor MISSED is a tie, and ties count among the goals met
            // below.
            ties += !mark.empty() && mark != "MISSED" ? 1 : 0;
        }
        // Three digits, or as many more as show a missed goal above it.
        std::string figure = formatted("%.3g", ratio);
        // For a goal of 1.4, a ratio of 1.4004 would read as 1.4 with three or four digits, so it
        // is printed with five.
        for (int digits = 4; ratio > row.goal && row.goal > 0 && digits <= 6 && std::stod(figure) <= row.goal;
             ++digits)
            figure = formatted(("%." + std::to_string(digits) + "g").c_str(), ratio);
        table.push_back({row.input, row.ratio, figure,
                         duration(measured) + " / " + against, goal, mark});
    }
    std::array<size_t, 6> width;
    // At least three dashes per column in the rule, even where the last column is empty.
    width.fill(3);
    for (const Cells& cells : table)
        for (size_t k = 0; k < cells.size(); ++k) width[k] = std::max(width[k], cells[k].size());
    const auto line = [&](const Cells& cells) {
        for (size_t k = 0; k < cells.size(); ++k) {
            // The figures are right-aligned, as the header row says.
            const std::string pad(width[k] - cells[k].size(), ' ');
            out << (k == 0 ? "| " : " | ") << (k == 2 ? pad + cells[k] : cells[k] + pad);
        }
        out << " |\n";
    };
    line(table[0]);
    // The colon that right-aligns the figures takes the place of one dash, so the rule keeps the
    // column's width.
    Cells rule;
    for (size_t k = 0; k < rule.size(); ++k)
        rule[k] = std::string(width[k] - (k == 2 ? 1 : 0), '-') + (k == 2 ? ":" : "");
    line(rule);
    for (size_t r = 1; r < table.size(); ++r) line(table[r]);
    out << '\n' << goals - missed << " of " << goals << " goals met";
    if (missed == 1) out << "; the one missed is marked MISSED";
    if (missed > 1) out << "; the " << missed << " missed are marked MISSED";
    if (ties > 0)
        out << "; " << ties << (ties == 1 ? " choice, marked" : " choices, marked")
            << " \"within spread\", above 1 by less than twice the standard error of the ratio (the figure"
            << " given): its sides time the same in this run";
    out << ".\n";
}
