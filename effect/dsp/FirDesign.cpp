/*
 * Designs lowpass FIR taps by the windowed-sinc method. DesignLowpassFir samples the ideal
 * response around the centre of the filter, scales the taps to a sum of 1 and multiplies them by a
 * window from ComputeWindow. ComputeWindow maps a window number to a cosine sum, a Kaiser window
 * or a Kaiser-Bessel-derived one, and the latter two each use their own approximation of the
 * Bessel function I0. Nothing is kept between calls.
 */
#include "effect/dsp/FirDesign.h"

#include "effect/dsp/NumericBits.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace cindermill::dsp {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct CosineTerms {
    double a0, a1, a2, a3, a4;
};

// Sum-of-cosines window a0 - a1 c1 + a2 c2 - a3 c3 + a4 c4 at positions offset .. length-1+offset.
void CosineWindow(double* window, int length, CosineTerms t, int offset) {
    // A length of 1 would make this 0 and the phase undefined; ComputeWindow turns that case away
    // beforehand.
    const double span = static_cast<double>(length - 1);
    for (int n = 0; n < length; ++n) {
        const double phase = kTwoPi * static_cast<double>(n + offset) / span;
        window[n] = t.a0 - t.a1 * std::cos(phase) + t.a2 * std::cos(2.0 * phase) -
                    t.a3 * std::cos(3.0 * phase) + t.a4 * std::cos(4.0 * phase);
    }
}

void KaiserWindow(double* window, int length, double beta) {
    const double span = static_cast<double>(length - 1);
    const double norm = BesselI0Series(beta);
    for (int n = 0; n < length; ++n) {
        // r runs from -1 to 1: for length 5 it is -1, -0.5, 0, 0.5, 1. The root is therefore 0 at
        // both ends, giving 1 / I0(beta), and 1 in the middle, giving a window value of 1.
        const double r = (2.0 * n - span) / span;
        window[n] = BesselI0Series(beta * std::sqrt(1.0 - r * r)) / norm;
    }
}

// Kaiser-Bessel-derived window for an even length: the square root of the normalised running
// sum of a Kaiser kernel, mirrored, so that w[j]^2 + w[j + N/2]^2 = 1.
void KaiserBesselDerivedWindow(double* window, int length, double alpha) {
    const int half = length / 2;
    const double piAlpha = std::numbers::pi * alpha;
    const double n = static_cast<double>(length);
    double running = 0.0;
    for (int j = 0; j < half; ++j) {
        // For length 8, r is -1, -0.5, 0 and 0.5 here, and the missing end point 1 is added to the
        // total below. The kernel is left unscaled, since only ratios of its sums are used.
        const double r = 4.0 * j / n - 1.0;
        running += BesselI0Rational(piAlpha * std::sqrt(1.0 - r * r));
        window[j] = running;
    }
    const double rLast = 4.0 * half / n - 1.0;
    // The total has one kernel point more than the last running sum. As the kernel is symmetric,
    // the sums at j and half - 1 - j add up to exactly this total in theory, which gives the
    // squares their sum of 1.
    const double total = window[half - 1] + BesselI0Rational(piAlpha * std::sqrt(1.0 - rLast * rLast));
    for (int j = 0; j < half; ++j) {
        const double w = std::sqrt(window[j] / total);
        // Working in place is possible because the mirrored write lands in the upper half, while
        // the sums still to be read are in the lower half.
        window[j] = w;
        window[length - 1 - j] = w;
    }
}

} // namespace

// Power series of I0: the sum of ((x/2)^k / k!)^2, cut off after k = 9. For x = 2 it begins 1 + 1
// + 0.25 + 0.0278 and comes to about 2.2796. The dropped terms grow with x, so accuracy falls for
// large arguments.
double BesselI0Series(double x) {
    double sum = 1.0;
    std::int32_t factorial = 1;
    for (int k = 1; k <= 9; ++k) {
        // 9! is 362880. The 32-bit integer holds factorials up to 12!, which bounds how far the
        // loop could be extended.
        factorial *= k;
        const double term = std::pow(x * 0.5, k) / factorial;
        sum += term * term;
    }
    return sum;
}

