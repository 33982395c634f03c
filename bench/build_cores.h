// The entry points of one build of the cores that the benchmarks time: the
// Release build linked into them, or the copy compiled with users' flags and
// loaded beside it (bench/user_build_cores.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "dense_pass.h"
#include "fit_column.h"
#include "interleaved_sums.h"
#include "isotonic_columns.h"
#include "project_simplex.h"

struct BuildCores {
    void (*isotonicColumns)(MatrixView<double>&, const MatrixView<double>&, const MatrixView<double>&);
    void (*projectSimplex)(const double*, double*, uint32_t, double);
    void (*fitColumn)(double*, const double*, int32_t, const FitPolicy&);
    int64_t (*replaceRunsDensely)(double*, const double*, int32_t, const FitPolicy&, int, bool*);
    void (*sumRunsInterleaved)(const double*, const double*, RunToSum*, int32_t, const FitPolicy&, const ListedRuns*,
                               bool);
};

// The cores of the build that compiles this.
inline BuildCores thisBuildsCores() {
    return {isotonicColumns, projectSimplex, fitColumn, replaceRunsDensely, sumRunsInterleaved};
}

// What the library of the user-flags build exports, by name: the address of
// its BuildCores.
inline constexpr const char* kUserBuildCoresSymbol = "userBuildCores";

// What the entry point `symbol` of the library `file`, beside this
// executable, returns (a copy of the cores built otherwise); loaded on
// first call, and the run ends, naming `what`, if it cannot be.
const void* entryOfLibraryBeside(const std::string& file, const char* symbol, const std::string& what);
