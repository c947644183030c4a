/*
 * Tests the filter design from the bottom up: Bessel function, windows, low-pass prototype and its
 * split into polyphase branches. Each layer is checked against a closed form, a property such as
 * symmetry or unit sum, or the layer below it. The limits on odd requests are covered too: unknown
 * windows, cut-offs out of range, and lengths that do not fit the factor.
 */
#include "effect/dsp/FirDesign.h"

#include "effect/dsp/PolyphaseFilters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

namespace cindermill::dsp {
namespace {

std::vector<double> Window(int length, int window, double parameter) {
    std::vector<double> w(static_cast<std::size_t>(length));
    ComputeWindow(w.data(), length, window, parameter);
    return w;
}

// I0 by its power series taken far enough to be exact in double precision.
double LongSeriesI0(double x) {
    // After step k, term holds (x/2)^k / k!, and the series adds its square. Building it up by one
    // factor per step avoids large powers and factorials.
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 200; ++k) {
        term *= (x * 0.5) / k;
        sum += term * term;
    }
    return sum;
}

TEST(BesselI0, BothApproximationsTrackTheFunction) {
    EXPECT_EQ(BesselI0Series(0.0), 1.0);
    EXPECT_EQ(BesselI0Rational(0.0), 1.0);
    // The reference itself is checked against a known value first, since both approximations are
    // measured by it.
    EXPECT_NEAR(LongSeriesI0(1.0), 1.2660658777520082, 1e-15);
    // The ten-term series is exact for small arguments only; the rational form covers the
    // Kaiser-Bessel-derived range up to pi * 4.
    for (double x : {0.5, 1.0, 2.5}) {
        EXPECT_NEAR(BesselI0Series(x) / LongSeriesI0(x), 1.0, 1e-9) << x;
    }
    for (double x : {0.5, 1.0, 2.5, 6.0, 4.0 * std::numbers::pi}) {
        EXPECT_NEAR(BesselI0Rational(x) / LongSeriesI0(x), 1.0, 1e-12) << x;
    }
}

TEST(WindowTable, DefinedWindowsAreSymmetric) {
    for (int window = 1; window <= 10; ++window) {
        if (window == kWindowFourTermCosine) {
            continue; // evaluated at positions 1 .. N, so shifted by one
        }
        // Even lengths only: window 10 falls back to the rectangle at an odd length, as the test
        // of undefined requests shows.
        for (int length : {8, 26, 128}) {
            const auto w = Window(length, window, 4.0);
            for (int n = 0; n < length; ++n) {
                EXPECT_NEAR(w[n], w[length - 1 - n], 1e-12)
                    << "window " << window << " N " << length << " n " << n;
            }
        }
    }
}

TEST(WindowTable, BlackmanAndHannHaveTheirClosedForms) {
    const auto blackman = Window(26, kWindowBlackman, 1.0);
    const auto hann = Window(26, kWindowHann, 1.0);
    EXPECT_NEAR(blackman[0], 0.0, 1e-15);
    EXPECT_NEAR(hann[0], 0.0, 1e-15);
    // The angle divides by length - 1 = 25, not 26, which is what puts both end points of the
    // window at 0.
    const double c = std::cos(2.0 * std::numbers::pi * 7.0 / 25.0);
    EXPECT_NEAR(blackman[7], 0.42 - 0.5 * c + 0.08 * std::cos(4.0 * std::numbers::pi * 7.0 / 25.0), 1e-15);
    EXPECT_NEAR(hann[7], (1.0 - c) * 0.5, 1e-15);
    // An odd length has a middle sample, index 4 of 9, where the window peaks at 1; the edges are
    // 1 / I0(5).
    const auto kaiser = Window(9, kWindowKaiser, 5.0);
    EXPECT_NEAR(kaiser[4], 1.0, 1e-15);
    EXPECT_NEAR(kaiser[0], 1.0 / BesselI0Series(5.0), 1e-15);
}

TEST(WindowTable, KaiserBesselDerivedIsPowerComplementary) {
    const auto w = Window(128, kWindowKaiserBesselDerived, 4.0);
    for (int j = 0; j < 64; ++j) {
        // Samples half a window apart have squares that add up to 1, so overlapping halves
        // windowed twice add back to the full signal.
        EXPECT_NEAR(w[j] * w[j] + w[j + 64] * w[j + 64], 1.0, 1e-14) << j;
    }
}

TEST(WindowTable, UndefinedRequestsGiveTheRectangularWindow) {
    // 0, 11 and -3 lie outside the numbered windows, window 10 is undefined for the odd length 9,
    // and a single point leaves no interval to spread a window over.
    for (const auto& [length, window] :
         {std::pair{8, 0}, std::pair{8, 11}, std::pair{8, -3}, std::pair{9, 10}, std::pair{1, 1}}) {
        for (double v : Window(length, window, 4.0)) {
            EXPECT_EQ(v, 1.0) << "window " << window << " N " << length;
        }
    }
}

TEST(DesignLowpassFir, OddLengthCentreTapIsTheSincLimit) {
    // Rectangular window (number 0) leaves the normalised kernel as it is.
    const double fc = 0.2;
    std::vector<double> h(9);
    DesignLowpassFir(h.data(), 9, 0, fc, 0.0);
    double sum = 0.0;
    for (int n = 0; n < 9; ++n) {
        const double d = n - 4.0;
        // At the centre d is 0 and the quotient would be 0/0, so its limit 2 * pi * fc, here about
        // 1.257, is used. Dividing by sum then gives the filter a gain of 1 at zero frequency.
        sum += n == 4 ? 2.0 * std::numbers::pi * fc : std::sin(2.0 * std::numbers::pi * fc * d) / d;
    }
    EXPECT_NEAR(h[4], 2.0 * std::numbers::pi * fc / sum, 1e-15);
    double total = 0.0;
    for (double v : h) {
        total += v;
    }
    EXPECT_NEAR(total, 1.0, 1e-15);
}

TEST(DesignLowpassFir, ZeroCutOffGivesAllZeroCoefficients) {
    // The fill of 7.0 shows that every coefficient is really written. With a zero cut-off the
    // kernel sums to 0, so normalising by that sum would give NaN.
    std::vector<double> h(16, 7.0);
    DesignLowpassFir(h.data(), 16, kWindowBlackman, 0.0, 1.0);
    for (double v : h) {
        EXPECT_EQ(v, 0.0);
    }
}

struct LengthCase {
    int factor;
    int requested;
    std::uint32_t length;
    std::uint32_t taps;
};

TEST(PolyphaseDesign, LengthsAreLimitedAndRoundedToTheFactor) {
    // Lengths round up to a multiple of the factor: 25 becomes 26 for factor 2 and 27 for factor
    // 3. A phase holds at most 128 taps, so 1000 at factor 4 comes down to 512.
    const LengthCase cases[] = {
        {4, 5, 8, 2},   {8, 2000, 1016, 127}, {2, 25, 26, 13},     {4, 192, 192, 48}, {4, 128, 128, 32},
        {3, 25, 27, 9}, {1, 1000, 128, 128},  {4, 1000, 512, 128}, // what fewer phases can hold
    };
    auto design = std::make_unique<PolyphaseDesign>();
    for (const LengthCase& c : cases) {
        DesignPolyphase(*design, c.factor, 0.2, c.requested, kWindowBlackman, 1.0);
        EXPECT_EQ(design->mLength, c.length) << c.factor << "/" << c.requested;
        EXPECT_EQ(design->mTaps, c.taps) << c.factor << "/" << c.requested;
        EXPECT_EQ(DesignedLength(c.factor, c.requested), c.length) << c.factor << "/" << c.requested;
    }
    DesignPolyphase(*design, 99, 0.1, 64, kWindowBlackman, 1.0);
    EXPECT_EQ(design->mFactor, kMaxPhases);

    auto d = std::make_unique<PolyphaseDecimator>();
    auto f = std::make_unique<PolyphaseInterpolator>();
    ASSERT_TRUE(DesignInterpolator(*f, 4, 0.1, 128, kWindowKaiserBesselDerived, 4.0));
    ASSERT_TRUE(DesignDecimator(*d, 4, 0.1, 192, kWindowKaiserBesselDerived, 4.0));
    // The interpolator's gain equals its factor, which makes up for the zeros that upsampling by 4
    // puts between input samples. Its 128 coefficients give 32 taps per phase.
    EXPECT_EQ(f->Gain(), 4.0);
    EXPECT_EQ(f->Taps(), 32u);
    EXPECT_EQ(d->Length(), 192u);
    EXPECT_EQ(d->Factor(), 4u);
}

TEST(PolyphaseDesign, CutOffIsLimitedAndCoefficientsAreDistributedByPhase) {
    auto d = std::make_unique<PolyphaseDecimator>();
    std::vector<double> prototype(26);
    // Designed at 0.5 with 26 coefficients, because the decimator below must limit 0.7 to 0.5 and
    // round 25 up to 26 to match it exactly.
    DesignLowpassFir(prototype.data(), 26, kWindowBlackman, 0.5, 1.0);
    ASSERT_TRUE(DesignDecimator(*d, 2, 0.7, 25, kWindowBlackman, 1.0));
    for (int i = 0; i < 26; ++i) {
        // Neighbouring coefficients go to different phases: number 7 is tap 3 of phase 1.
        EXPECT_EQ(d->Coefficient(i / 2, i % 2), prototype[i]) << i;
    }
    // A negative cut-off is limited to 0, and that gives all-zero coefficients while the design
    // still succeeds.
    ASSERT_TRUE(DesignDecimator(*d, 2, -0.1, 25, kWindowBlackman, 1.0));
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(d->Coefficient(i / 2, i % 2), 0.0) << i;
    }
}

} // namespace
} // namespace cindermill::dsp
