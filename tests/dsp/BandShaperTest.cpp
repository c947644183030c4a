/*
 * Tests the envelope-driven shaper, first one sample at a time and then as a bank of four lanes.
 * The single-sample tests follow the envelope and the remembered magnitude through steady,
 * falling, tiny and non-finite input. The bank test rebuilds the whole stage from scalar parts,
 * splitting, shaping, mixing and limiting, and compares every output sample and the final lane
 * state with each kernel path. Shapers carry state from call to call, so both sides must see the
 * same samples in the same order.
 */
#include "effect/dsp/BandShaper.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace cindermill::dsp {
namespace {

// Mode A's envelope coefficients at 44100 Hz (4x oversampled), curve 2.
BandShaper ModeAShaper() {
    // This is 176.4 oversampled samples per millisecond. The attack time of 25^1.8 microseconds,
    // about 0.328 ms, is then some 57.9 samples and gives a coefficient near 0.966; the release
    // comes to about 0.990.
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
    // The repeated 0.5 counts as rising. An attack step from 0 gives 1 - 0.966 = 0.034, and the
    // next one 0.034 * 0.966 + 0.034, about 0.067.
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
        // A normal sample first gives the shaper a non-zero magnitude and envelope; on a fresh
        // shaper the check for a cleared magnitude would prove nothing.
        ShapeSample(s, 0.5, 10.0, 1.0);
        EXPECT_EQ(ShapeSample(s, bad, 10.0, 1.0), 0.0) << bad;
        EXPECT_EQ(s.mPreviousMagnitude, 0.0) << bad;
        EXPECT_TRUE(std::isfinite(s.mEnvelope)) << bad;
    }
    BandShaper s = ModeAShaper();
    // 2^-54 is about 5.6e-17 and is still shaped, while 1e-17 above gives zero, so the limit lies
    // between the two.
    EXPECT_NE(ShapeSample(s, 0x1p-54, 10.0, 1.0), 0.0);
}

TEST(ShapeSample, ZeroDriveOrZeroBlendPassesTheSample) {
    BandShaper s = ModeAShaper();
    for (double x : {0.25, -0.7, 3.0}) {
        // The last argument is the drive. At zero the sample must come back exactly, even 3.0,
        // which is beyond full scale.
        EXPECT_EQ(ShapeSample(s, x, 10.0, 0.0), x);
    }
}

TEST(ShapeSample, EnvelopeBelowTheFloorSnapsToZero) {
    BandShaper s = ModeAShaper();
    // Already under the floor of about 3.2e-5, so a single release step, to about 1.98e-5, is
    // enough to trigger the snap.
    s.mEnvelope = 2e-5;
    ShapeSample(s, 1e-6, 10.0, 1.0); // below -90 dB: releases, then drops under the floor
    EXPECT_EQ(s.mEnvelope, 0.0);
}

