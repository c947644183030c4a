#include "effect/dsp/SaturatorEngine.h"

#include "AvailablePaths.h"
#include "ShiftingReference.h"
#include "effect/dsp/FastExp.h"
#include "effect/dsp/FloatingPointModeGuard.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace cindermill::dsp {
namespace {

constexpr int kLatency = SaturatorEngine::kLatencySamples;

// Two channels of equal length; Process takes the frame count from the left one and relies on the
// right to match.
struct Stereo {
    std::vector<double> left, right;
};

Stereo Noise(int frames, unsigned seed, double amplitude = 0.5) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> d(-amplitude, amplitude);
    Stereo s{std::vector<double>(static_cast<std::size_t>(frames)),
             std::vector<double>(static_cast<std::size_t>(frames))};
    // Left and right are drawn in turn, so a longer signal from the same seed and amplitude begins
    // with the same frames.
    for (int i = 0; i < frames; ++i) {
        s.left[i] = d(rng);
        s.right[i] = d(rng);
    }
    return s;
}

Stereo Process(SaturatorEngine& e, const Stereo& in) {
    Stereo out{std::vector<double>(in.left.size()), std::vector<double>(in.right.size())};
    const double* inputs[2] = {in.left.data(), in.right.data()};
    double* outputs[2] = {out.left.data(), out.right.data()};
    // The engine keeps its state, so successive calls act as one continuous stream; several tests
    // use this to settle an engine first.
    e.ProcessBlock(inputs, outputs, static_cast<int>(in.left.size()));
    return out;
}

Stereo Silence(int frames) {
    return Noise(frames, 0, 0.0);
}

// An engine as the effect leaves it after applying its parameters in index order.
std::unique_ptr<SaturatorEngine> MakeEngine(double mode = 0.0, double saturation = 0.0,
                                            SimdPath path = BestSimdPath()) {
    auto e = std::make_unique<SaturatorEngine>(path);
    e->SetInputGainDb(0.0);
    e->SetOutputGainDb(0.0);
    e->SetSaturationPercent(saturation);
    // This call replaces the provisional filters with the working ones and leaves a fade-in of
    // 0.15 s.
    e->SetBypass(false);
    e->SetMode(mode);
    return e;
}

// Long enough for every fade, filter and envelope to settle.
constexpr int kSettle = 20000;

TEST(SaturatorEngine, ModeCoefficientsAt44100Hz) {
    struct Case {
        double mode;
        double attack, release, d;
    } const cases[] = {{0.0, 0.966, 0.990, 0.994}, {1.0, 0.836, 0.950, 0.931}};
    for (const Case& c : cases) {
        auto e = MakeEngine(c.mode);
        for (int lane = 0; lane < 4; ++lane) {
            EXPECT_NEAR(e->BandShapers().Lanes().mAttack[lane], c.attack, 5e-4) << c.mode;
            EXPECT_NEAR(e->BandShapers().Lanes().mRelease[lane], c.release, 5e-4) << c.mode;
        }
        EXPECT_NEAR(e->CrossoverCoefficient(), c.d, 5e-4) << c.mode;
    }
    auto a = MakeEngine(0.0);
    EXPECT_EQ(a->BandShapers().CurveNumber(), 6);
    EXPECT_NEAR(a->MakeUpGain(), std::exp(-0.1151292546497), 1e-15);
}

TEST(SaturatorEngine, ModeValuesAreTruncated) {
    // Truncation goes toward zero, so 1.99 becomes 1 and -0.5 becomes 0. A result other than 0, 1
    // or 2 means kD, and so do NaN and 1e300. Those two have to be sorted out before a conversion
    // to an integer, which would be undefined for them.
    const std::pair<double, SaturationMode> cases[] = {
        {3.7, SaturationMode::kD},   {1.99, SaturationMode::kB},
        {0.0, SaturationMode::kA},   {2.0, SaturationMode::kC},
        {-0.5, SaturationMode::kA},  {-1.0, SaturationMode::kD},
        {1e300, SaturationMode::kD}, {std::numeric_limits<double>::quiet_NaN(), SaturationMode::kD}};
    for (const auto& [value, mode] : cases) {
        EXPECT_EQ(ModeFromValue(value), mode) << value;
    }
    auto e = MakeEngine(2.0);
    EXPECT_EQ(e->BandShapers().CurveNumber(), 5);
    e->SetMode(3.7);
    EXPECT_EQ(e->BandShapers().CurveNumber(), 2);
}

