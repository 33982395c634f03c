#include "../common/exact_arithmetic.h"

#include "project_simplex.h"

#include <algorithm>
#include <memory>

#include "admitted_blocks.h"
#include "simplex_lanes.h"

// Condat's method: the threshold tau is found without sorting, by a forward
// pass that keeps a running estimate over a candidate list, a backward pass
// over the entries it set aside, and elimination scans until one drops
// nothing; the output pass then writes y - tau above tau and +0 elsewhere.
// Every floating-point step is the one of the plain loop, in its order, so
// results are reproducible to the bit; comparisons with a NaN count as "not
// greater". The speed comes from testing several elements at once where
// most fail the test, and from not rereading what cannot be above tau.

namespace {

namespace lanes = simplex_lanes;

// From 8 MiB of result on, it is stored past the cache: nothing reads it back
// during the call. Measured on a 32 MiB shared cache, this costs nothing at
// 8 MiB and saves a third of the output pass from 16 MiB on.
constexpr uint32_t kStreamingElements = uint32_t{1} << 20;

// The scratch list S: list[0 .. setAside] are set-aside entries,
// list[first .. first + length - 1] the candidate list.
struct ScratchList {
    double* list;
    int32_t count = 1;      // entries stored by the forward pass
    int32_t setAside = -1;  // position of the last set-aside entry, -1 if none
    int32_t first = 0;
    int32_t length = 0;
};

// Forward pass: admits each y[i] > tau in order, resetting the list when
// y[i] - a reaches the new tau. Tau never falls during this pass, and once
// NaN it stays NaN, so an element that fails against tau at the start of its
// group fails against every later tau too: a group with no element above tau
// is skipped whole, the others are stepped through element by element.
double forwardPass(const double* y, uint32_t n, double a, ScratchList& s,
                   AdmittedBlocks& admitted) {
    double* const list = s.list;
    int32_t count = 1;
    int32_t setAside = -1;
    list[0] = y[0];
    double tau = y[0] - a;
    admitted.markElement(0);

    auto visit = [&](uint32_t i) {
        const double value = y[i];
        if (!(value > tau)) return;
        admitted.markElement(i);
        list[count] = value;
        tau = tau + (value - tau) / static_cast<double>(count - setAside);
        if (value - a >= tau) {
            tau = value - a;
            setAside = count - 1;
        }
        ++count;
    };

    uint32_t i = 1;
    for (; n - i >= kLaneGroup; i += kLaneGroup)
        if (lanes::anyGreater(y + i, tau))
            for (uint32_t k = 0; k < kLaneGroup; ++k) visit(i + k);
    for (; i < n; ++i) visit(i);

    s.count = count;
    s.setAside = setAside;
    return tau;
}

// Backward pass: readmits the set-aside entries above tau, last first, in
// front of the candidate list. The slot written is never below the one
// read, so no entry still to be visited is overwritten.
double readmitSetAside(ScratchList& s, double tau) {
    int32_t first = s.setAside + 1;
    int32_t length = s.count - first;
    for (int32_t j = s.setAside; j >= 0; --j) {
        const double value = s.list[j];
        if (value > tau) {
            s.list[--first] = value;
            ++length;
            tau = tau + (value - tau) / static_cast<double>(length);
        }
    }
    s.first = first;
    s.length = length;
    return tau;
}

// Elimination: scans the candidate list, compacting it in place, until a
// scan drops nothing. Tau only rises within a scan, so a group whose
// elements are all above tau is kept whole (keeping changes nothing).
double eliminate(ScratchList& s, double tau) {
    double* const entries = s.list + s.first;
    for (bool dropped = true; dropped;) {
        const int32_t scanned = s.length;
        int32_t kept = 0;
        for (int32_t k = 0; k < scanned;) {
            const int32_t end = std::min(k + kLaneGroup, scanned);
            if (end - k == kLaneGroup && lanes::allGreater(entries + k, tau)) {
                // Ascending copy: the destination never lies after the source.
                for (; k < end; ++k) entries[kept++] = entries[k];
                continue;
            }
            for (; k < end; ++k) {
                const double value = entries[k];
                if (value > tau) {
                    entries[kept++] = value;
                } else {
                    // The divisor is the number of entries left once this one
                    // is dropped; dropping the last one divides by zero,
                    // giving +Inf or NaN as IEEE 754 says, and the output
                    // pass uses that.
                    tau = tau + (tau - value) / static_cast<double>(kept + scanned - 1 - k);
                }
            }
        }
        dropped = kept != scanned;
        s.length = kept;
    }
    return tau;
}

// Output pass: y - tau above tau, +0 elsewhere and for every unordered
// comparison. Blocks with no admitted element are only zero-filled.
void writeProjection(const double* y, double* x, uint32_t n, double tau,
                     const AdmittedBlocks& admitted) {
    const bool stream = n >= kStreamingElements;
    const uint32_t blockSize = admitted.blockSize();
    for (uint32_t block = 0; block < admitted.blockCount();) {
        const bool computed = admitted.marked(block);
        uint32_t end = block + 1;
        while (end < admitted.blockCount() && admitted.marked(end) == computed) ++end;
        const uint32_t begin = block * blockSize;
        const uint32_t count =
            static_cast<uint32_t>(std::min(uint64_t{end} * blockSize, uint64_t{n}) - begin);
        if (computed)
            lanes::project(y + begin, x + begin, count, tau, stream);
        else
            lanes::fillZero(x + begin, count, stream);
        block = end;
    }
    if (stream) lanes::finishStreaming();
}

}  // namespace

void projectSimplex(const double* source, double* destination, uint32_t n, double a) {
    if (n == 0) return;

    // Into a distinct destination the destination itself is the scratch list:
    // the output pass reads only the source and tau, and comes last.
    std::unique_ptr<double[]> heap;
    if (source == destination) heap.reset(new double[n]);
    ScratchList scratch{heap ? heap.get() : destination};

    AdmittedBlocks admitted(n);
    double tau = forwardPass(source, n, a, scratch, admitted);
    tau = readmitSetAside(scratch, tau);
    tau = eliminate(scratch, tau);
    writeProjection(source, destination, n, tau, admitted);
}