// The shaping stage of every path (vector kernels for the curves the modes use, the scalar
// stage for the others) gives bit for bit what two splitters and four scalar shapers give, for
// every curve, on random data that includes tiny, non-finite, huge and falling samples; with an
// attack coefficient as the modes make them, and with one so close to 1 that an attack step
// from 0 stays below the floor.
TEST(BandShaperBank, EveryPathMatchesScalarShapersForEveryCurve) {
    // Lanes 0 and 1 are the low bands of the two channels, lanes 2 and 3 the high bands. The bank
    // is not given these weights, so they must equal the ones it uses itself.
    const double weight[4] = {10.0, 10.0, 8.0, 8.0};
    for (const double attack : {0.93, 0.99999}) {
        for (int pathIndex = 0; pathIndex < kSimdPathCount; ++pathIndex) {
            const auto path = static_cast<SimdPath>(pathIndex);
            if (!SimdPathAvailable(path)) {
                continue;
            }
            for (int curve = 0; curve < kCurveCount; ++curve) {
                // Seeded again for every curve, so all paths and curves are compared on the same
                // data.
                std::mt19937_64 rng(3);
                std::uniform_real_distribution<double> sample(-3.0, 3.0);
                std::uniform_int_distribution<int> special(0, 60);
                BandShaperBank bank;
                bank.Prepare(attack, 0.985);
                bank.SelectCurve(curve);
                SplitterLanes splitter;
                splitter.mInput[0] = splitter.mInput[1] = 0.3;
                splitter.mFeedback[0] = splitter.mFeedback[1] = 0.7;
                ShapingSettings settings;
                settings.mDrive[0] = settings.mDrive[1] = 0.7;
                settings.mDrive[2] = settings.mDrive[3] = 3.1;
                settings.mLowGain = 1.1;
                settings.mHighGain = 0.6;

                BandShaper scalar[4];
                for (BandShaper& s : scalar) {
                    // Copied after Prepare and SelectCurve, so the scalar shapers start with the
                    // bank's coefficients and curve and with its initial envelope.
                    s = bank.Lane(0);
                }
                double state[2] = {0.0, 0.0};
                double feedback = 0.7;
                for (int block = 0; block < 30; ++block) {
                    // Non-finite band samples only where the splitters keep no memory, so that one
                    // does not turn every later sample into a NaN.
                    const bool nonFinite = block % 2 == 1;
                    feedback = nonFinite ? 0.0 : 0.7;
                    splitter.mFeedback[0] = splitter.mFeedback[1] = feedback;
                    if (!nonFinite) {
                        // The splitter and its scalar counterpart restart from zero together. A
                        // NaN or infinity left by the block before would otherwise be fed back at
                        // 0.7 and spoil this whole block.
                        splitter.mState[0] = splitter.mState[1] = state[0] = state[1] = 0.0;
                    }
                    // The remainder is taken before the 1 is added, so sizes run from 1 to 64:
                    // block 9 gives 64 and block 10 gives 7. Odd sizes also exercise what is left
                    // over after full vectors.
                    const int frames = 1 + block * 7 % 64;
                    std::vector<OversampledFrame> in(static_cast<std::size_t>(frames)), out(in.size());
                    for (auto& frame : in) {
                        for (double& v : frame.mSamples) {
                            // Each special number comes up about once in 61 draws. In finite
                            // blocks 0 and 1 fall through to an ordinary sample.
                            const int s = special(rng);
                            v = s == 0 && nonFinite   ? std::numeric_limits<double>::quiet_NaN()
                                : s == 1 && nonFinite ? -std::numeric_limits<double>::infinity()
                                : s == 2              ? 3e-17
                                : s == 3              ? 1e200
                                                      : sample(rng);
                        }
                    }
                    bank.Process(splitter, settings, in.data(), out.data(), frames, KernelsFor(path));
                    for (int f = 0; f < frames; ++f) {
                        for (int step = 0; step < kStepsPerFrame; ++step) {
                            double shaped[4];
                            for (int c = 0; c < 2; ++c) {
                                // Channels are interleaved within a frame, so step 1 of channel 0
                                // is sample 2. The high band is what the low-pass leaves over, x -
                                // low.
                                const double x = in[f].mSamples[2 * step + c];
                                const double low = 0.3 * x + feedback * state[c];
                                state[c] = low;
                                shaped[c] = ShapeSample(scalar[c], low, weight[c], settings.mDrive[c]);
                                shaped[2 + c] = ShapeSample(scalar[2 + c], x - low, weight[2 + c],
                                                            settings.mDrive[2 + c]);
                            }
                            for (int c = 0; c < 2; ++c) {
                                double sum = shaped[2 + c] * 0.6 + shaped[c] * 1.1;
                                // NaN has to be caught before the limits: std::min(4.0, NaN)
                                // returns 4.0, so it would come out as full level instead of
                                // silence.
                                sum = std::isnan(sum) ? 0.0 : std::max(-4.0, std::min(4.0, sum));
                                ASSERT_EQ(out[f].mSamples[2 * step + c], sum)
                                    << SimdPathName(path) << " attack " << attack << " curve " << curve
                                    << " block " << block;
                            }
                        }
                    }
                }
                // Equal output could still hide a different state that would show in a later
                // block, so the lanes are compared as well.
                for (int i = 0; i < 4; ++i) {
                    EXPECT_EQ(bank.Lane(i).mEnvelope, scalar[i].mEnvelope)
                        << SimdPathName(path) << " " << curve;
                    EXPECT_EQ(bank.Lane(i).mPreviousMagnitude, scalar[i].mPreviousMagnitude);
                }
                EXPECT_EQ(bank.Lane(2).mCurve, kCurves[curve]);
            }
        }
    }
}

} // namespace
} // namespace cindermill::dsp
