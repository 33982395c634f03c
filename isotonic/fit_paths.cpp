// The choice of a fit's paths from the build and the processor; changes no bit.
#include "../common/exact_arithmetic.h"

#include "fit_paths.h"

#include "../common/cpu_features.h"

Processor thisProcessor() { return {processorHasAvx2()}; }

bool runsOn(const FitPaths& paths, const Processor& processor) {
    const bool fourLanes = paths.densePass == DensePassPath::fourLanes;
    const bool binades = paths.lastRunSums != LastRunSums::rowByRow;
    return (!fourLanes || (kFourLanesBuilt && processor.avx2)) && (!binades || (kBinadeSumsBuilt && processor.avx2));
}

FitPaths fastestPathsOn(const Processor& processor) {
    // Four lanes take 0.6 to 0.9 times as long as two on passes that
    // replace a run every few dozen rows, built -O3 and built -O2 (AMD
    // EPYC, Zen 3 and family 25 model 17; the bench's choice rows time both
    // on the machine at hand): with two lanes, a division per row in
    // 128-bit vectors and two chains of additions limit the pass; with
    // four, one 256-bit division serves four rows and four chains overlap.
    // The sums in binades run wherever they can.
    FitPaths paths{DensePassPath::fourLanes, RevisitSums::chosen, LastRunSums::chosen};
    if (!runsOn({DensePassPath::fourLanes, RevisitSums::chosen, LastRunSums::rowByRow}, processor))
        paths.densePass = DensePassPath::twoLanes;
    if (!runsOn({DensePassPath::twoLanes, RevisitSums::chosen, LastRunSums::chosen}, processor))
        paths.lastRunSums = LastRunSums::rowByRow;
    return paths;
}