TEST(SaturatorEngine, ConstructionHoldsTheProvisionalState) {
    SaturatorEngine e;
    EXPECT_EQ(e.SampleRate(), 44100.0);
    // Two phases of 13 taps make up the length of 26. After SetBypass(false) below, the
    // interpolator has 128 / 4 = 32 taps instead.
    EXPECT_EQ(e.Interpolator().Factor(), 2u);
    EXPECT_EQ(e.Interpolator().Length(), 26u);
    EXPECT_EQ(e.Decimator().Taps(), 13u);
    EXPECT_TRUE(e.Fade().mActive);
    EXPECT_EQ(e.Fade().mSeconds, 0.1);
    EXPECT_EQ(e.CrossoverCoefficient(), 0.0);
    EXPECT_EQ(e.BandShapers().CurveNumber(), 0);
    // Until a mode is set, the envelopes use a fixed attack, about 0.9557 at 44100 Hz, and the
    // crossover coefficient stays 0.
    EXPECT_EQ(e.BandShapers().Lanes().mAttack[3], std::exp(-2000.0 / 44100.0));
    // The provisional design processes safely too.
    for (double v : Process(e, Noise(3000, 1)).left) {
        ASSERT_TRUE(std::isfinite(v));
    }
    e.SetBypass(false);
    EXPECT_EQ(e.Decimator().Length(), 192u);
    EXPECT_EQ(e.Interpolator().Taps(), 32u);
}

TEST(SaturatorEngine, ModeBSettlesToItsSteadyGain) {
    auto e = MakeEngine(1.0);
    // With a constant input of 1.0 the last frame, once everything has settled, can be read as the
    // gain itself.
    const Stereo dc{std::vector<double>(kSettle, 1.0), std::vector<double>(kSettle, 1.0)};
    const Stereo out = Process(*e, dc);
    EXPECT_NEAR(out.left.back(), 0.823, 1e-3);
    EXPECT_EQ(out.left.back(), out.right.back());
}

// Every factor and latency setting the engine can run at.
struct Setting {
    int factor;
    LatencyMode latency;
};
constexpr Setting kSettings[] = {{2, LatencyMode::kFixed},   {4, LatencyMode::kFixed},
                                 {8, LatencyMode::kFixed},   {2, LatencyMode::kMinimum},
                                 {4, LatencyMode::kMinimum}, {8, LatencyMode::kMinimum}};

std::unique_ptr<SaturatorEngine> MakeEngineAt(const Setting& setting, double mode = 0.0,
                                              double saturation = 0.0) {
    auto e = MakeEngine(mode, saturation);
    EXPECT_TRUE(e->SetOversampling(setting.factor));
    e->SetLatencyMode(setting.latency);
    return e;
}

TEST(SaturatorEngine, LatencyIsFixedOrWhatTheFiltersNeed) {
    SaturatorEngine e;
    EXPECT_EQ(e.Oversampling(), 4);
    EXPECT_EQ(e.GetLatencyMode(), LatencyMode::kFixed);
    EXPECT_EQ(e.LatencySamples(), 512);
    for (const Setting& s : kSettings) {
        ASSERT_TRUE(e.SetOversampling(s.factor));
        e.SetLatencyMode(s.latency);
        // The designs keep 32 and 48 taps per phase, so the filters delay by the same 39 samples.
        EXPECT_EQ(e.LatencySamples(), s.latency == LatencyMode::kFixed ? 512 : 39) << s.factor;
        EXPECT_EQ(e.Interpolator().Factor(), static_cast<std::uint32_t>(s.factor));
        EXPECT_EQ(e.Interpolator().Taps(), 32u);
        EXPECT_EQ(e.Decimator().Taps(), 48u);
    }
    for (const int refused : {0, 1, 3, 6, 16, -4}) {
        EXPECT_FALSE(e.SetOversampling(refused)) << refused;
        EXPECT_EQ(e.Oversampling(), 8);
    }
}

