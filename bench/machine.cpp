// The processor and its dispatched features, as the table's header names them.
#include "machine.h"

#include <fstream>
#include <map>
#include <sstream>

#include "../common/cpu_features.h"
#include "binade_sums.h"
#include "dense_pass.h"

namespace {

// The fields of the first processor in /proc/cpuinfo, by name.
std::map<std::string, std::string> firstProcessor() {
    std::map<std::string, std::string> fields;
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line) && !line.empty();) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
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
    name << "vendor " << fields["vendor_id"] << ", family " << fields["cpu family"] << ", model "
         << fields["model"] << ", model name " << fields["model name"];
    return name.str();
}

std::string dispatchedFeatures() {
    const bool avx2 = processorHasAvx2();
    std::string paths;
    if (densePassRuns(DensePassPath::fourLanes)) paths = "four-lane dense passes";
    if (binadeSumsRun()) paths += std::string(paths.empty() ? "" : ", ") + "sums in binades";
    return std::string("AVX2: ") + (avx2 ? "yes" : "no") + " (" +
           (paths.empty() ? "two-lane dense passes, sums row by row" : paths) + ")";
}
