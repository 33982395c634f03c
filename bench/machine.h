// What the table's header says of the machine a run is on: the processor
// as the operating system names it, and the features the cores' dispatch
// reads there.
#pragma once

#include <string>

// "vendor AuthenticAMD, family 25, model 17, model name AMD EPYC", from
// /proc/cpuinfo (or what of it the system gives).
std::string processorName();

// Each of the processor's features that the dispatch of either build reads,
// and the paths it takes there, e.g. "AVX2: yes (four-lane dense passes,
// long runs' sums in binades)".
std::string dispatchedFeatures();