// At saturation 0 the path is a linear oversampled tilt; with the compensating delay an
// impulse comes out centred on the declared latency in every mode, at every factor and latency.
TEST(SaturatorEngine, ImpulseIsCentredOnTheLatencyInEveryMode) {
    for (const Setting& s : kSettings) {
        for (double mode : {0.0, 1.0, 2.0, 3.0}) {
            auto e = MakeEngineAt(s, mode);
            const int latency = e->LatencySamples();
            Process(*e, Silence(kSettle));
            Stereo impulse = Silence(2048);
            impulse.left[0] = 1.0;
            impulse.right[0] = -1.0;
            const Stereo out = Process(*e, impulse);
            int peak = 0;
            double energy = 0.0, moment = 0.0;
            for (int i = 0; i < 2048; ++i) {
                if (std::abs(out.left[i]) > std::abs(out.left[peak])) {
                    peak = i;
                }
                energy += out.left[i] * out.left[i];
                moment += i * out.left[i] * out.left[i];
                ASSERT_EQ(out.right[i], -out.left[i]);
            }
            EXPECT_EQ(peak, latency) << s.factor << "x, mode " << mode;
            EXPECT_NEAR(moment / energy, latency, 0.1) << s.factor << "x, mode " << mode;
        }
    }
}

TEST(SaturatorEngine, BypassIsBitExactAndLateByTheLatency) {
    for (const Setting& s : kSettings) {
        auto e = MakeEngineAt(s, 3.0, 80.0);
        const int latency = e->LatencySamples();
        e->SetInputGainDb(12.0);
        e->SetBypass(true);
        const Stereo in = Noise(3000, 2, 2.0);
        const Stereo out = Process(*e, in);
        for (int i = 0; i < 3000; ++i) {
            const double expectedLeft = i < latency ? 0.0 : in.left[i - latency];
            const double expectedRight = i < latency ? 0.0 : in.right[i - latency];
            ASSERT_EQ(out.left[i], expectedLeft) << s.factor << "x " << i;
            ASSERT_EQ(out.right[i], expectedRight) << s.factor << "x " << i;
        }
    }
}

// Magnitude of one DFT bin of the Blackman-Harris windowed signal (the bin width is the sample rate
// over the length).
double BinMagnitude(const std::vector<double>& x, double cycles) {
    const auto n = static_cast<double>(x.size());
    double re = 0.0, im = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / n;
        const double w =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        re += x[i] * w * std::cos(cycles * t);
        im -= x[i] * w * std::sin(cycles * t);
    }
    return std::hypot(re, im);
}

// A 15 kHz sine at -6 dBFS, Saturation 100 %, mode B, 44.1 kHz: its third harmonic folds to 900 Hz.
// The 1.0 chain at 4x, which feeds the band stage each frame's samples in reverse, leaves it at about
// -36 dB; 8x, in time order, far lower.
TEST(SaturatorEngine, EightTimesAliasesLessThanFour) {
    constexpr int kRate = 44100;
    double alias[9] = {};
    for (const int factor : {4, 8}) {
        auto e = MakeEngine(1.0, 100.0);
        ASSERT_TRUE(e->SetOversampling(factor));
        Stereo sine = Silence(2 * kRate);
        for (int i = 0; i < 2 * kRate; ++i) {
            sine.left[i] = 0.5 * std::sin(2.0 * std::numbers::pi * 15000.0 * i / kRate);
            sine.right[i] = sine.left[i];
        }
        const Stereo out = Process(*e, sine);
        const std::vector<double> settled(out.left.begin() + kRate, out.left.end()); // 1 Hz per bin
        alias[factor] = 20.0 * std::log10(BinMagnitude(settled, 900.0) / BinMagnitude(settled, 15000.0));
    }
    EXPECT_GT(alias[4], -45.0);
    EXPECT_LT(alias[8], alias[4] - 15.0);
}

