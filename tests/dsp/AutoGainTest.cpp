// Auto Gain on a drum loop: once two bars are heard, the gain it applies moves little and slowly in every
// mode. Each case's movement is printed: the range the gain spans and its largest change within 10 ms,
// both in dB. The most it moves is in mode B driven hard, where the hi-hat is lifted far more than the
// kick: about 2.5 dB over a bar and 0.5 dB within 10 ms at 100 %; in the other modes it stays within
// 0.8 dB and 0.25 dB.

#include "effect/dsp/AutoGainFollower.h"
#include "effect/dsp/SaturatorEngine.h"
#include "tools/hostkit/SignalGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace cindermill::dsp {
namespace {

constexpr double kRate = 48000.0;

struct Channels {
    std::vector<double> left;
    std::vector<double> right;
};

// frames of a signal of the generator at a peak level (dBFS), its two channels apart.
Channels Generated(hostkit::SignalKind kind, int frames, double levelDb) {
    hostkit::SignalSettings settings;
    settings.kind = kind;
    settings.sampleRate = kRate;
    settings.frames = frames;
    settings.levelDb = levelDb;
    hostkit::SignalGenerator generator(settings);
    const auto count = static_cast<std::size_t>(frames);
    std::vector<double> interleaved(2 * count);
    std::string error;
    generator.Read(interleaved.data(), frames, error);
    Channels channels{std::vector<double>(count), std::vector<double>(count)};
    for (std::size_t i = 0; i < count; ++i) {
        channels.left[i] = interleaved[2 * i];
        channels.right[i] = interleaved[2 * i + 1];
    }
    return channels;
}

TEST(AutoGainTest, FollowsTheDrumsWithoutPumping) {
    constexpr int kFrames = 8 * 48000;
    const auto [left, right] = Generated(hostkit::SignalKind::kDrums, kFrames, -6.0);
    constexpr int kStep = 64;            // the gain is read after every chunk
    constexpr int kSettled = 48000;      // from the second bar on
    constexpr int kWindow = 480 / kStep; // 10 ms
    std::printf("Auto Gain on drums: the gain's range and its largest change in 10 ms (dB)\n");
    for (const double mode : {0.0, 1.0, 2.0, 3.0}) {
        for (const double saturation : {30.0, 100.0}) {
            auto engine = std::make_unique<SaturatorEngine>();
            engine->SetBypass(false);
            engine->SetMode(mode);
            engine->SetSaturationPercent(saturation);
            engine->SetAutoGain(true);
            engine->Reset(kRate);
            std::vector<double> gainsDb;
            std::vector<double> outLeft(kStep), outRight(kStep);
            for (int start = 0; start < kFrames; start += kStep) {
                const double* in[2] = {left.data() + start, right.data() + start};
                double* out[2] = {outLeft.data(), outRight.data()};
                engine->ProcessBlock(in, out, kStep);
                if (start >= kSettled) {
                    gainsDb.push_back(20.0 * std::log10(engine->AutoGainValue()));
                }
            }
            const auto [low, high] = std::minmax_element(gainsDb.begin(), gainsDb.end());
            double fastest = 0.0;
            for (std::size_t i = kWindow; i < gainsDb.size(); ++i) {
                fastest = std::max(fastest, std::fabs(gainsDb[i] - gainsDb[i - kWindow]));
            }
            std::printf(
                "mode %c saturation %3.0f %%: gain %+6.2f .. %+6.2f dB (range %.2f), within 10 ms %.3f\n",
                "ABCD"[static_cast<int>(mode)], saturation, *low, *high, *high - *low, fastest);
            const bool hatLifted = mode == 1.0;
            EXPECT_LE(*high - *low, hatLifted ? 3.0 : 1.0) << "mode " << mode << " saturation " << saturation;
            EXPECT_LE(fastest, hatLifted ? 0.6 : 0.25) << "mode " << mode << " saturation " << saturation;
        }
    }
}

// Another mode moves the level at once (mode B lifts pink noise driven hard by some 20 dB more than mode
// A): Auto Gain measures afresh, so from half a second after the change on the level is the input's again,
// not the old mode's ratio for the seconds its averages take.
TEST(AutoGainTest, MatchesAnotherModeWithinHalfASecond) {
    constexpr int kFrames = 6 * 48000;
    constexpr int kChange = 3 * 48000;
    const auto [left, right] = Generated(hostkit::SignalKind::kPink, kFrames, -5.0);
    std::vector<double> outLeft(kFrames), outRight(kFrames);
    auto engine = std::make_unique<SaturatorEngine>();
    engine->SetBypass(false);
    engine->SetMode(0.0);
    engine->SetSaturationPercent(100.0);
    engine->SetInputGainDb(6.0);
    engine->SetAutoGain(true);
    engine->Reset(kRate);
    for (int start = 0; start < kFrames; start += 500) {
        if (start == kChange) {
            engine->SetMode(1.0);
        }
        const double* in[2] = {left.data() + start, right.data() + start};
        double* out[2] = {outLeft.data() + start, outRight.data() + start};
        engine->ProcessBlock(in, out, 500);
    }
    // Output against input, latency taken off, from 0.5 s after the change to the end.
    const int latency = SaturatorEngine::kLatencySamples;
    double in = 0.0;
    double out = 0.0;
    for (int i = kChange + 24000; i < kFrames; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const auto j = static_cast<std::size_t>(i - latency);
        in += left[j] * left[j] + right[j] * right[j];
        out += outLeft[k] * outLeft[k] + outRight[k] * outRight[k];
    }
    const double difference = 10.0 * std::log10(out / in);
    std::printf("mode A to B with Auto Gain: output %+.2f dB from the input, from 0.5 s after the change\n",
                difference);
    EXPECT_LE(std::fabs(difference), 1.5);
}

} // namespace
} // namespace cindermill::dsp
