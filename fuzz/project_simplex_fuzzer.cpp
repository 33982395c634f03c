// projectSimplex on arbitrary doubles and radii: it never fails, gives the
// same bits in place as into a distinct buffer, and the same bits as the
// straightforward form; on finite data whose radius is not lost against the
// largest element, every element is non-negative and the elements sum to
// the radius within the bound on rounding of simplexSumBound.
//
// An input that describes its array by a generator (generated_arrays.h)
// gets up to 1.25 * 2^20 elements: lengths that cut the array into 4097
// admitted-element blocks, and lengths about 2^20, where the output is
// streamed past the cache, are chosen as often as any other.
#include <algorithm>
#include <vector>

#include "fuzz_input.h"
#include "generated_arrays.h"
#include "project_simplex.h"
#include "reference_cores.h"

namespace {

constexpr uint32_t mostElements = 4096;

// How far sum(x), a running total in index order, may lie from a, for n
// finite elements of largest magnitude M and a radius a with M - a < M
// (largest element M), u the unit roundoff 2^-53 and eta = 2^-1075, the
// largest error of a quotient rounded into the subnormal range.
//
// Exactly, tau = (S - a) / L over the L candidates of sum S; each update of
// tau keeps this, so the defect F = S - a - L tau is 0 in exact arithmetic
// and sum(x) - a = F at the end. Rounding changes F only through tau's
// updates: the difference d = y - tau (|d| <= D = 2M + a), its quotient by
// the count c, and the sum tau + d / c (|tau| <= T = M + a) err by at most
// (2u + u^2) |d| / c + eta + u |tau|, which the new list of c entries turns
// into c times as much in F. There are fewer than 4n updates (n - 1
// admissions, n - 1 readmissions, 2n - 1 drops), so, with some room for the
// (1 + u) factors and for tau's own drift,
//     |F| <= E = 4n (3u D + n (2u T + eta)).
// The n subtractions y - tau and the running total of the k <= n kept
// elements, all non-negative, add at most (n + 1) u (a + |F|) (1.01), so
//     |sum(x) - a| <= E + 1.01 (n + 1) u (a + E).
// The n^2 term is the rounding of tau at every update, multiplied by the
// list's length: on a sorted input it accumulates (see the README).
//
// The bound is computed in long double, whose range holds eta and whose
// own rounding the last factor covers.
long double simplexSumBound(uint32_t n, double a, double largestMagnitude) {
    const long double u = std::ldexp(1.0L, -53);
    const long double eta = std::ldexp(1.0L, -1075);
    const long double count = n;
    const long double T = static_cast<long double>(largestMagnitude) + a;
    const long double D = 2 * static_cast<long double>(largestMagnitude) + a;
    const long double E = 4 * count * (3 * u * D + count * (2 * u * T + eta));
    return (E + 1.01L * (count + 1) * u * (a + E)) * (1 + std::ldexp(1.0L, -20));
}

void checkProjection(const std::vector<double>& y, double a);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (describesGenerated(data, size)) {
        FuzzInput input(data + 1, size - 1);
        const Description d = readDescription(input);
        const uint32_t n = generatedVectorLength(input.byte(), d.length);
        const double a = input.value(input.flag());
        checkProjection(generatedValues(d, n), a);
        return 0;
    }
    FuzzInput input(data, size);
    const bool anyBits = input.flag();
    const double a = input.value(input.flag());
    std::vector<double> y;
    while (input.remaining() > 0 && y.size() < mostElements) y.push_back(input.value(anyBits));
    checkProjection(y, a);
    return 0;
}

namespace {

void checkProjection(const std::vector<double>& y, double a) {
    const auto n = static_cast<uint32_t>(y.size());

    const std::vector<double> source = y;
    std::vector<double> x(n, -1.0);
    projectSimplex(y.data(), x.data(), n, a);
    FUZZ_CHECK(bitsOf(y) == bitsOf(source), "the source was written into");

    std::vector<double> inPlace = y;
    projectSimplex(inPlace.data(), inPlace.data(), n, a);
    FUZZ_CHECK(bitsOf(inPlace) == bitsOf(x), "in place differs from a distinct destination");

    std::vector<double> expected(n);
    reference::projectSimplex(y.data(), expected.data(), n, a);
    FUZZ_CHECK(bitsOf(x) == bitsOf(expected), "differs from the straightforward form");

    // Every element is y - tau > 0 or +0, whatever the input.
    for (double element : x)
        FUZZ_CHECK(element >= 0 && !std::signbit(element), "an element is %g", element);

    if (n == 0) return;
    double largest = y[0], magnitude = 0;
    bool finite = std::isfinite(a);
    for (double element : y) {
        finite = finite && std::isfinite(element);
        largest = std::max(largest, element);
        magnitude = std::max(magnitude, std::fabs(element));
    }
    // The bound holds where nothing overflows: every intermediate stays
    // below 2M + a.
    const double room = std::ldexp(1.0, 1020);
    if (!finite || !(largest - a < largest) || magnitude > room || std::fabs(a) > room) return;
    double sum = 0;
    for (double element : x) sum += element;
    const long double bound = simplexSumBound(n, a, magnitude);
    const long double error = std::fabs(static_cast<long double>(sum) - a);
    FUZZ_CHECK(error <= bound, "sum(x) - a = %Lg, beyond the bound %Lg (n = %u)", error, bound, n);
}

}  // namespace
