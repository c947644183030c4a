#pragma once

#include <bit>
#include <cstdint>

namespace cindermill::dsp {

// Biased exponent field of a double (bits 52..62).
inline std::uint32_t BiasedExponent(double x) {
    return static_cast<std::uint32_t>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FFu);
}

// True for values below 2^-54 in magnitude (biased exponent below 969), zeros and subnormals
// included, and for infinities and NaNs: values the filters and shapers treat as zero.
inline bool IsNegligibleOrNonFinite(double x) {
    const std::uint32_t e = BiasedExponent(x);
    return e < 969u || e == 0x7FFu;
}

// Non-finite values become 0; finite values pass unchanged (a blend, no branch on the data).
inline double FiniteOrZero(double x) {
    const double magnitude = x < 0.0 ? -x : x;
    return magnitude <= 1.7976931348623157e308 ? x : 0.0;
}

} // namespace cindermill::dsp