// A new latency takes effect at once with the lines' real history: the output is then exactly
// what an engine that always had that latency gives.
TEST(SaturatorEngine, ALatencyChangeAlignsAtOnceWithTheLinesHistory) {
    for (const bool bypassed : {false, true}) {
        auto switched = MakeEngine(2.0, 60.0);
        auto minimum = MakeEngine(2.0, 60.0);
        minimum->SetLatencyMode(LatencyMode::kMinimum);
        switched->SetBypass(bypassed);
        minimum->SetBypass(bypassed);
        const Stereo in = Noise(6000, 12);
        const auto part = [&in](int from, int to) {
            Stereo p;
            p.left.assign(in.left.begin() + from, in.left.begin() + to);
            p.right.assign(in.right.begin() + from, in.right.begin() + to);
            return p;
        };
        Process(*switched, part(0, 3000));
        Process(*minimum, part(0, 3000));
        switched->SetLatencyMode(LatencyMode::kMinimum);
        const Stereo a = Process(*switched, part(3000, 6000));
        const Stereo b = Process(*minimum, part(3000, 6000));
        for (int i = 0; i < 3000; ++i) {
            ASSERT_EQ(a.left[i], b.left[i]) << bypassed << " " << i;
            ASSERT_EQ(a.right[i], b.right[i]) << bypassed << " " << i;
        }
    }
}

// The chain keeps running while bypassed and the bypass line is fed while the effect is active,
// so each switch is a crossfade of 10 ms between two latency-aligned signals, after which the
// output is exactly the delayed input, or exactly what an engine that was never bypassed gives.
// Both directions stay within the steps the two signals make themselves.
TEST(SaturatorEngine, SwitchingBypassCrossfadesAndKeepsTheChainRunning) {
    constexpr int kCrossfade = 441; // 10 ms at 44100 Hz
    auto switched = MakeEngine(1.0, 50.0);
    auto steady = MakeEngine(1.0, 50.0);
    Stereo in{std::vector<double>(3 * kSettle), std::vector<double>(3 * kSettle)};
    for (std::size_t i = 0; i < in.left.size(); ++i) {
        in.left[i] = 0.3 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / 44100.0);
        in.right[i] = in.left[i];
    }
    // Cuts the frames from up to, but not including, to out of the input, so that both engines get
    // one unbroken sine across the calls.
    const auto part = [&in](int from, int to) {
        Stereo s;
        s.left.assign(in.left.begin() + from, in.left.begin() + to);
        s.right.assign(in.right.begin() + from, in.right.begin() + to);
        return s;
    };
    const Stereo before = Process(*switched, part(0, kSettle));
    Process(*steady, part(0, kSettle));
    // The yardstick is the largest step between neighbouring frames, in the chain's output and in
    // the delayed input, over the last 2000 frames. A 440 Hz period takes about 100 frames, so
    // some 20 periods are covered.
    double steadyStep = 0.0;
    for (int i = kSettle - 2000; i < kSettle; ++i) {
        steadyStep = std::max(steadyStep, std::abs(before.left[i] - before.left[i - 1]));
        steadyStep = std::max(steadyStep, std::abs(in.left[i - kLatency] - in.left[i - kLatency - 1]));
    }
    // Starts from the last frame of the block before, so a click at the seam counts too. It
    // follows 882 frames, twice the crossfade, and the factor 1.2 leaves room for the movement of
    // the mix itself. A failed ASSERT in here ends the lambda, not the test.
    const auto expectSmooth = [steadyStep](double previous, const Stereo& out) {
        for (std::size_t i = 0; i < 2 * kCrossfade; ++i) {
            ASSERT_LE(std::abs(out.left[i] - previous), 1.2 * steadyStep) << i;
            previous = out.left[i];
        }
    };

    switched->SetBypass(true);
    EXPECT_FALSE(switched->BypassSettled());
    const Stereo bypassed = Process(*switched, part(kSettle, kSettle + 1000));
    const Stereo reference = Process(*steady, part(kSettle, kSettle + 1000));
    expectSmooth(before.left.back(), bypassed);
    // From frame 441 the chain's share has to be gone entirely, not just faint, for the delayed
    // input to match bit for bit.
    for (int i = kCrossfade; i < 1000; ++i) {
        ASSERT_EQ(bypassed.left[i], in.left[kSettle + i - kLatency]) << i;
        ASSERT_EQ(bypassed.right[i], in.right[kSettle + i - kLatency]) << i;
    }
    EXPECT_TRUE(switched->BypassSettled());
    EXPECT_NE(bypassed.left[kCrossfade / 2], reference.left[kCrossfade / 2]);

    switched->SetBypass(false);
    const Stereo back = Process(*switched, part(kSettle + 1000, 3 * kSettle));
    const Stereo steadyBack = Process(*steady, part(kSettle + 1000, 3 * kSettle));
    expectSmooth(bypassed.left.back(), back);
    // A chain paused during the bypass would resume with 1000 frames missing from its filters and
    // envelopes, and could not match the steady engine.
    for (std::size_t i = kCrossfade; i < back.left.size(); ++i) {
        ASSERT_EQ(back.left[i], steadyBack.left[i]) << i;
        ASSERT_EQ(back.right[i], steadyBack.right[i]) << i;
    }
}

