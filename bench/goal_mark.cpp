/*
 * Checks in turn for a met or absent goal, a clear miss, and last a tie, its bound in percent.
 */
#include "goal_mark.h"

#include <cstdio>

std::string goalMark(double ratio, double goal, bool tiesWithinSpread, double relativeError) {
    if (goal <= 0 || ratio <= goal) return "";
    if (!tiesWithinSpread || ratio > goal * (1 + 2 * relativeError)) return "MISSED";
    char bound[32];
    std::snprintf(bound, sizeof bound, "%.2g", 200 * relativeError);
    return std::string("within spread (+-") + bound + "%)";
}
