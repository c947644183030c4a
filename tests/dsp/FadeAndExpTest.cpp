/*
 * Checks the fast exponential against std::exp and the fade-in's ramp, length limits and restarts.
 * A fade is started once and then advanced per sample with its length in samples and the sample
 * rate; it ends itself.
 */
#include "effect/dsp/FadeIn.h"
#include "effect/dsp/FastExp.h"

#include <cmath>
#include <gtest/gtest.h>

namespace cindermill::dsp {
namespace {

TEST(FastExp, MatchesTheStandardExponentialOverTheGainRange) {
    // The ratio is tested, not the difference, because the values fall to about 2.8e-5, where an
    // absolute tolerance would say little.
    for (double x = -10.5; x <= 0.5; x += 0.0137) {
        EXPECT_NEAR(FastExp(x) / std::exp(x), 1.0, 4e-16) << x;
    }
    EXPECT_NEAR(FastExp(-10.361632918473001), 3.1622776601683795e-5, 1e-15); // -90 dB
    EXPECT_TRUE(std::isfinite(FastExp(1e6)));
    EXPECT_GE(FastExp(-1e6), 0.0);
    EXPECT_TRUE(std::isnan(FastExp(std::nan(""))));
}

struct FadeCase {
    double seconds;
    double sampleRate;
    int steps; // samples until the fade ends
};

TEST(FadeIn, RampsLinearlyAndLimitsItsLength) {
    const FadeCase cases[] = {
        {0.1, 48000.0, 4801},
        {5.0, 1000.0, 1001}, // longer than a second of samples: one second
        {1e-9, 44100.0, 2},  // shorter than a sample: one sample
    };
    for (const FadeCase& c : cases) {
        FadeIn fade;
        fade.Start(c.seconds, true);
        // 0.1 s at 48000 Hz is 4800 samples. The gains run from 0/4800 to 4800/4800, so it takes
        // 4801 calls until the fade turns inactive.
        const double length = std::max(1.0, std::min(c.sampleRate, c.seconds * c.sampleRate));
        for (int k = 0; k < c.steps; ++k) {
            ASSERT_TRUE(fade.mActive) << c.seconds << " k " << k;
            EXPECT_NEAR(fade.Advance(c.seconds * c.sampleRate, c.sampleRate), k / length, 1e-12);
        }
        EXPECT_FALSE(fade.mActive) << c.seconds;
        EXPECT_EQ(fade.mCounter, 0);
    }
}

TEST(FadeIn, RestartKeepsOrResetsTheCounter) {
    FadeIn fade;
    fade.Start(0.1, true);
    for (int k = 0; k < 100; ++k) {
        fade.Advance(4410.0, 44100.0);
    }
    // With false the counter stays at 100 while the length becomes 15435 samples, so the next gain
    // is 100/15435.
    fade.Start(0.35, false);
    EXPECT_EQ(fade.mCounter, 100);
    EXPECT_NEAR(fade.Advance(0.35 * 44100.0, 44100.0), 100.0 / (0.35 * 44100.0), 1e-12);
    fade.Start(0.1, true);
    EXPECT_EQ(fade.Advance(4410.0, 44100.0), 0.0);
}

} // namespace
} // namespace cindermill::dsp
