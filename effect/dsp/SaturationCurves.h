#pragma once

#include <bit>
#include <cstdint>

namespace cindermill::dsp {

// A saturation curve: input sample a, curve factor b, shaped sample. Curves keep no state,
// call no library function, and do no range checking: the band shaper keeps non-finite and
// tiny samples away from them.
using CurveFunction = double (*)(double a, double b);

inline constexpr int kCurveCount = 9;

namespace curve_detail {

inline double Abs(double x) {
    return x < 0.0 ? -x : x;
}

// Shared body of the two rational tanh approximations (curves 0 and 6).
inline double RationalTanh(double x, double c1, double c3, double c5) {
    const double magnitude = Abs(x);
    const double square = x * x;
    const double numerator = ((c1 * magnitude + 0.893229853513558) * square + c3 * magnitude + c3) * x;
    const double denominator = Abs(x + 0.814642734961073 * x * magnitude) * (square + c5) + c5;
    return numerator / denominator;
}

} // namespace curve_detail

// Curve 0: tanh approximation, first rational form.
inline double Curve0(double a, double b) {
    return curve_detail::RationalTanh(a * b, 0.821226666969744, 2.45550750702956, 2.44506634652299);
}

// Curve 1: parabolic fold; the branch is chosen by the sign of a, not of a * b.
inline double Curve1(double a, double b) {
    const double x = a * b;
    return a > 0.0 ? -(x - 2.0) * x : curve_detail::Abs(-x - 2.0) * x;
}

// The level of curve 2 beyond |x| = 1: its formula at v = 1, evaluated once, at compile time,
// so that it is the same number whatever the rounding mode of the block (the compiler folds the
// formula for a constant v in any case, and would otherwise do so only where it inlines).
inline constexpr double kCubicSoftClipPeak = (1.0 - 1.0 * 1.0 * 0.333333333333) * (1.0 * 1.5);

// Curve 2: cubic soft clip, reaching 1.5 * (1 - 0.333333333333) beyond |x| = 1.
inline double Curve2(double a, double b) {
    const double x = a * b;
    if (x < -1.0) {
        return -kCubicSoftClipPeak;
    }
    if (x > 1.0) {
        return kCubicSoftClipPeak;
    }
    return (1.0 - x * x * 0.333333333333) * (x * 1.5);
}

// Curve 3: power knee, y = (1 - |1.5 a - s|^b) * s with s the sign of a, using an
// exponentiation by squaring for the integer part of b and a bit-level estimate for its
// fractional part. The factor is taken as at least 0 and at most 1024 so that the integer
// part is always a small non-negative count.
inline double Curve3(double a, double b) {
    const double s = static_cast<double>((a > 0.0) - (a < 0.0));
    if (curve_detail::Abs(a) > 0.666666667) {
        return s;
    }
    const double d = curve_detail::Abs(a * 3.0 * 0.5 - s);
    const double exponent = b > 0.0 ? (b < 1024.0 ? b : 1024.0) : 0.0;
    const auto integerPart = static_cast<std::int32_t>(exponent);
    double p = 1.0;
    double running = d;
    for (auto bits = static_cast<std::uint32_t>(integerPart); bits != 0u; bits >>= 1u) {
        if ((bits & 1u) != 0u) {
            p *= running;
        }
        running *= running;
    }
    const auto high = static_cast<std::int32_t>(std::bit_cast<std::uint64_t>(d) >> 32);
    const double fraction = exponent - static_cast<double>(integerPart);
    const auto qHigh =
        static_cast<std::int32_t>((static_cast<double>(high) - 1072632447.0) * fraction + 1072632447.0);
    const double q =
        std::bit_cast<double>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(qHigh)) << 32);
    return (1.0 - p * q) * s;
}

// Curve 4: asymmetric polynomial; the positive half is scaled by (2.5 b + 1).
inline double Curve4(double a, double b) {
    const double w = a - a * b * a - a * b * a * a;
    return a > 0.0 ? w * (b * 2.5 + 1.0) : w;
}

// Curve 5: tanh approximation u / sqrt(1 + u^2) with a bit-level reciprocal square root
// refined by one Newton step.
inline double Curve5(double a, double b) {
    const double x = a * b;
    const double u = (0.1648908669 * x * x * x + x) + 0.009854691 * x * x * x * x * x;
    const double s = u * u + 1.0;
    const std::int64_t bits = std::bit_cast<std::int64_t>(s);
    const double r0 = std::bit_cast<double>(static_cast<std::int64_t>(0x5fe6ec85e7de30da) - (bits >> 1));
    const double r = r0 * (1.5 - 0.5 * s * (r0 * r0));
    return u * r;
}

// Curve 6: tanh approximation, second rational form.
inline double Curve6(double a, double b) {
    return curve_detail::RationalTanh(a * b, 0.821006666969744, 2.45570450702956, 2.44494634652299);
}

// Curve 7: rational limiter tending to +-1.25.
inline double Curve7(double a, double b) {
    return (a * 5.0 * b) / (curve_detail::Abs(a * b) * 4.0 + 1.0);
}

// Curve 8: fifth-order sine approximation of sin(3 pi / 4 x), clipped to +-1 beyond |x| = 2/3.
inline double Curve8(double a, double b) {
    const double x = a * b;
    if (curve_detail::Abs(x) > 0.666666667) {
        return x > 0.0 ? 1.0 : -1.0;
    }
    const double t = x * 9.42477796076938 * 0.25;
    const double t2 = t * t;
    return (t2 * (t2 * 0.00761 - 0.16605) + 1.0) * t;
}

// The curves by number, 0 to 8.
inline constexpr CurveFunction kCurves[kCurveCount] = {Curve0, Curve1, Curve2, Curve3, Curve4,
                                                       Curve5, Curve6, Curve7, Curve8};

// The factor installed together with each curve.
inline constexpr double kCurveFactors[kCurveCount] = {1.0, 1.0, 1.0, 2.0, 0.19, 1.0, 1.0, 1.0, 1.0};

// The curve number that a mode's curve code stands for: 0 gives 2, 3 gives 6, 4 gives 5,
// any other code gives 0.
inline constexpr int CurveNumberFromCode(int curveCode) {
    switch (curveCode) {
    case 0:
        return 2;
    case 3:
        return 6;
    case 4:
        return 5;
    default:
        return 0;
    }
}

} // namespace cindermill::dsp
