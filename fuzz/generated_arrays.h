// Long arrays that a few bytes of a fuzzer's input describe: a family, a
// seed, a length and a parameter. Raw bytes give a double each, so they
// never make the hundreds of thousands of elements from which the fast paths
// start (dense passes, revisit passes, the run list's overflow, closed-form
// stretches, the projection's block maps and streamed output); a
// description does. An input that begins with a byte of kGeneratedMarker or
// above is such a description, each fuzzer's own layout otherwise.
//
// The values are the shared column families' (tests/columns), drawn by
// their generator, whose sequence no standard library changes: a committed
// seed makes the same array everywhere.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "column_families.h"
#include "fuzz_input.h"

inline constexpr uint8_t kGeneratedMarker = 0xf0;

// Whether the input is a description: its first byte is kGeneratedMarker or
// above (1 input in 16 of random bytes).
inline bool describesGenerated(const uint8_t* data, size_t size) {
    return size > 0 && data[0] >= kGeneratedMarker;
}

enum class Family : uint8_t {
    randomWalk,          // steps of either sign with an upward drift
    rampWithOutliers,    // a rising ramp, now and then a row far above or below it
    calibrationLabels,   // 0/1 labels whose chance of a 1 rises along the array
    tiesOnAGrid,         // multiples of 1/8 on a slow trend: many equal values
    signedZeros,         // +0 and -0 among +-1 and +-1/2, which cancel exactly
    nearSmallestNormal,  // around 2^-1022 and in the subnormal range
    nanAndInfinities,    // noise with NaNs of any payload and infinities
    repeatingRuns,       // a rising ramp with about 4096 evenly spaced dips
    count
};

// How the array is made: read from the input after the marker.
struct Description {
    Family family = Family::randomWalk;
    uint64_t seed = 0;
    uint32_t length = 0;     // as read; the fuzzer bounds it by family
    uint8_t parameter = 0;   // the family's knob; bit 7: values held in stretches
                             // (repeatingRuns: the dips' count and spacing)
};

inline Description readDescription(FuzzInput& input) {
    Description d;
    d.family = static_cast<Family>(input.byte() % static_cast<uint8_t>(Family::count));
    for (int k = 0; k < 4; ++k) d.seed |= uint64_t{input.byte()} << (8 * k);
    // 21 bits of length, halved as many times as the top 3 bits say: most
    // mutated lengths are short and quick, the long ones stay reachable.
    uint32_t length = 0;
    for (int k = 0; k < 3; ++k) length |= uint32_t{input.byte()} << (8 * k);
    d.length = (length & 0x1fffff) >> (length >> 21);
    d.parameter = input.byte();
    return d;
}

// The rows of the repeatingRuns family, and how many dips it has: 4088 to
// 4104 dips (the run list holds 4096 runs), 40 to 96 rows apart, so that a
// pass that replaces each dip overflows the list or just fits, and is then
// revisited (64 rows or more per dip) or scanned whole again (fewer).
inline uint32_t repeatingDips(uint8_t parameter) { return 4088 + parameter % 17; }
inline uint32_t repeatingPeriod(uint8_t parameter) { return 40 + (parameter / 17) % 15 * 4; }
inline uint32_t repeatingLength(uint8_t parameter) {
    return repeatingDips(parameter) * repeatingPeriod(parameter) + 300;
}

// The rows of each of `columns` generated columns to be fitted: the length
// read, bounded by family so that the straightforward form, which makes a
// pass over the column for every step of the pooling, stays well under the
// per-input timeout with the sanitizers (about 0.3 s at most on this
// machine). The repeating runs have their own length.
inline uint32_t generatedColumnRows(const Description& d, uint32_t columns) {
    uint32_t most = 200000;
    switch (d.family) {
        case Family::repeatingRuns: return repeatingLength(d.parameter);
        case Family::randomWalk: most = 20000; break;
        case Family::rampWithOutliers:
        case Family::signedZeros:
        case Family::nearSmallestNormal: most = 60000; break;
        case Family::calibrationLabels:
        case Family::nanAndInfinities: most = 100000; break;
        default: break;
    }
    return d.length % (most / columns + 1);
}

