// The processor and its dispatched features, as the table's header names them.
#include "machine.h"

#include <fstream>
#include <map>
#include <sstream>

#include "fit_paths.h"

namespace {

// The fields of the first processor in /proc/cpuinfo, by name.
std::map<std::string, std::string> firstProcessor() {
    std::map<std::string, std::string> fields;
    std::ifstream info("/proc/cpuinfo");
    // The blank line after the first processor's block ends the loop, so later processors never
    // overwrite its fields. A file that cannot be opened leaves the map empty, which processorName
    // tests for.
    for (std::string line; std::getline(info, line) && !line.empty();) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Names are padded before the colon: "cpu family\t: 25" is stored as "cpu family" with the
        // value "25".
        const size_t end = line.find_last_not_of(" \t", colon - 1);
        const size_t value = line.find_first_not_of(' ', colon + 1);
        fields[line.substr(0, end + 1)] = value == std::string::npos ? "" : line.substr(value);
    }
    return fields;
}

}  // namespace

std::string processorName() {
    std::map<std::string, std::string> fields = firstProcessor();
    if (fields.empty()) return "not named by the system (no /proc/cpuinfo)";
    std::ostringstream name;
    // Indexing the map gives an empty string for a field the system left out, so the text then has
    // a gap instead of failing.
    name << "vendor " << fields["vendor_id"] << ", family " << fields["cpu family"] << ", model "
         << fields["model"] << ", model name " << fields["model name"];
    return name.str();
}

std::string dispatchedFeatures() {
    const FitPaths paths = detectedPaths();
    const bool fourLanes = paths.denseLanes == 4;
    const bool binades = paths.binadeSums;
    return std::string("AVX2: ") + (thisProcessor().avx2 ? "yes" : "no") + " (" +
           (fourLanes ? "four-lane" : "two-lane") + " dense passes, long runs' sums " +
           (binades ? "in binades" : "row by row") + ")";
}
