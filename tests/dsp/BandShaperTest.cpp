#include "effect/dsp/BandShaper.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace cindermill::dsp {
namespace {

// Mode A's envelope coefficients at 44100 Hz (4x oversampled), curve 2.
BandShaper ModeAShaper() {
    const double perMillisecond = 4 * 44100.0 * 0.001;
    BandShaper s;
    s.mAttack = std::exp(-2.0 / (perMillisecond * std::pow(25.0, 1.8) * 0.001));
    s.mRelease = std::exp(-2.0 / (perMillisecond * std::pow(50.0, 1.8) * 0.001));
    s.mFloor = std::exp(-10.361632918473001);
    SelectCurve(s, 2);
    return s;
}

TEST(ShapeSample, EnvelopeRisesOnSteadyAndFallsOnFallingSamples) {
    BandShaper s = ModeAShaper();
    const double inputs[] = {0.5, 0.5, 0.4};
    const double results[] = {0.582, 0.644, 0.528};
    const double envelopes[] = {0.034, 0.067, 0.0665};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ShapeSample(s, inputs[i], 10.0, 1.0), results[i], 5e-4) << i;
        EXPECT_NEAR(s.mEnvelope, envelopes[i], 1e-3) << i;
        EXPECT_EQ(s.mPreviousMagnitude, inputs[i]);
    }
    EXPECT_LT(s.mEnvelope, envelopes[1]);
}

TEST(ShapeSample, TinyAndNonFiniteSamplesGiveZeroAndClearTheMagnitude) {
    for (double bad : {1e-17, -1e-17, 0.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        BandShaper s = ModeAShaper();
        ShapeSample(s, 0.5, 10.0, 1.0);
        EXPECT_EQ(ShapeSample(s, bad, 10.0, 1.0), 0.0) << bad;
        EXPECT_EQ(s.mPreviousMagnitude, 0.0) << bad;
        EXPECT_TRUE(std::isfinite(s.mEnvelope)) << bad;
    }
    BandShaper s = ModeAShaper();
    EXPECT_NE(ShapeSample(s, 0x1p-54, 10.0, 1.0), 0.0);
}

TEST(ShapeSample, ZeroDriveOrZeroBlendPassesTheSample) {
    BandShaper s = ModeAShaper();
    for (double x : {0.25, -0.7, 3.0}) {
        EXPECT_EQ(ShapeSample(s, x, 10.0, 0.0), x);
    }
}

TEST(ShapeSample, EnvelopeBelowTheFloorSnapsToZero) {
    BandShaper s = ModeAShaper();
    s.mEnvelope = 2e-5;
    ShapeSample(s, 1e-6, 10.0, 1.0); // below -90 dB: releases, then drops under the floor
    EXPECT_EQ(s.mEnvelope, 0.0);
}

// The four-lane shaper gives bit for bit what four scalar shapers give, for every curve, on
// random data that includes tiny, non-finite and falling samples.
TEST(ShapeLanes, MatchesScalarShapersForEveryCurve) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> sample(-3.0, 3.0);
    std::uniform_int_distribution<int> special(0, 40);
    const double weight[4] = {10.0, 10.0, 8.0, 8.0};
    const double drive[4] = {0.7, 0.7, 3.1, 3.1};
    for (int curve = 0; curve < kCurveCount; ++curve) {
        BandShaperLanes lanes;
        BandShaper scalar[4];
        for (int i = 0; i < 4; ++i) {
            lanes.mAttack[i] = scalar[i].mAttack = 0.9 + 0.02 * i;
            lanes.mRelease[i] = scalar[i].mRelease = 0.99 - 0.01 * i;
            lanes.mFloor[i] = scalar[i].mFloor = std::exp(-10.361632918473001);
            SelectCurve(scalar[i], curve);
        }
        SelectCurve(lanes, curve);
        for (int n = 0; n < 5000; ++n) {
            double x[4];
            for (double& v : x) {
                const int s = special(rng);
                v = s == 0   ? std::numeric_limits<double>::quiet_NaN()
                    : s == 1 ? -std::numeric_limits<double>::infinity()
                    : s == 2 ? 3e-17
                             : sample(rng);
            }
            double out[4];
            switch (curve) {
            case 0:
                ShapeLanes<Curve0>(lanes, x, weight, drive, out);
                break;
            case 1:
                ShapeLanes<Curve1>(lanes, x, weight, drive, out);
                break;
            case 2:
                ShapeLanes<Curve2>(lanes, x, weight, drive, out);
                break;
            case 3:
                ShapeLanes<Curve3>(lanes, x, weight, drive, out);
                break;
            case 4:
                ShapeLanes<Curve4>(lanes, x, weight, drive, out);
                break;
            case 5:
                ShapeLanes<Curve5>(lanes, x, weight, drive, out);
                break;
            case 6:
                ShapeLanes<Curve6>(lanes, x, weight, drive, out);
                break;
            case 7:
                ShapeLanes<Curve7>(lanes, x, weight, drive, out);
                break;
            default:
                ShapeLanes<Curve8>(lanes, x, weight, drive, out);
                break;
            }
            for (int i = 0; i < 4; ++i) {
                ASSERT_EQ(out[i], ShapeSample(scalar[i], x[i], weight[i], drive[i]))
                    << "curve " << curve << " n " << n;
                ASSERT_EQ(lanes.mEnvelope[i], scalar[i].mEnvelope);
                ASSERT_EQ(lanes.mPreviousMagnitude[i], scalar[i].mPreviousMagnitude);
            }
        }
        const BandShaper lane = lanes.Lane(2);
        EXPECT_EQ(lane.mCurve, kCurves[curve]);
        EXPECT_EQ(lane.mEnvelope, scalar[2].mEnvelope);
    }
}

} // namespace
} // namespace cindermill::dsp
