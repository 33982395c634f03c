// Writes the cases of the users' self-check, tarvex_mollun_check.m, with the
// bits that the straightforward forms give for them: one case a line.
// Usage: write_check_bits OUTPUT-FILE
//
//   FUNCTION GROUP NAME Y SECOND X
//
// where each of Y, SECOND (the radius, or the weights) and X (the expected
// result) is an array: its extents (2x3), the number of tokens that follow,
// and then its elements in storage order, each a double's bit pattern as 16
// hex digits, or COUNT*HEX for COUNT equal elements in a row. An array of
// one token walk:SEED or weights:SEED is made by the self-check itself, by
// the integer recurrence of sequence() below, so that the long inputs need
// not be stored; X is never made.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "buffer_view.h"
#include "double_bits.h"
#include "reference_cores.h"

namespace {

using double_bits::bitsOf;
using double_bits::fromBits;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

using Extents = std::vector<int32_t>;

struct Array {
    Extents extents;
    std::vector<double> values;
    std::string made;  // walk:SEED or weights:SEED, when the self-check makes the values
};

int64_t countOf(const Extents& extents) {
    int64_t count = 1;
    for (int32_t extent : extents) count *= extent;
    return count;
}

// The self-check's recurrence, element k = 1, 2, ... of an array in storage
// order: r(k) = ((k * k mod p) * seed) mod p. Every intermediate stays below
// 2^48, so a host computes it exactly in doubles.
constexpr int64_t kModulus = 16777213;
int64_t sequence(int64_t k, int64_t seed) { return (k * k % kModulus) * seed % kModulus; }

// A random walk that drifts upward, so that its fit has many steps: the
// running sum of r(k) - (p - 1) / 2 + 2^18, an integer below 2^53 in
// magnitude, times 2^-20; exact in any order of summing.
Array walk(Extents extents, int64_t seed) {
    Array array{extents, {}, "walk:" + std::to_string(seed)};
    int64_t sum = 0;
    for (int64_t k = 1; k <= countOf(extents); ++k) {
        sum += sequence(k, seed) - (kModulus - 1) / 2 + (int64_t{1} << 18);
        array.values.push_back(std::ldexp(static_cast<double>(sum), -20));
    }
    return array;
}

// Weights 1 to 4: 1 + r(k) mod 4.
Array weights(Extents extents, int64_t seed) {
    Array array{extents, {}, "weights:" + std::to_string(seed)};
    for (int64_t k = 1; k <= countOf(extents); ++k)
        array.values.push_back(static_cast<double>(1 + sequence(k, seed) % 4));
    return array;
}

Array given(Extents extents, std::vector<double> values) { return {extents, values, ""}; }
Array column(std::vector<double> values) {
    return given({static_cast<int32_t>(values.size()), 1}, values);
}
Array row(std::vector<double> values) {
    return given({1, static_cast<int32_t>(values.size())}, values);
}
Array ones(Extents extents) {
    return given(extents, std::vector<double>(static_cast<size_t>(countOf(extents)), 1.0));
}
Array scalar(double value) { return given({1, 1}, {value}); }

std::string text(const Array& array) {
    std::string extents;
    for (int32_t extent : array.extents)
        extents += (extents.empty() ? "" : "x") + std::to_string(extent);
    if (!array.made.empty()) return extents + " 1 " + array.made;
    std::vector<std::string> tokens;
    const std::vector<double>& v = array.values;
    for (size_t i = 0; i < v.size();) {
        size_t end = i + 1;
        while (end < v.size() && bitsOf(v[end]) == bitsOf(v[i])) ++end;
        char hex[40];
        if (end - i == 1)
            std::snprintf(hex, sizeof hex, "%016" PRIx64, bitsOf(v[i]));
        else
            std::snprintf(hex, sizeof hex, "%zu*%016" PRIx64, end - i, bitsOf(v[i]));
        tokens.push_back(hex);
        i = end;
    }
    std::string line = extents + " " + std::to_string(tokens.size());
    for (const std::string& token : tokens) line += " " + token;
    return line;
}

FILE* output;

void write(const char* function, const char* group, const char* name, const Array& y,
           const Array& second, const Array& x) {
    std::fprintf(output, "%s %s %s %s %s %s\n", function, group, name, text(y).c_str(),
                 text(second).c_str(), text(x).c_str());
}

// tarvex(y, a): y projected as one vector; x has y's shape.
void tarvex(const char* group, const char* name, const Array& y, double a) {
    Array x = given(y.extents, y.values);
    x.values.resize(y.values.size());
    reference::projectSimplex(y.values.data(), x.values.data(),
                              static_cast<uint32_t>(y.values.size()), a);
    write("tarvex", group, name, y, scalar(a), x);
}

// mollun(y, w): each column of y's first page fitted with w's; x is d0 x d1.
void mollun(const char* group, const char* name, const Array& y, const Array& w) {
    const int32_t rows = y.extents[0], columns = y.extents[1];
    Array x = given({rows, columns}, std::vector<double>(static_cast<size_t>(rows) * columns));
    std::vector<double> yPage(y.values.begin(), y.values.begin() + x.values.size());
    std::vector<double> wPage(w.values.begin(), w.values.begin() + x.values.size());
    MatrixView<double> xView = bufferView(x.values.data(), rows, columns, rows);
    const MatrixView<double> yView = bufferView(yPage.data(), rows, columns, rows);
    const MatrixView<double> wView = bufferView(wPage.data(), rows, columns, rows);
    reference::isotonicColumns(xView, yView, wView);
    write("mollun", group, name, y, w, x);
}

void writeCases() {
    const double payloadNaN = fromBits(0x7ff8000000000123);
    const double negativeNaN = fromBits(0xfff8000000000000);
    const double negativePayloadNaN = fromBits(0xfff800000000abcd);
    const double signallingNaN = fromBits(0x7ff0000000000001);
    const double tiny = fromBits(1);  // the smallest subnormal

    tarvex("examples", "five-elements", row({0.5, 0.25, 1, -0.5, 1.5}), 1);
    tarvex("examples", "radius-2", row({0, 1, 1.5, 0.5, 2.5}), 2);
    tarvex("examples", "one-element", scalar(5), 1);
    tarvex("examples", "far-below", row({-100, 1, 2}), 1);
    mollun("examples", "one-violation", column({1, 3, 2, 4}), ones({4, 1}));
    mollun("examples", "three-passes", column({1, 2, 3, 4, 5, 0}), ones({6, 1}));
    mollun("examples", "union-of-runs", column({3, 1, 3, 0.2}), ones({4, 1}));
    mollun("examples", "equal-means", column({0.3, 0.1, 0.2}), ones({3, 1}));

    tarvex("ties", "all-equal", row({2, 2, 2, 2}), 1);
    tarvex("ties", "two-tied-maxima", row({1, 3, 3, 1}), 1);
    tarvex("ties", "ties-at-the-threshold", given({2, 3}, {3, 3, 3, 1, 1, 1}), 2);
    tarvex("ties", "thirds", row({1, 1, 1}), 1);
    mollun("ties", "tie-then-drop", column({2, 2, 1}), ones({3, 1}));
    mollun("ties", "equal-ends", column({2, 2, 3}), ones({3, 1}));
    mollun("ties", "tied-pairs", given({4, 2}, {3, 3, 1, 1, 5, 5, 5, 4}), ones({4, 2}));

    tarvex("nan-and-infinities", "nan-after-first", row({1, nan, 3}), 1);
    tarvex("nan-and-infinities", "nan-first", row({nan, 1, 3}), 1);
    tarvex("nan-and-infinities", "payload-nans-after-first",
           row({1, payloadNaN, 3, negativePayloadNaN, signallingNaN, 2}), 1);
    tarvex("nan-and-infinities", "minus-infinity-after-first", row({1, -inf, 3}), 1);
    tarvex("nan-and-infinities", "minus-infinity-first", row({-inf, 1, 2}), 1);
    tarvex("nan-and-infinities", "infinity", row({1, inf, 2}), 1);
    tarvex("nan-and-infinities", "nan-radius", row({1, -2, 3}), nan);
    tarvex("nan-and-infinities", "infinite-radius", row({1, -2, 3}), inf);
    mollun("nan-and-infinities", "nan-in-last-row", column({3, 2, nan}), ones({3, 1}));
    mollun("nan-and-infinities", "payload-nan-in-last-row", column({2, 1, 0, payloadNaN}),
           column({1, 2, 3, 1}));
    mollun("nan-and-infinities", "nan-inside", column({3, nan, 1, 0}), ones({4, 1}));
    mollun("nan-and-infinities", "payload-nans-inside",
           given({5, 2}, {4, payloadNaN, 3, negativeNaN, 1, 5, negativePayloadNaN, 2, 1,
                          signallingNaN}),
           ones({5, 2}));
    mollun("nan-and-infinities", "nan-weight-read", column({3, 2, 1}), column({1, nan, 1}));
    mollun("nan-and-infinities", "nan-weights-unread", column({1, 2, 3}), column({nan, nan, nan}));
    mollun("nan-and-infinities", "infinite-values", given({2, 3}, {inf, 0, 1, -inf, inf, inf}),
           ones({2, 3}));
    mollun("nan-and-infinities", "infinite-weights", column({3, 2, 1}), column({1, inf, 1}));

    tarvex("signed-zeros", "negative-zeros", row({-0.0, -0.0, -0.0}), 1);
    tarvex("signed-zeros", "zero-radius", row({0.0, -0.0, 1}), 0);
    tarvex("signed-zeros", "negative-zero-radius", row({1, 2}), -0.0);
    tarvex("signed-zeros", "mixed-zeros", row({-0.0, 0.0, -0.0, 0.0}), 2);
    mollun("signed-zeros", "zeros-pooled", column({0.0, -0.0, -0.0, 0.0}), ones({4, 1}));
    mollun("signed-zeros", "cancelling-to-zero", column({1, -1, -0.0}), ones({3, 1}));
    mollun("signed-zeros", "negative-zero-weights", column({3, 1, 2}), column({-0.0, -0.0, 1}));

    mollun("weights", "zero-weight", column({5, 2, 1}), column({0, 1, 1}));
    mollun("weights", "all-zero-weights", column({2, 1}), column({0, 0}));
    mollun("weights", "negative-weight", column({2, 1}), column({2, -1}));
    mollun("weights", "weights-summing-to-zero", column({2, 1}), column({1, -1}));
    mollun("weights", "weighted-pair", column({3, 1}), column({1, 3}));
    mollun("weights", "unread-nan-weight", column({3, 2, 5}), column({1, 1, nan}));
    mollun("weights", "per-column", given({3, 2}, {3, 2, 1, 3, 2, 1}),
           given({3, 2}, {1, 2, 3, 3, 2, 1}));

    tarvex("shapes", "empty", given({0, 3}, {}), 1);
    tarvex("shapes", "column", column({0.5, 0.25, 1}), 1);
    tarvex("shapes", "four-dimensions", given({2, 1, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8}), 3);
    tarvex("shapes", "tiny-radius", row({1, 1, 2}), tiny);
    tarvex("shapes", "huge-values", row({1e308, -1e308, 1e308}), 1e308);
    mollun("shapes", "single-row", row({3, 1, 2}), row({nan, -1, 0}));
    mollun("shapes", "first-page", given({2, 2, 2}, {3, 1, 2, 0, 9, 9, 9, 9}), ones({2, 2}));
    mollun("shapes", "first-page-of-weights", given({2, 2}, {3, 1, 2, 0}),
           given({2, 2, 2}, {1, 3, 2, 1, 0, 0, 0, 0}));
    mollun("shapes", "single-row-pages", given({1, 3, 2}, {3, 1, 2, 7, 8, 9}), ones({1, 3}));
    mollun("shapes", "no-rows", given({0, 4}, {}), given({0, 4}, {}));
    mollun("shapes", "no-columns", given({4, 0}, {}), given({4, 0}, {}));

    // Long enough for the fast paths: the projection's streamed output past
    // 2^20 elements, the fit's dense passes and long run lists.
    const Array longWalk = walk({1100000, 1}, 1234567);
    tarvex("random-walk", "radius-1", longWalk, 1);
    tarvex("random-walk", "radius-1000", longWalk, 1000);
    const Extents columns = {60000, 3};
    mollun("random-walk", "unit-weights", walk(columns, 7654321), ones(columns));
    mollun("random-walk", "weights-1-to-4", walk(columns, 2345678), weights(columns, 3456789));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_check_bits OUTPUT-FILE\n");
        return 2;
    }
    output = std::fopen(argv[1], "w");
    if (!output) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(output,
                 "%% The cases of tarvex_mollun_check.m and the bits of their results, one case\n"
                 "%% a line: FUNCTION GROUP NAME Y SECOND X, each array as its extents, its\n"
                 "%% number of tokens and its elements' bits in hex (COUNT*HEX for a repeat).\n");
    writeCases();
    return std::fclose(output) == 0 ? 0 : 1;
}