TEST(SaturatorEngine, FadeAfterARateChangeRampsOverTheNewRate) {
    auto fading = MakeEngine(0.0, 40.0);
    // Both engines get the same settings, history and rate change and then differ in their fades
    // alone, so the ratio of their outputs is the fade gain.
    auto plain = MakeEngine(0.0, 40.0);
    Process(*fading, Noise(kSettle, 8));
    Process(*plain, Noise(kSettle, 8));
    ASSERT_TRUE(fading->Reset(48000.0));
    ASSERT_TRUE(plain->Reset(48000.0));
    plain->StartFade(0.0, true); // a one-sample fade: gain 0, then (almost exactly) 1
    const Stereo in = Noise(6000, 9);
    const Stereo faded = Process(*fading, in);
    const Stereo unfaded = Process(*plain, in);
    EXPECT_EQ(faded.left[0], 0.0);
    // The ramp takes 0.1 s, which is 4800 frames at 48000 Hz: frame 2400 has gain 0.5 and frame
    // 4800 gain 1. Timed at the old rate, it would end at frame 4410.
    for (int k = 1; k <= 4800; ++k) {
        ASSERT_NEAR(faded.left[k], unfaded.left[k] * (k / 4800.0), 1e-12) << k;
    }
    EXPECT_FALSE(fading->Fade().mActive);
    for (int k = 4801; k < 6000; ++k) {
        ASSERT_NEAR(faded.left[k], unfaded.left[k], 1e-13) << k;
    }
}

TEST(SaturatorEngine, FractionalRateChangeOnlyStoresTheRate) {
    auto e = MakeEngine(0.0);
    // Runs out the first fade, so that an active fade further down could come only from the Reset.
    Process(*e, Silence(kSettle));
    const double attack = e->BandShapers().Lanes().mAttack[0];
    const double d = e->CrossoverCoefficient();
    // The new rate has the same whole part as the current one, so coefficients and fade are left
    // alone, yet the exact value is stored.
    ASSERT_TRUE(e->Reset(44100.75));
    EXPECT_EQ(e->SampleRate(), 44100.75);
    EXPECT_FALSE(e->Fade().mActive);
    EXPECT_EQ(e->BandShapers().Lanes().mAttack[0], attack);
    EXPECT_EQ(e->CrossoverCoefficient(), d);
    // A refused rate keeps the previous one. NaN compares false with every number, so asking
    // whether a rate is too low or too high would not catch it.
    for (double bad : {0.0, -48000.0, 1e12, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(e->Reset(bad)) << bad;
        EXPECT_EQ(e->SampleRate(), 44100.75);
    }
}

// Non-finite input is taken as 0 before anything sees it: the output is exactly that of the
// cleaned input, so no state has latched the bad values.
TEST(SaturatorEngine, NonFiniteBurstLeavesNoTrace) {
    for (double mode : {0.0, 1.0, 2.0, 3.0}) {
        auto dirty = MakeEngine(mode, 100.0);
        auto clean = MakeEngine(mode, 100.0);
        Stereo in = Noise(8000, 4);
        Stereo cleaned = in;
        const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
        for (int i = 3000; i < 3100; ++i) {
            in.left[i] = bad[i % 3];
            // The right channel is one place further in the list, so the two channels never hold
            // the same kind of bad value in one frame.
            in.right[i] = bad[(i + 1) % 3];
            cleaned.left[i] = 0.0;
            cleaned.right[i] = 0.0;
        }
        const Stereo out = Process(*dirty, in);
        const Stereo expected = Process(*clean, cleaned);
        for (int i = 0; i < 8000; ++i) {
            ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
            ASSERT_EQ(out.left[i], expected.left[i]) << i;
        }
    }
}

// However hard the drive, each band sum is limited to +-4 before the decimator, so the output
// is bounded by 4 x the decimator's absolute coefficient sum x make-up x output gain.
TEST(SaturatorEngine, BandSumLimitHoldsUnderAnyDrive) {
    for (double mode : {0.0, 1.0, 2.0, 3.0}) {
        auto e = MakeEngine(mode, 100.0);
        e->SetInputGainDb(24.0);
        e->SetOutputGainDb(24.0);
        // The decimator's output is largest when its inputs are +-4 with signs that match the
        // coefficients, which gives 4 times the sum of the absolute coefficients.
        double absoluteSum = 0.0;
        const PolyphaseDecimator& d = e->Decimator();
        for (std::uint32_t k = 0; k < d.Taps(); ++k) {
            for (std::uint32_t p = 0; p < d.Factor(); ++p) {
                absoluteSum += std::abs(d.Coefficient(k, p));
            }
        }
        const double bound = 4.0 * absoluteSum * e->MakeUpGain() * e->OutputGain() * (1.0 + 1e-9);
        double largest = 0.0;
        // One engine takes the three levels in turn, so the limit must also hold in the state left
        // by the level before. Even at 1e300, 24 dB of input gain, a factor of about 15.8, stays
        // far below the 1.8e308 where a double overflows.
        for (double amplitude : {1.0, 1e6, 1e300}) {
            const Stereo out = Process(*e, Noise(4000, 6, amplitude));
            for (int i = 0; i < 4000; ++i) {
                ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i]));
                largest = std::max({largest, std::abs(out.left[i]), std::abs(out.right[i])});
            }
        }
        EXPECT_LE(largest, bound) << "mode " << mode;
        EXPECT_GT(largest, 0.25 * bound) << "mode " << mode; // the limit is what bounds it
    }
}

