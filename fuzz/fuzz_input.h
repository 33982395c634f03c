// What the fuzzers share: a reader of the fuzzer's bytes that hands out
// counts, flags and doubles, and the way a fuzzer reports a finding.
// Results are compared as bits with the tests' bitsOf.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "support.h"

// Reads a fuzzer's input front to back; past its end every read gives 0.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : next_(data), end_(data + size) {}

    size_t remaining() const { return static_cast<size_t>(end_ - next_); }

    uint8_t byte() { return next_ < end_ ? *next_++ : 0; }
    bool flag() { return byte() & 1; }
    // A count from 0 to `most`.
    uint32_t count(uint32_t most) { return byte() % (most + 1); }

    // Any bit pattern of a double (NaNs, infinities and subnormals included).
    double anyDouble() {
        uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits |= uint64_t{byte()} << (8 * k);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // One of the values where arithmetic and comparisons have their edges,
    // or a small multiple of 1/4, so that ties are frequent.
    double edgeDouble() {
        static const double edges[] = {
            0.0, -0.0, 1.0, -1.0, 2.0, 0.5, 3.0, 1.5, 7.0, -8.0, 0.1, 0.2, 0.3, 1.0 / 3,
            std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
            std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max(), 1e300, -1e300, 1e-300, 9007199254740992.0,
            1.0 + std::numeric_limits<double>::epsilon(),
            1.0 - std::numeric_limits<double>::epsilon() / 2,
            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
        constexpr unsigned edgeCount = sizeof edges / sizeof edges[0];
        const uint8_t pick = byte();
        if (pick < edgeCount) return edges[pick];
        return (static_cast<int>(pick) - 192) / 4.0;
    }

    // A double of either kind, as `anyBits` says.
    double value(bool anyBits) { return anyBits ? anyDouble() : edgeDouble(); }

private:
    const uint8_t* next_;
    const uint8_t* end_;
};

// A property that does not hold: said on stderr, and the process aborts,
// which libFuzzer reports as a finding and saves the input.
#define FUZZ_CHECK(condition, ...)                                             \
    do {                                                                       \
        if (!(condition)) {                                                    \
            std::fprintf(stderr, "%s:%d: %s does not hold: ", __FILE__, __LINE__, \
                         #condition);                                          \
            std::fprintf(stderr, __VA_ARGS__);                                 \
            std::fprintf(stderr, "\n");                                        \
            std::abort();                                                      \
        }                                                                      \
    } while (false)