double BesselI0Rational(double x) {
    if (x == 0.0) {
        return 1.0;
    }
    const double y = x * x;
    static constexpr double kNumerator[] = {2.10580722890567e-23, 3.80715242345326e-20, 4.794402575483e-17,
                                            4.35125971262668e-14, 3.0093112711296e-11,  1.60224679395361e-8,
                                            6.54858370096785e-6,  0.00202591084143397,  0.463076284721,
                                            75.4337328948189,     8307.92541809429,     571661.130563785,
                                            21641557.2361227,     356644482.244025,     1440482982.27235};
    // Horner's scheme in x squared, with the highest power first, so the order of the coefficients
    // matters.
    double p = 0.0;
    for (double c : kNumerator) {
        p = p * y + c;
    }
    const double q = ((y - 3076.46912682801) * y + 3476263.32405882) * y - 1440482982.27235;
    // The constant term of q is the negative of that of p, so the minus sign makes the ratio
    // approach 1 as x nears 0.
    return -p / q;
}

void ComputeWindow(double* window, int length, int windowNumber, double parameter) {
    if (length <= 0) {
        return;
    }
    // A single tap has no span to spread a window over.
    const bool defined = length > 1 && windowNumber >= kWindowBlackman &&
                         windowNumber <= kWindowKaiserBesselDerived &&
                         !(windowNumber == kWindowKaiserBesselDerived && length % 2 != 0);
    // Unknown window numbers, a single tap and an odd length for the derived window all get a
    // rectangular window, which leaves the taps of DesignLowpassFir unchanged.
    if (!defined) {
        for (int n = 0; n < length; ++n) {
            window[n] = 1.0;
        }
        return;
    }
    switch (windowNumber) {
    case kWindowBlackman:
        CosineWindow(window, length, {0.42, 0.5, 0.08, 0.0, 0.0}, 0);
        break;
    case kWindowHann:
        CosineWindow(window, length, {0.5, 0.5, 0.0, 0.0, 0.0}, 0);
        break;
    case kWindowHamming:
        CosineWindow(window, length, {0.54, 0.46, 0.0, 0.0, 0.0}, 0);
        break;
    case kWindowNuttall:
        CosineWindow(window, length, {0.355768, 0.487396, 0.144232, 0.012604, 0.0}, 0);
        break;
    case kWindowBlackmanNuttall:
        CosineWindow(window, length, {0.3635819, 0.4891775, 0.1365995, 0.0106411, 0.0}, 0);
        break;
    case kWindowBlackmanHarris:
        CosineWindow(window, length, {0.35875, 0.48829, 0.14128, 0.01168, 0.0}, 0);
        break;
    case kWindowFlatTop:
        CosineWindow(window, length, {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368}, 0);
        break;
    case kWindowKaiser:
        // The parameter is beta here and alpha, which is multiplied by pi, for the derived window;
        // the cosine windows ignore it.
        KaiserWindow(window, length, parameter);
        break;
    case kWindowFourTermCosine:
        // The last term is added, and the window is evaluated at positions 1 .. N.
        CosineWindow(window, length, {0.402, 0.498, 0.098, -0.001, 0.0}, 1);
        break;
    default:
        KaiserBesselDerivedWindow(window, length, parameter);
        break;
    }
}

void DesignLowpassFir(double* out, int length, int windowNumber, double cutoff, double parameter) {
    if (length <= 0) {
        return;
    }
    std::vector<double> kernel(static_cast<std::size_t>(length));
    std::vector<double> window(static_cast<std::size_t>(length));

    // The cutoff is a fraction of the sample rate: 0.25 gives pi / 2 radians per sample.
    const double omega = kTwoPi * cutoff;
    const double centre = static_cast<double>(length - 1) / 2.0;
    for (int n = 0; n < length; ++n) {
        const double d = static_cast<double>(n) - centre;
        // At d = 0 the quotient would be 0 / 0, so its limit omega is used. Only odd lengths have
        // such a tap: length 5 is centred on tap 2, length 4 between taps at 1.5. Halves are exact
        // in a double, so the comparison is reliable.
        kernel[n] = d == 0.0 ? omega : std::sin(omega * d) / d;
    }

    double sum = 0.0;
    for (double v : kernel) {
        sum += v;
    }
    for (double& v : kernel) {
        // Dividing by the sum also removes the constant factor 1 / pi left out above. For length 3
        // and cutoff 0.25 the values 1, 1.571, 1 become about 0.28, 0.44, 0.28.
        v /= sum;
        // A cutoff of 0 makes the sum 0 and each tap 0 / 0; the test turns such taps into 0.
        if (IsNegligibleOrNonFinite(v)) {
            v = 0.0;
        }
    }

    ComputeWindow(window.data(), length, windowNumber, parameter);
    // The window comes after the scaling, so the finished taps need not add up to exactly 1.
    for (int n = 0; n < length; ++n) {
        out[n] = kernel[n] * window[n];
    }
}

} // namespace cindermill::dsp
