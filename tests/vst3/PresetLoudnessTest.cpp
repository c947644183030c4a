// The factory presets at one loudness: on pink noise at -18 dBFS RMS and on a drum loop at the same RMS,
// every preset of the table comes out within 2 dB RMS of every other, and none peaks above -1 dBFS. Each
// preset's levels are printed.

#include "effect/CindermillFactoryPresets.h"
#include "tests/vst3/EffectHost.h"
#include "tools/hostkit/SignalGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cindermill::test {
namespace {

using namespace vst3;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kWarmUp = 24000;
constexpr double kSeconds = 4.0;

Stereo Generated(hostkit::SignalKind kind, double rmsDb) {
    hostkit::SignalSettings settings;
    settings.kind = kind;
    settings.sampleRate = kRate;
    settings.frames = static_cast<int64_t>(kSeconds * kRate);
    settings.levelDb = -6.0;
    hostkit::SignalGenerator generator(settings);
    std::vector<double> interleaved(static_cast<std::size_t>(2 * settings.frames));
    std::string error;
    generator.Read(interleaved.data(), settings.frames, error);
    Stereo signal(static_cast<std::size_t>(settings.frames));
    double sum = 0.0;
    for (std::size_t i = 0; i < signal.Frames(); ++i) {
        signal.left[i] = interleaved[2 * i];
        signal.right[i] = interleaved[2 * i + 1];
        sum += signal.left[i] * signal.left[i] + signal.right[i] * signal.right[i];
    }
    const double scale =
        std::pow(10.0, rmsDb / 20.0) / std::sqrt(sum / (2.0 * static_cast<double>(signal.Frames())));
    for (std::size_t i = 0; i < signal.Frames(); ++i) {
        signal.left[i] *= scale;
        signal.right[i] *= scale;
    }
    return signal;
}

struct Levels {
    double rmsDb;
    double peakDb;
};

Levels Measure(const Stereo& signal) {
    double sum = 0.0;
    double peak = 0.0;
    for (std::size_t i = 0; i < signal.Frames(); ++i) {
        sum += signal.left[i] * signal.left[i] + signal.right[i] * signal.right[i];
        peak = std::max({peak, std::fabs(signal.left[i]), std::fabs(signal.right[i])});
    }
    return {10.0 * std::log10(sum / (2.0 * static_cast<double>(signal.Frames()))), 20.0 * std::log10(peak)};
}

// The preset's output on input (the latency taken off), its values set as a host sets them.
Stereo Play(const CindermillFactoryPreset& preset, const Stereo& input) {
    EffectInstance effect;
    EXPECT_TRUE(effect.CreateInitialized());
    EXPECT_EQ(effect.Prepare(kRate, kBlock, kSample64), kResultOk);
    hostkit::ParameterChanges changes;
    const std::pair<ParamID, double> values[] = {{kInGainId, preset.inGain},
                                                 {kOutGainId, preset.outGain},
                                                 {kSaturationId, preset.saturation},
                                                 {kBypassId, preset.bypass ? 1.0 : 0.0},
                                                 {kModeId, static_cast<double>(preset.mode)},
                                                 {kMixId, preset.mix},
                                                 {kAutoGainId, preset.autoGain ? 1.0 : 0.0}};
    for (const auto& [id, plain] : values) {
        changes.AddChange(id, effect.controller->plainParamToNormalized(id, plain));
    }
    EXPECT_EQ(Flush(*effect.processor, &changes), kResultOk);
    Stereo padded(kWarmUp + input.Frames() + kLatency);
    std::copy(input.left.begin(), input.left.end(), padded.left.begin() + kWarmUp);
    std::copy(input.right.begin(), input.right.end(), padded.right.begin() + kWarmUp);
    const Stereo played = RunInBlocks(*effect.processor, padded, kBlock, kSample64);
    Stereo output(input.Frames());
    const auto from = static_cast<std::ptrdiff_t>(kWarmUp + kLatency);
    std::copy_n(played.left.begin() + from, input.Frames(), output.left.begin());
    std::copy_n(played.right.begin() + from, input.Frames(), output.right.begin());
    return output;
}

TEST(PresetLoudnessTest, FactoryPresetsShareOneLoudnessAndKeepHeadroom) {
    const Stereo pink = Generated(hostkit::SignalKind::kPink, -18.0);
    const Stereo drums = Generated(hostkit::SignalKind::kDrums, -18.0);
    std::vector<Levels> pinkLevels;
    std::vector<Levels> drumLevels;
    std::printf("preset                 pink RMS  peak   drums RMS  peak (dBFS)\n");
    for (const CindermillFactoryPreset& preset : kCindermillFactoryPresets) {
        pinkLevels.push_back(Measure(Play(preset, pink)));
        drumLevels.push_back(Measure(Play(preset, drums)));
        std::printf("%-20s  %7.2f %6.2f   %7.2f %6.2f\n", std::string(preset.name).c_str(),
                    pinkLevels.back().rmsDb, pinkLevels.back().peakDb, drumLevels.back().rmsDb,
                    drumLevels.back().peakDb);
    }
    for (const auto* levels : {&pinkLevels, &drumLevels}) {
        const auto [quietest, loudest] =
            std::minmax_element(levels->begin(), levels->end(),
                                [](const Levels& a, const Levels& b) { return a.rmsDb < b.rmsDb; });
        std::printf("%s: RMS from %.2f to %.2f dBFS (%.2f dB apart)\n",
                    levels == &pinkLevels ? "pink" : "drums", quietest->rmsDb, loudest->rmsDb,
                    loudest->rmsDb - quietest->rmsDb);
        EXPECT_LE(loudest->rmsDb - quietest->rmsDb, 2.0) << (levels == &pinkLevels ? "pink" : "drums");
        for (std::size_t i = 0; i < levels->size(); ++i) {
            EXPECT_LE((*levels)[i].peakDb, -1.0) << kCindermillFactoryPresets[i].name;
        }
    }
}

} // namespace
} // namespace cindermill::test
