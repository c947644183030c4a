/*
 * Pins the saturation curves down by value: listed points, zero, symmetry, limits for large input
 * and the error of an approximated square root. Curves are reached by number through a table, with
 * the factor that selecting them installs. The last two tests cover that selection, from a curve
 * code to a number and on to the function and factor stored in a shaper.
 */
#include "effect/dsp/SaturationCurves.h"

#include "effect/dsp/BandShaper.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace cindermill::dsp {
namespace {

struct CurveCase {
    int curve;
    double input;
    double expected;
    double tolerance;
};

// Each curve with the factor its selection installs.
double Apply(int curve, double a) {
    return kCurves[curve](a, kCurveFactors[curve]);
}

TEST(SaturationCurves, MapListedInputsToListedValues) {
    // The shortened 1/3 puts the ceiling at 1.0000000000005, so a plain 1.0 would miss the 1e-15
    // tolerance. Below the ceiling, 0.5 gives 1.5 * (0.5 - 0.125 / 3) = 0.6875.
    const double cubicTop = 1.5 * (1.0 - 0.333333333333);
    const CurveCase cases[] = {
        {2, 0.5, 0.6875, 1e-12},
        {2, 1.5, cubicTop, 1e-15},
        {2, -7.0, -cubicTop, 1e-15},
        {0, 0.5, 0.462, 5e-4},
        {6, 0.5, 0.462, 5e-4},
        {5, 0.5, 0.462, 5e-4},
        {0, 1.0, 0.762, 5e-4},
        {6, 1.0, 0.762, 5e-4},
        {5, 1.0, 0.760, 5e-4},
        {1, 1.0, 1.0, 1e-15},
        {1, -0.5, -0.75, 1e-15},
        {1, 3.0, -3.0, 1e-15},
        {4, 1.0, 0.62 * 1.475, 1e-12},
        {4, -0.5, -0.5 - 0.19 * 0.25 + 0.19 * 0.125, 1e-12},
        {7, 1.0, 1.0, 1e-15},
        {7, 10.0, 50.0 / 41.0, 1e-15},
        {8, 0.5, 0.924, 5e-4},
        {8, 0.7, 1.0, 0.0},
        {8, -0.7, -1.0, 0.0},
        {3, 0.7, 1.0, 0.0},
        {3, -0.7, -1.0, 0.0},
        // Just above 0: d = 1, so the result is 1 - q with q just below 0.971.
        {3, std::numeric_limits<double>::denorm_min(), 0.029, 5e-4},
    };
    for (const CurveCase& c : cases) {
        EXPECT_NEAR(Apply(c.curve, c.input), c.expected, c.tolerance)
            << "curve " << c.curve << " at " << c.input;
    }
}

TEST(SaturationCurves, MapZeroToZeroAndAreOddWhereSymmetric) {
    // Zero is a case of its own for curve 3, whose smallest positive input already gives about
    // 0.029; without it, silence would come out as an offset.
    for (int curve = 0; curve < kCurveCount; ++curve) {
        EXPECT_EQ(Apply(curve, 0.0), 0.0) << "curve " << curve;
    }
    for (int curve : {0, 2, 3, 5, 6, 7, 8}) {
        for (double a : {0.01, 0.3, 0.66, 0.9, 2.5}) {
            EXPECT_DOUBLE_EQ(Apply(curve, -a), -Apply(curve, a)) << "curve " << curve << " at " << a;
        }
    }
}

TEST(SaturationCurves, RationalTanhFormsApproachTheirLimits) {
    // For large input the quotient tends to the ratio of its leading coefficients, about 1.0081
    // for curve 0 and 1.0078 for curve 6, so these forms slightly overshoot 1.
    EXPECT_NEAR(Apply(0, 1e6), 0.821226666969744 / 0.814642734961073, 1e-5);
    EXPECT_NEAR(Apply(6, -1e6), -0.821006666969744 / 0.814642734961073, 1e-5);
    EXPECT_NEAR(Apply(7, 1e9), 1.25, 1e-8);
}

// One Newton step after the bit-level estimate leaves a relative error below 0.2 %.
TEST(SaturationCurves, SquareRootFormTracksItsClosedForm) {
    for (double x : {-3.0, -0.8, -0.1, 0.05, 0.4, 1.7}) {
        const double u = x + 0.1648908669 * x * x * x + 0.009854691 * x * x * x * x * x;
        const double exact = u / std::sqrt(1.0 + u * u);
        EXPECT_NEAR(Curve5(x, 1.0) / exact, 1.0, 2e-3) << x;
        // A Newton step for the reciprocal square root lands at or below the true value, so the
        // error has one sign.
        EXPECT_LE(std::abs(Curve5(x, 1.0)), std::abs(exact)) << x;
    }
}

TEST(SaturationCurves, PowerKneeTreatsAnyFactorSafely) {
    // Only 2.0 is ever installed; other factors must still give bounded, finite values.
    for (double factor : {-3.0, 0.0, 0.5, 2.5, 1e12}) {
        const double y = Curve3(0.3, factor);
        EXPECT_TRUE(std::isfinite(y)) << factor;
        EXPECT_LE(std::abs(y), 1.0) << factor;
    }
}

TEST(SaturationCurves, CurveCodesChooseTheirCurves) {
    EXPECT_EQ(CurveNumberFromCode(0), 2);
    EXPECT_EQ(CurveNumberFromCode(3), 6);
    EXPECT_EQ(CurveNumberFromCode(4), 5);
    for (int other : {-1, 1, 2, 5, 99}) {
        EXPECT_EQ(CurveNumberFromCode(other), 0) << other;
    }
}

TEST(SelectCurve, InstallsCurveAndFactorAndIgnoresUnknownNumbers) {
    BandShaper shaper;
    SelectCurve(shaper, 4);
    EXPECT_EQ(shaper.mCurve, &Curve4);
    EXPECT_EQ(shaper.mCurveFactor, 0.19);
    for (int unknown : {9, -1}) {
        SelectCurve(shaper, 3);
        EXPECT_EQ(shaper.mCurveFactor, 2.0);
        // An unknown number keeps the function but sets the factor to 1.0. Selecting curve 3 again
        // on each pass restores 2.0, so that the reset shows both times.
        SelectCurve(shaper, unknown);
        EXPECT_EQ(shaper.mCurve, &Curve3) << unknown;
        EXPECT_EQ(shaper.mCurveFactor, 1.0) << unknown;
    }

    BandShaperBank lanes;
    lanes.SelectCurve(4);
    lanes.SelectCurve(9);
    EXPECT_EQ(lanes.CurveNumber(), 4);
    for (double factor : lanes.Lanes().mCurveFactor) {
        EXPECT_EQ(factor, 1.0);
    }
}

} // namespace
} // namespace cindermill::dsp
