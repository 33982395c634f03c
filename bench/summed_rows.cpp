#include "summed_rows.h"

#include <algorithm>

// The passes use the plain operators: they give the straightforward form's
// values wherever no NaN comes out, and the bits of a NaN change no
// comparison, so the runs and the count are the straightforward form's.
int64_t rowsSummedByPasses(const double* y, const double* w, int32_t m,
                           std::vector<double>& scratch, int64_t* replacingPasses) {
    scratch.assign(y, y + m);
    double* v = scratch.data();
    int64_t rowsSummed = 0, passes = 0;
    for (bool replaced = true; replaced; passes += replaced ? 1 : 0) {
        replaced = false;
        for (int32_t first = 0, last = 0; first < m - 1; first = last + 1) {
            last = first;
            while (last < m - 1 && v[last] >= v[last + 1]) ++last;
            if (last == first || v[first] == v[last]) continue;
            double weight = 0.0, weighted = 0.0;
            for (int32_t i = first; i <= last; ++i) {
                weight += w[i];
                weighted += w[i] * v[i];
            }
            std::fill(v + first, v + last + 1, weighted / weight);
            rowsSummed += last - first + 1;
            replaced = true;
        }
    }
    if (replacingPasses) *replacingPasses = passes;
    return rowsSummed;
}
