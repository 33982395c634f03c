// The fields of an IEEE 754 double, for the sums that step whole ulps of a
// binade in integer arithmetic.
#pragma once

#include <cstdint>
#include <cstring>

namespace double_bits {

inline constexpr int64_t kHidden = int64_t{1} << 52;          // the implicit bit of a normal significand
inline constexpr int64_t kSignificandEnd = int64_t{1} << 53;  // one past the largest significand
inline constexpr uint64_t kSign = uint64_t{1} << 63;
inline constexpr uint64_t kFraction = (uint64_t{1} << 52) - 1;

inline uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double fromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline int exponentField(uint64_t bits) { return static_cast<int>((bits >> 52) & 0x7ff); }

// Whether `bits` is a finite normal double whose significand lies strictly
// inside its binade's interior [2^52 + 1, 2^53 - 1]; gives the significand.
inline bool interiorSignificand(uint64_t bits, int64_t& significand) {
    const int exponent = exponentField(bits);
    if (exponent == 0 || exponent == 0x7ff) return false;
    significand = static_cast<int64_t>(bits & kFraction) + kHidden;
    return significand != kHidden;
}

}  // namespace double_bits