// The whole engine against the chain written plainly (shifted delay lines, scalar shapers),
// across modes, gains, a rate change and bypass switches: bit for bit, on every path the
// processor runs, in the engine's floating-point mode (rounding toward zero, no denormals), at
// every factor and latency setting. Blocks of odd lengths leave half groups at the factor 2.
void ExpectPlainChain(SimdPath path, int factor, LatencyMode latency) {
    SCOPED_TRACE(testing::Message() << factor << "x, latency " << static_cast<int>(latency));
    auto e = MakeEngine(0.0, 0.0, path);
    ASSERT_EQ(e->ActiveSimdPath(), path);
    ASSERT_TRUE(e->SetOversampling(factor));
    e->SetLatencyMode(latency);
    test::ReferenceChain r;
    r.Configure(factor, e->LatencySamples());
    r.Redesign();
    r.fadeSeconds = 0.15; // as SetBypass(false) leaves it
    const auto applyMode = [&](double value) {
        e->SetMode(value);
        const ModeSettings& m = SettingsFor(ModeFromValue(value));
        r.SetMode(m.mLowDriveScale, m.mHighDriveScale, m.mCrossoverHz, m.mEnvelopeTime,
                  FastExp(m.mLowGainExponent), FastExp(m.mHighGainExponent), m.mCurveCode,
                  FastExp(m.mMakeUpGainExponent));
    };
    applyMode(0.0);
    std::mt19937_64 rng(21);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int block = 0; block < 24; ++block) {
        switch (block % 6) {
        case 1:
            applyMode(std::floor(unit(rng) * 4.0));
            break;
        case 2: {
            const double percent = unit(rng) * 100.0, db = unit(rng) * 30.0 - 12.0;
            e->SetSaturationPercent(percent);
            r.SetAmount(percent * 0.01);
            e->SetInputGainDb(db);
            r.SetInGain(std::exp(db * kDecibelToExponent));
            break;
        }
        case 3:
            // Every one of these is a change, which crossfades and leaves the fade-in alone.
            e->SetBypass(block % 12 == 3);
            r.bypass = block % 12 == 3;
            r.Redesign();
            break;
        case 4:
            if (block == 10) {
                e->Reset(96000.0);
                r.sampleRate = 96000.0;
                r.SettleRamps(); // a new rate restarts behind a fade-in
                r.fading = true;
                r.fadeCounter = 0;
                r.fadeSeconds = 0.1;
                r.bypassLength = 960;
                r.Redesign();
                applyMode(
                    static_cast<double>(e->Mode() == SaturationMode::kD ? 3 : static_cast<int>(e->Mode())));
            }
            break;
        default:
            break;
        }
        const int frames = 700 + block % 3;
        const Stereo in = Noise(frames, 100 + static_cast<unsigned>(block), 1.5);
        const Stereo out = Process(*e, in);
        const FloatingPointModeGuard mode; // the plain chain runs in the same arithmetic mode
        for (int i = 0; i < frames; ++i) {
            double left, right;
            r.Frame(in.left[i], in.right[i], left, right);
            ASSERT_EQ(out.left[i], left) << SimdPathName(path) << " block " << block << " frame " << i;
            ASSERT_EQ(out.right[i], right) << SimdPathName(path) << " block " << block << " frame " << i;
        }
    }
}

