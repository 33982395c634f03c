#include "project_simplex.h"

#include <memory>

// Condat's method: the threshold tau is found without sorting, by a forward
// pass that keeps a running estimate over a candidate list, a backward pass
// over the entries it set aside, and elimination scans until one drops
// nothing. Every step is evaluated in a fixed order so that results are
// reproducible to the bit; comparisons with a NaN count as "not greater".
void projectSimplex(const double* source, double* destination, uint32_t n, double a) {
    if (n == 0) return;
    const double* y = source;

    // Into a distinct destination the destination itself is the scratch list:
    // the output pass reads only y and tau and overwrites every slot.
    std::unique_ptr<double[]> heap;
    if (source == destination) heap.reset(new double[n]);
    double* list = heap ? heap.get() : destination;

    // list[0 .. setAside] are set-aside entries; list[first .. first+length-1]
    // is the candidate list.
    list[0] = y[0];
    int32_t count = 1;
    int32_t setAside = -1;
    double tau = y[0] - a;

    for (uint32_t i = 1; i < n; ++i) {
        const double value = y[i];
        if (!(value > tau)) continue;
        list[count] = value;
        tau = tau + (value - tau) / static_cast<double>(count - setAside);
        if (value - a >= tau) {
            tau = value - a;
            setAside = count - 1;
        }
        ++count;
    }

    int32_t first = setAside + 1;
    int32_t length = count - first;
    // Readmitted entries go in front of the list; the slot written is never
    // below the one read, so no entry still to be visited is overwritten.
    for (int32_t j = setAside; j >= 0; --j) {
        const double value = list[j];
        if (value > tau) {
            list[--first] = value;
            ++length;
            tau = tau + (value - tau) / static_cast<double>(length);
        }
    }

    for (bool dropped = true; dropped;) {
        const int32_t scanned = length;
        int32_t kept = 0;
        for (int32_t k = 0; k < scanned; ++k) {
            const double value = list[first + k];
            if (value > tau) {
                list[first + kept] = value;
                ++kept;
            } else {
                // The divisor is the number of entries left once this one is
                // dropped; dropping the last one divides by zero, giving +Inf
                // or NaN as IEEE 754 says, and the output pass uses that.
                tau = tau + (tau - value) / static_cast<double>(kept + scanned - 1 - k);
            }
        }
        dropped = kept != scanned;
        length = kept;
    }

    // Elements not greater than tau, and every unordered comparison, give +0.
    for (uint32_t i = 0; i < n; ++i) {
        const double value = y[i];
        destination[i] = value > tau ? value - tau : 0.0;
    }
}
