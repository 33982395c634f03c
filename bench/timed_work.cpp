// The table's rows and notes, registration, the builds timed and the check of their bits.
#include "timed_work.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string_view>

#include "host.h"

std::vector<RatioRow>& tableRows() {
    static std::vector<RatioRow> rows;
    return rows;
}

std::vector<TableNote>& tableNotes() {
    static std::vector<TableNote> notes;
    return notes;
}

std::string sizeName(size_t n) {
    int exponent = 0;
    size_t k = n;
    // 1000 is divided down to 1 in three steps and gives 10^3; 2000 stops at 2 and keeps its
    // digits.
    for (; k > 1 && k % 10 == 0; k /= 10) ++exponent;
    return k == 1 ? "10^" + std::to_string(exponent) : std::to_string(n);
}

void registerTimed(const std::string& name, std::function<void(benchmark::State&)> body) {
    benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) { body(state); });
}

const Build releaseBuild{"fast", "Release build", RELEASE_BUILD_FLAGS};
const Build userBuild{"fast-O2", "-O2 build", USER_BUILD_FLAGS};
// The Release build comes first, so its benchmarks are registered ahead of the other build's.
const Build* const builds[2] = {&releaseBuild, &userBuild};

namespace {

// The user-flags build's cores, from the library beside this executable,
// loaded on first use; nothing runs without them.
const BuildCores& userBuildCores() {
    static const BuildCores* cores = static_cast<const BuildCores*>(
        entryOfLibraryBeside("user_build_cores.so", kUserBuildCoresSymbol, "the -O2 build of the cores"));
    return *cores;
}

}  // namespace

const void* entryOfLibraryBeside(const std::string& file, const char* symbol, const std::string& what) {
    std::string path = host::pluginPath("user_build_cores");
    // Only the directory of the plugin's path is used; the name after the last slash is replaced
    // by `file`.
    path = path.substr(0, path.find_last_of('/') + 1) + file;
    // RTLD_LOCAL keeps the library's symbols from serving later loads. The handle is never closed,
    // because the entry returned points into the library.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::cerr << "Cannot load " << what << ": " << dlerror() << '\n';
        std::exit(1);
    }
    using Entry = const void* (*)();
    return reinterpret_cast<Entry>(dlsym(library, symbol))();
}

const BuildCores& Build::cores() const {
    static const BuildCores release = thisBuildsCores();
    // The build is told by its address, so a copy of releaseBuild would get the other build's
    // cores.
    return this == &releaseBuild ? release : userBuildCores();
}

std::vector<std::string>& bitsDiffer() {
    static std::vector<std::string> differ;
    return differ;
}

void checkBits(benchmark::State& state, const std::string& name, const std::string& work, const double* x, size_t n) {
    static std::map<std::string, size_t> first;
    // A hash stands for the result, so that 80 MB need not be kept at n = 10^7. It covers the raw
    // bytes: 0.0 and -0.0 count as different.
    const size_t hash =
        std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(x), n * sizeof *x));
    // emplace leaves an existing entry alone, so the first result stays the reference.
    const auto kept = first.emplace(work, hash).first;
    if (kept->second == hash) return;
    if (std::find(bitsDiffer().begin(), bitsDiffer().end(), name) == bitsDiffer().end()) bitsDiffer().push_back(name);
    // ReportRuns passes over runs with an error, so this one adds no median.
    state.SkipWithError("its result has other bits than the same work in another build or path");
}
