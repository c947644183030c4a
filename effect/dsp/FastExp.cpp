#include "effect/dsp/FastExp.h"

#include <bit>
#include <cstdint>

namespace cindermill::dsp {

double FastExp(double x) {
    constexpr double kInvLn2 = 1.4426950408889634;
    // ln 2 split so that k * kLn2High is exact for |k| < 2^11.
    constexpr double kLn2High = 6.93147180369123816490e-01;
    constexpr double kLn2Low = 1.90821492927058770002e-10;
    if (x != x) {
        return x; // NaN: the conversion to an integer below would be undefined
    }
    x = x < -708.0 ? -708.0 : (x > 709.0 ? 709.0 : x);
    const double scaled = x * kInvLn2;
    const auto k = static_cast<std::int64_t>(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5);
    const double kd = static_cast<double>(k);
    const double r = (x - kd * kLn2High) - kd * kLn2Low;
    // Taylor series of e^r for |r| <= ln2 / 2, degree 13 (truncation error below 1e-17).
    double p = 1.0 / 6227020800.0;
    constexpr double kInverseFactorials[] = {1.0 / 479001600.0,
                                             1.0 / 39916800.0,
                                             1.0 / 3628800.0,
                                             1.0 / 362880.0,
                                             1.0 / 40320.0,
                                             1.0 / 5040.0,
                                             1.0 / 720.0,
                                             1.0 / 120.0,
                                             1.0 / 24.0,
                                             1.0 / 6.0,
                                             0.5,
                                             1.0,
                                             1.0};
    for (double c : kInverseFactorials) {
        p = p * r + c;
    }
    const double twoToK = std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
    return p * twoToK;
}

} // namespace cindermill::dsp
