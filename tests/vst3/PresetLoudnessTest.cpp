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
// Half a second at 48 kHz, handed to PlayAligned as the warm-up so that the effect's start-up fade
// is over before the measured signal begins.
constexpr int kWarmUp = 24000;
constexpr double kSeconds = 4.0;

Stereo Generated(hostkit::SignalKind kind, double rmsDb) {
    hostkit::SignalSettings settings;
    settings.kind = kind;
    settings.sampleRate = kRate;
    // 4.0 s at 48000 Hz gives 192000 frames. The level set next is just a starting point, as
    // ScaleToRms brings the signal to rmsDb afterwards.
    settings.frames = static_cast<int64_t>(kSeconds * kRate);
    settings.levelDb = -6.0;
    // The qualifier is needed: inside this function the plain name finds the two-argument overload
    // here, which hides the helper in the enclosing namespace.
    Stereo signal = test::Generated(settings);
    ScaleToRms(signal, rmsDb);
    return signal;
}

struct Levels {
    double rmsDb;
    double peakDb;
};

// One pass gathers the energy of both channels and the larger of their peaks. The signal must have
// frames, or the mean is 0 / 0. Silence gives minus infinity for both levels.
Levels Measure(const Stereo& signal) {
    double sum = 0.0;
    double peak = 0.0;
    for (std::size_t i = 0; i < signal.Frames(); ++i) {
        sum += signal.left[i] * signal.left[i] + signal.right[i] * signal.right[i];
        peak = std::max({peak, std::fabs(signal.left[i]), std::fabs(signal.right[i])});
    }
    // Power takes a factor of 10 and amplitude a factor of 20, so both share one scale: a constant
    // 0.5 has a mean square of 0.25 and reads -6.02 dB either way.
    return {10.0 * std::log10(sum / (2.0 * static_cast<double>(signal.Frames()))), 20.0 * std::log10(peak)};
}

// The preset's output on input (the latency taken off), its values set as a host sets them.
Stereo Play(const CindermillFactoryPreset& preset, const Stereo& input) {
    // A fresh instance per call keeps the tail and settings of one preset out of the next
    // measurement.
    EffectInstance effect;
    EXPECT_TRUE(effect.CreateInitialized());
    EXPECT_EQ(effect.Prepare(kRate, kBlock, kSample64), kResultOk);
    hostkit::ParameterChanges changes;
    AddPlainChanges(effect,
                    {{kInGainId, preset.inGain},
                     {kOutGainId, preset.outGain},
                     {kSaturationId, preset.saturation},
                     {kBypassId, preset.bypass ? 1.0 : 0.0},
                     {kModeId, static_cast<double>(preset.mode)},
                     {kMixId, preset.mix},
                     {kAutoGainId, preset.autoGain ? 1.0 : 0.0}},
                    changes);
    // The values are flushed before any audio, so the warm-up already runs with the preset's
    // settings.
    EXPECT_EQ(Flush(*effect.processor, &changes), kResultOk);
    return PlayAligned(*effect.processor, input, kWarmUp, kBlock, kSample64);
}

TEST(PresetLoudnessTest, FactoryPresetsShareOneLoudnessAndKeepHeadroom) {
    const Stereo pink = Generated(hostkit::SignalKind::kPink, -18.0);
    const Stereo drums = Generated(hostkit::SignalKind::kDrums, -18.0);
    std::vector<Levels> pinkLevels;
    std::vector<Levels> drumLevels;
    std::printf("preset                 pink RMS  peak   drums RMS  peak (dBFS)\n");
    for (const CindermillFactoryPreset& preset : kCindermillFactoryPresets) {
        // Levels are appended in table order, so index i in both vectors belongs to preset i. The
        // peak check below relies on this to name the preset.
        pinkLevels.push_back(Measure(Play(preset, pink)));
        drumLevels.push_back(Measure(Play(preset, drums)));
        std::printf("%-20s  %7.2f %6.2f   %7.2f %6.2f\n", std::string(preset.name).c_str(),
                    pinkLevels.back().rmsDb, pinkLevels.back().peakDb, drumLevels.back().rmsDb,
                    drumLevels.back().peakDb);
    }
    for (const auto* levels : {&pinkLevels, &drumLevels}) {
        // Comparing the two extremes covers every pair of presets. The results are iterators that
        // are dereferenced below, so the preset table must not be empty.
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