TEST(SaturatorEngine, EveryPathMatchesThePlainChain) {
    for (const SimdPath path : test::AvailablePaths()) {
        for (const int factor : SaturatorEngine::kFactors) {
            for (const LatencyMode latency : {LatencyMode::kFixed, LatencyMode::kMinimum}) {
                ExpectPlainChain(path, factor, latency);
            }
        }
    }
}

// A musical signal: plucked notes of two voices with digital silence between phrases, so that
// filters, splitters and envelopes decay through the denormal range. Every path gives what the
// plain chain gives, in every mode, and switching paths between blocks changes nothing.
TEST(SaturatorEngine, EveryPathMatchesThePlainChainOnMusicWithSilences) {
    constexpr int kFrames = 48000;
    Stereo music{std::vector<double>(kFrames, 0.0), std::vector<double>(kFrames, 0.0)};
    const double notes[] = {110.0, 164.8, 220.0, 329.6, 82.4, 440.0};
    for (int n = 0; n < 12; ++n) {
        // Every third note starts 1500 frames late, so the notes of 2500 frames are followed by
        // gaps of 1500, 3000 and 0 frames in turn. The last one starts at 45500 and ends exactly
        // at 48000.
        const int start = n * 4000 + (n % 3 == 2 ? 1500 : 0);
        const double frequency = notes[n % 6];
        for (int i = 0; i < 2500 && start + i < kFrames; ++i) {
            const double t = i / 48000.0;
            const double v = 0.6 * std::exp(-t * 9.0) * std::sin(2.0 * std::numbers::pi * frequency * t);
            music.left[start + i] += v;
            // Even notes reach the right channel at half level and odd ones inverted, so swapped
            // or mixed-up channels would show.
            music.right[start + i] += n % 2 == 0 ? 0.5 * v : -v;
        }
    }
    for (double mode : {0.0, 1.0, 2.0, 3.0}) {
        // The plain chain set up as MakeEngine and Reset leave the engine.
        auto plain = std::make_unique<test::ReferenceChain>();
        // SetMode receives the crossover in Hz but no rate, so the rate has to be in place before
        // it.
        plain->sampleRate = 48000.0;
        plain->Redesign();
        const ModeSettings& m = SettingsFor(ModeFromValue(mode));
        plain->SetMode(m.mLowDriveScale, m.mHighDriveScale, m.mCrossoverHz, m.mEnvelopeTime,
                       FastExp(m.mLowGainExponent), FastExp(m.mHighGainExponent), m.mCurveCode,
                       FastExp(m.mMakeUpGainExponent));
        plain->amount = 70.0 * 0.01; // as SetSaturationPercent computes it
        plain->fadeCounter = 0;
        plain->fadeSeconds = 0.1;
        Stereo reference{std::vector<double>(kFrames), std::vector<double>(kFrames)};
        {
            // The guard's scope ends with the plain chain, so the engines below are called in the
            // caller's ordinary mode and have to set up their own.
            const FloatingPointModeGuard fpMode;
            for (int i = 0; i < kFrames; ++i) {
                plain->Frame(music.left[i], music.right[i], reference.left[i], reference.right[i]);
            }
        }
        for (const SimdPath path : test::AvailablePaths()) {
            auto e = MakeEngine(mode, 70.0, path);
            e->Reset(48000.0);
            const Stereo out = Process(*e, music);
            for (int i = 0; i < kFrames; ++i) {
                ASSERT_EQ(out.left[i], reference.left[i])
                    << SimdPathName(path) << " mode " << mode << " " << i;
                ASSERT_EQ(out.right[i], reference.right[i])
                    << SimdPathName(path) << " mode " << mode << " " << i;
            }
        }
        // Blocks of uneven lengths, each on the next path round.
        const std::vector<SimdPath> paths = test::AvailablePaths();
        auto switching = MakeEngine(mode, 70.0, paths.front());
        switching->Reset(48000.0);
        for (int start = 0, block = 0; start < kFrames; ++block) {
            // The lengths run 1, 38, 75 and so on, within 1 to 700, so each block advances the
            // loop; the last one is cut to what remains.
            const int frames = std::min(kFrames - start, 1 + block * 37 % 700);
            // A change of path in mid-stream can match only if the paths read the filter and
            // envelope state in the same way.
            switching->SelectSimdPath(paths[static_cast<std::size_t>(block) % paths.size()]);
            const double* inputs[2] = {music.left.data() + start, music.right.data() + start};
            std::vector<double> left(static_cast<std::size_t>(frames)), right(left.size());
            double* outputs[2] = {left.data(), right.data()};
            switching->ProcessBlock(inputs, outputs, frames);
            for (int i = 0; i < frames; ++i) {
                ASSERT_EQ(left[i], reference.left[start + i]) << "mode " << mode << " " << start + i;
                ASSERT_EQ(right[i], reference.right[start + i]) << "mode " << mode << " " << start + i;
            }
            start += frames;
        }
    }
}

