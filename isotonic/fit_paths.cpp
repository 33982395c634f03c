// The choice of a fit's path set from the table, the build and the processor; changes no bit.
#include "../common/exact_arithmetic.h"

#include "fit_paths.h"

#include "../common/cpu_features.h"

const PathSet* pathSetOf(const FitPaths& paths) {
    for (const PathSet& set : kPathSets)
        if (set.paths == paths) return &set;
    return nullptr;
}

Processor thisProcessor() { return {processorHasAvx2()}; }

bool runsOn(const FitPaths& paths, const Processor& processor) {
    const PathSet* set = pathSetOf(paths);
    return set && set->built && (!set->needsAvx2 || processor.avx2);
}

FitPaths fastestPathsOn(const Processor& processor) {
    for (const PathSet& set : kPathSets)
        if (runsOn(set.paths, processor)) return set.paths;
    return kPathSets[kPathSetCount - 1].paths;
}
