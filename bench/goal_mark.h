// The mark the benchmarks' table gives a ratio against its goal.
#pragma once

#include <string>

// "" for a ratio that meets its goal (or has none: goal 0), "MISSED" for one
// above it. For the two sides of a choice (`tiesWithinSpread`), whose times
// may be the same, a ratio above the goal by less than twice
// `relativeError`, the standard error of the ratio relative to it, says
// nothing about which side is the faster: it is marked "within spread
// (+-x%)", x being that bound, and counts as met.
std::string goalMark(double ratio, double goal, bool tiesWithinSpread, double relativeError);
