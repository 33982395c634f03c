// The one symbol of the cores compiled a second time with users' flags, into
// a library the benchmarks load beside their own Release cores: everything
// else in it is hidden, so neither build's functions stand in for the other's.
#include "../common/exact_arithmetic.h"

#include "build_cores.h"

extern "C" __attribute__((visibility("default"))) const BuildCores* userBuildCores() {
    static const BuildCores cores = thisBuildsCores();
    return &cores;
}
