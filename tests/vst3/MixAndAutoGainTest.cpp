// Mix and Auto Gain through the built module, in 64-bit samples: Mix 0 % plays the input delayed by the
// latency bit for bit, Mix 50 % is the average of 0 % and 100 %, a Mix ramp steps no more than the two
// signals it blends; with Auto Gain on, the output's RMS stays within 1.5 dB of the input's for every mode,
// Saturation and In Gain, on pink noise and on the demo's plucked strings (each case's difference is
// printed).

#include "tests/vst3/EffectHost.h"
#include "tools/hostkit/SignalGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace cindermill::test {
namespace {

using namespace vst3;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// Silence before the signal, so that the start-up fade is over when it begins.
constexpr int kWarmUp = 24000;

using Setting = PlainSetting;

// Plays input through a fresh effect with the settings (applied before any audio) and returns the
// output aligned with the input (the latency taken off).
Stereo Play(const Stereo& input, const std::vector<Setting>& settings) {
    EffectInstance effect;
    EXPECT_TRUE(effect.CreateInitialized());
    EXPECT_EQ(effect.Prepare(kRate, kBlock, kSample64), kResultOk);
    hostkit::ParameterChanges changes;
    AddPlainChanges(effect, settings, changes);
    EXPECT_EQ(Flush(*effect.processor, &changes), kResultOk);
    return PlayAligned(*effect.processor, input, kWarmUp, kBlock, kSample64);
}

double Power(const Stereo& signal) {
    double sum = 0.0;
    for (std::size_t i = 0; i < signal.Frames(); ++i) {
        sum += signal.left[i] * signal.left[i] + signal.right[i] * signal.right[i];
    }
    return sum / (2.0 * static_cast<double>(signal.Frames()));
}

double RmsDb(const Stereo& signal) {
    return 10.0 * std::log10(Power(signal) + 1e-300);
}

// A signal of the generator, scaled to an RMS level (dBFS) when one is given.
Stereo Generated(hostkit::SignalKind kind, double seconds, double levelDb, double rmsDb = NAN) {
    hostkit::SignalSettings settings;
    settings.kind = kind;
    settings.sampleRate = kRate;
    settings.frames = static_cast<int64_t>(seconds * kRate);
    settings.levelDb = levelDb;
    Stereo signal = test::Generated(settings);
    if (!std::isnan(rmsDb)) {
        ScaleToRms(signal, rmsDb);
    }
    return signal;
}

const std::vector<Setting> kSaturated = {{kInGainId, 6.0}, {kSaturationId, 60.0}, {kModeId, 2.0}};

std::vector<Setting> With(std::vector<Setting> settings, Setting more) {
    settings.push_back(more);
    return settings;
}

TEST(MixAndAutoGainTest, MixZeroPlaysTheDelayedInputBitForBit) {
    const Stereo input = Generated(hostkit::SignalKind::kPluck, 0.5, -3.0);
    const Stereo output = Play(input, With(kSaturated, {kMixId, 0.0}));
    for (std::size_t i = 0; i < input.Frames(); ++i) {
        ASSERT_EQ(output.left[i], input.left[i]) << i;
        ASSERT_EQ(output.right[i], input.right[i]) << i;
    }
}

TEST(MixAndAutoGainTest, MixHalfIsTheAverageOfNoneAndAll) {
    const Stereo input = Generated(hostkit::SignalKind::kPluck, 0.5, -3.0);
    const Stereo dry = Play(input, With(kSaturated, {kMixId, 0.0}));
    const Stereo wet = Play(input, With(kSaturated, {kMixId, 100.0}));
    const Stereo half = Play(input, With(kSaturated, {kMixId, 50.0}));
    // 100 % is the processed signal exactly, as without the Mix control.
    const Stereo plain = Play(input, kSaturated);
    double largest = 0.0;
    for (std::size_t i = 0; i < input.Frames(); ++i) {
        ASSERT_EQ(wet.left[i], plain.left[i]) << i;
        largest = std::max({largest, std::fabs(half.left[i] - 0.5 * (dry.left[i] + wet.left[i])),
                            std::fabs(half.right[i] - 0.5 * (dry.right[i] + wet.right[i]))});
    }
    EXPECT_LE(largest, 1e-9);
    EXPECT_GT(RmsDb(wet) - RmsDb(dry), 3.0) << "the settings are heard";
}

// Mix moved from 100 % to 0 % and back in one jump each, inside blocks: the output glides from one
// signal to the other, each sample step no larger than the steps of the two signals themselves.
TEST(MixAndAutoGainTest, AMixJumpRampsWithoutAStep) {
    constexpr int kFrames = 48000;
    Stereo input(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        input.left[i] = 0.4 * std::sin(2.0 * std::numbers::pi * 220.0 * i / kRate);
        input.right[i] = input.left[i];
    }
    const std::vector<Setting> settings = {{kSaturationId, 90.0}, {kModeId, 3.0}, {kOutGainId, 6.0}};
    auto largestStep = [](const std::vector<double>& signal, std::size_t from, std::size_t to) {
        double largest = 0.0;
        for (std::size_t i = from + 1; i < to; ++i) {
            largest = std::max(largest, std::fabs(signal[i] - signal[i - 1]));
        }
        return largest;
    };
    const Stereo wet = Play(input, settings);
    const Stereo dry = Play(input, With(settings, {kMixId, 0.0}));
    const double own = std::max(largestStep(wet.left, 1000, kFrames), largestStep(dry.left, 1000, kFrames));

    EffectInstance effect;
    ASSERT_TRUE(effect.CreateInitialized());
    ASSERT_EQ(effect.Prepare(kRate, kBlock, kSample64), kResultOk);
    hostkit::ParameterChanges changes;
    AddPlainChanges(effect, settings, changes);
    ASSERT_EQ(Flush(*effect.processor, &changes), kResultOk);
    std::vector<double> output;
    constexpr int kDown = 20100;
    constexpr int kUp = 30300;
    for (int start = 0; start < kFrames; start += kBlock) {
        // The last block is cut short by the end of the input and runs with silence after it.
        const int frames = std::min(kBlock, kFrames - start);
        Stereo block(kBlock);
        std::copy_n(input.left.begin() + start, frames, block.left.begin());
        std::copy_n(input.right.begin() + start, frames, block.right.begin());
        changes.Clear();
        for (const auto& [at, value] : {std::pair{kDown, 0.0}, std::pair{kUp, 1.0}}) {
            if (at >= start && at < start + kBlock) {
                changes.AddChange(kMixId, value, at - start);
            }
        }
        const Stereo out = RunBlock(*effect.processor, block, kSample64, &changes);
        output.insert(output.end(), out.left.begin(), out.left.end());
    }
    const double ramps =
        std::max(largestStep(output, kDown - 10, kDown + 1000), largestStep(output, kUp - 10, kUp + 1000));
    EXPECT_LE(ramps, own * 1.02) << "largest step while ramping " << ramps << ", of the signals " << own;
    // The ramp takes its 10 ms and ends on the delayed input exactly.
    for (int i = kDown + 600; i < kUp; ++i) {
        ASSERT_EQ(output[static_cast<std::size_t>(i)], input.left[static_cast<std::size_t>(i - kLatency)])
            << i;
    }
}

// The level table of Auto Gain: every mode, Saturation from 0 to 100 % and In Gain from -12 to +12 dB,
// on pink noise at -18 dBFS RMS and on the demo's plucked strings (peak -3 dBFS).
TEST(MixAndAutoGainTest, AutoGainKeepsTheInputsLevel) {
    const struct {
        const char* name;
        Stereo signal;
    } signals[] = {
        {"pink", Generated(hostkit::SignalKind::kPink, 4.0, -5.0, -18.0)},
        {"pluck", Generated(hostkit::SignalKind::kPluck, 4.0, -3.0)},
    };
    double worst = 0.0;
    std::printf("Auto Gain: output RMS minus input RMS (dB)\n");
    std::printf("signal mode saturation  in -12     -6      0     +6    +12\n");
    for (const auto& [name, signal] : signals) {
        const double inputDb = RmsDb(signal);
        for (const int mode : {0, 1, 2, 3}) {
            for (const double saturation : {0.0, 25.0, 50.0, 75.0, 100.0}) {
                std::printf("%-6s %c    %5.0f %%     ", name, "ABCD"[mode], saturation);
                for (const double inGain : {-12.0, -6.0, 0.0, 6.0, 12.0}) {
                    const Stereo output = Play(signal, {{kAutoGainId, 1.0},
                                                        {kModeId, static_cast<double>(mode)},
                                                        {kSaturationId, saturation},
                                                        {kInGainId, inGain}});
                    const double difference = RmsDb(output) - inputDb;
                    std::printf(" %+6.2f", difference);
                    worst = std::max(worst, std::fabs(difference));
                    EXPECT_LE(std::fabs(difference), 1.5)
                        << name << " mode " << mode << " saturation " << saturation << " in " << inGain;
                }
                std::printf("\n");
            }
        }
    }
    std::printf("largest difference %.2f dB\n", worst);
    // Out Gain applies after Auto Gain.
    const Stereo& pink = signals[0].signal;
    const Stereo lowered =
        Play(pink, {{kAutoGainId, 1.0}, {kModeId, 3.0}, {kSaturationId, 60.0}, {kOutGainId, -6.0}});
    EXPECT_NEAR(RmsDb(lowered) - RmsDb(pink), -6.0, 1.5);
}

} // namespace
} // namespace cindermill::test