#if defined(__x86_64__)
TEST(SaturatorEngine, RestoresTheCallersFloatingPointMode) {
    auto e = MakeEngine(2.0, 50.0);
    const unsigned before = _mm_getcsr();
    Process(*e, Noise(64, 3));
    // The low six bits are the sticky exception flags, which are expected to be clear on return.
    // The rounding, denormal and exception mask bits must be those the caller had.
    EXPECT_EQ(_mm_getcsr(), before & ~0x3Fu);
}
#endif

// The path chosen at load is one this processor runs, SSE2 always is, and asking for a path the
// processor cannot run gives SSE2 instead of a crash.
TEST(SaturatorEngine, RunsOnlyPathsTheProcessorSupports) {
    EXPECT_TRUE(SimdPathAvailable(SimdPath::kSse2));
    EXPECT_TRUE(SimdPathAvailable(BestSimdPath()));
    EXPECT_EQ(std::make_unique<SaturatorEngine>()->ActiveSimdPath(), BestSimdPath());
    for (int i = 0; i < kSimdPathCount; ++i) {
        const auto path = static_cast<SimdPath>(i);
        const auto e = std::make_unique<SaturatorEngine>(path);
        EXPECT_EQ(e->ActiveSimdPath(), SimdPathAvailable(path) ? path : SimdPath::kSse2)
            << SimdPathName(path);
        if (!SimdPathAvailable(path)) {
            // Equal addresses show that the fallback is the SSE2 kernel table itself and not
            // merely a similar one.
            EXPECT_EQ(&KernelsFor(path), &KernelsFor(SimdPath::kSse2)) << SimdPathName(path);
        }
    }
}

TEST(SaturatorEngine, IgnoresEmptyAndMissingBuffers) {
    auto e = MakeEngine();
    double left[4] = {1, 1, 1, 1}, right[4] = {1, 1, 1, 1};
    double* outputs[2] = {left, right};
    const double* missing[2] = {left, nullptr};
    // With a frame count of 0 nothing is written, so left keeps its ones.
    e->ProcessBlock(missing, outputs, 0);
    EXPECT_EQ(left[0], 1.0);
    // With an input missing the outputs are still written, with zeros, so the old ones do not
    // remain in them.
    e->ProcessBlock(missing, outputs, 4);
    EXPECT_EQ(left[3], 0.0);
    EXPECT_EQ(right[0], 0.0);
    // Without outputs there is nowhere to write, so returning without a crash is the whole check.
    e->ProcessBlock(missing, nullptr, 4);
}

} // namespace
} // namespace cindermill::dsp