// The length of a generated array to be projected: of any size up to
// 1.25 * 2^20, one of 4096 * 2^s + 1 ... 4096 * 2^s + 2^s - 1 for s = 4 ... 8
// (4097 blocks of 2^s in the map of admitted elements; for s = 8 the output
// is streamed too), or one within 8 of 2^20 (from which on the output is
// streamed past the cache). Longer arrays take more than a second with the
// sanitizers.
inline uint32_t generatedVectorLength(uint8_t kind, uint32_t length) {
    constexpr uint32_t streamed = uint32_t{1} << 20;
    switch (kind % 3) {
        case 0: return length % (streamed + streamed / 4 + 1);
        case 1: {
            const int shift = 4 + static_cast<int>(length % 5);
            return (uint32_t{4096} << shift) + 1 + (length >> 3) % ((uint32_t{1} << shift) - 1);
        }
        default: return streamed - 8 + length % 17;
    }
}

// The shared family that each Family names.
inline const ValueFamily& valueFamilyOf(Family family) {
    switch (family) {
        case Family::randomWalk: return valueFamily("drifting random walk");
        case Family::rampWithOutliers: return valueFamily("ramp with outliers");
        case Family::calibrationLabels: return valueFamily("calibration labels");
        case Family::tiesOnAGrid: return valueFamily("ties on an eighth grid");
        case Family::signedZeros: return valueFamily("signed zeros");
        case Family::nearSmallestNormal: return valueFamily("stretches near the smallest normal");
        default: return valueFamily("NaNs and infinities on a trend");
    }
}

// `length` values of `d.family`. For repeatingRuns, `length` is replaced by
// repeatingLength (the dips fix the rows).
inline std::vector<double> generatedValues(const Description& d, uint32_t length) {
    Random random(d.seed);
    if (d.family == Family::repeatingRuns) {
        // A dip is one run that the first pass replaces, and that pools
        // again in the next pass or not: 3, 1 (one pass), 3, 1, 1.5 or
        // 4, 3, 1, 2 (two), at a level that rises from dip to dip above the
        // rows before it; the rows between rise step by step.
        const uint32_t dips = repeatingDips(d.parameter), period = repeatingPeriod(d.parameter);
        std::vector<double> values;
        values.reserve(repeatingLength(d.parameter));
        for (uint32_t i = 0; i < 300; ++i) values.push_back(-1000.0 + i);
        static const std::vector<double> shapes[] = {{3, 1}, {3, 1, 1.5}, {4, 3, 1, 2}};
        for (uint32_t dip = 0; dip < dips; ++dip) {
            const double level = 8.0 * dip;
            const std::vector<double>& shape = shapes[random.below(3)];
            for (double v : shape) values.push_back(level + v);
            for (uint32_t k = shape.size(); k < period; ++k)
                values.push_back(level + 4 + 4.0 * k / period);
        }
        return values;
    }
    // The knob is the parameter's low 7 bits; bit 7 holds each value for 1
    // to 256 rows: long stretches of equal values are added in closed form.
    const int knob = d.parameter & 0x7f;
    const int32_t hold = d.parameter & 0x80 ? 256 : 0;
    return valueFamilyOf(d.family).make(random, static_cast<int32_t>(length), knob, hold);
}

// Weights for a generated column, of the kind `kind` chooses.
inline std::vector<double> generatedWeights(uint8_t kind, uint64_t seed, uint32_t length) {
    static const char* const kinds[] = {"unit",
                                        "equal non-unit",
                                        "random positive",
                                        "equal in stretches",
                                        "small integers",
                                        "tiny, equal in stretches",
                                        "zero and negative among positive",
                                        "with NaN and infinities"};
    Random random(seed ^ 0x5bd1e995);
    return weightFamily(kinds[kind % 8]).make(random, static_cast<int32_t>(length));
}

// Columns to be fitted, one after another in `y` and `w`: a description,
// a kind of weights and a count of columns (1 to 3) read from the input
// (one column of the repeating runs, long enough alone); each column has
// its own seed. Gives the rows of each column.
struct GeneratedColumns {
    uint32_t rows = 0, columns = 0;
    std::vector<double> y, w;
};

inline GeneratedColumns readGeneratedColumns(FuzzInput& input) {
    const Description d = readDescription(input);
    const uint8_t weightKind = input.byte();
    GeneratedColumns made;
    made.columns = d.family == Family::repeatingRuns ? 1 : 1 + input.count(2);
    made.rows = generatedColumnRows(d, made.columns);
    for (uint32_t j = 0; j < made.columns; ++j) {
        Description column = d;
        column.seed += j;
        const std::vector<double> values = generatedValues(column, made.rows);
        const std::vector<double> weights = generatedWeights(weightKind + j, column.seed, made.rows);
        made.y.insert(made.y.end(), values.begin(), values.end());
        made.w.insert(made.w.end(), weights.begin(), weights.end());
    }
    return made;
}
