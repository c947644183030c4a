// Switching while audio plays, as a host does it: a steady sine through the effect, a switch of the host
// bypass, of the effect's own "Bypass" or of "Saturation Mode" inside a block (through the queue's sample
// offset) and back again, in both sample sizes and at small, common and large block sizes. Neither
// direction may click (a sample-to-sample step beyond twice what the steady signals make) or drop out (a
// 256-sample window below 30 % of the steady level); a bypass, once settled, plays exactly the input of
// 512 samples before, and after switching a bypass back the output is exactly that of an effect that never
// switched.

#include "tests/vst3/EffectHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

namespace cindermill::test {
namespace {

using namespace vst3;

constexpr double kRate = 48000.0;
constexpr int kFrames = 18 * 4096; // whole blocks at every block size used
// Switch on, and back, at these samples: inside a block at every block size used.
constexpr int kSwitchOn = 24123;
constexpr int kSwitchOff = 48123;
// From here on the start-up fade is over and the filters are full.
constexpr int kSteadyFrom = 12000;
// Every crossfade, including the hold of a mode change, is over this long after its switch.
constexpr int kSettled = 2400;
constexpr int kLargestBlock = 4096;

template <class Sample>
constexpr int32 kSymbolicSize = sizeof(Sample) == sizeof(float) ? kSample32 : kSample64;

struct Switch {
    const char* name;
    ParamID id;
    double on;  // normalised value of the first switch
    double off; // and of the switch back
    bool bypass;
    bool fromStart = false; // the first switch comes with the first block, as when a project opens
};

const Switch kSwitches[] = {
    {"host bypass", kHostBypassId, 1.0, 0.0, true},
    {"Bypass", kBypassId, 1.0, 0.0, true},
    {"mode A to C", kModeId, 2.0 / 3.0, 0.0, false},
    {"Oversampling 4x to 8x", kOversamplingId, 1.0, 0.5, false},
    {"Oversampling 4x to 2x", kOversamplingId, 0.0, 0.5, false},
    {"Latency Fixed to Minimum", kLatencyId, 1.0, 0.0, false},
    {"host bypass from the start", kHostBypassId, 1.0, 0.0, true, true},
};

std::vector<double> Sine() {
    std::vector<double> sine(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        sine[static_cast<std::size_t>(i)] = 0.3 * std::sin(2.0 * std::numbers::pi * 440.0 * i / kRate);
    }
    return sine;
}

// Plays the sine through a fresh effect (Saturation 50 %, mode A) in blocks of blockSize and returns the
// left output; with a switch, it is sent at kSwitchOn and back at kSwitchOff, each at its sample offset.
template <class Sample>
std::vector<double> Play(int blockSize, const Switch* change) {
    EffectInstance effect;
    EXPECT_TRUE(effect.CreateInitialized());
    EXPECT_EQ(effect.Prepare(kRate, blockSize, kSymbolicSize<Sample>), kResultOk);
    const std::vector<double> sine = Sine();
    HostBlock<Sample> block(static_cast<std::size_t>(blockSize), Sample(0), Sample(0));
    hostkit::ParameterChanges changes;
    std::vector<double> output(kFrames);
    for (int start = 0; start < kFrames; start += blockSize) {
        changes.Clear();
        if (start == 0) {
            changes.AddChange(kSaturationId, effect.controller->plainParamToNormalized(kSaturationId, 50.0));
            changes.AddChange(kModeId, 0.0);
        }
        const int switchOn = change != nullptr && change->fromStart ? 0 : kSwitchOn;
        for (const auto& [at, value] : {std::pair{switchOn, change ? change->on : 0.0},
                                        std::pair{kSwitchOff, change ? change->off : 0.0}}) {
            if (change != nullptr && at >= start && at < start + blockSize) {
                changes.AddChange(change->id, value, at - start);
            }
        }
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < blockSize; ++i) {
                block.in[c][static_cast<std::size_t>(i)] =
                    static_cast<Sample>(sine[static_cast<std::size_t>(start + i)]);
            }
        }
        block.data.inputParameterChanges = &changes;
        EXPECT_EQ(effect.processor->process(block.data), kResultOk);
        for (int i = 0; i < blockSize; ++i) {
            output[static_cast<std::size_t>(start + i)] =
                static_cast<double>(block.out[0][static_cast<std::size_t>(i)]);
        }
    }
    return output;
}

struct Level {
    double step = 0.0; // largest sample-to-sample change
    double rms = 0.0;
};

Level Measure(const std::vector<double>& signal, int from, int to) {
    Level level;
    double energy = 0.0;
    for (int i = from; i < to; ++i) {
        const double x = signal[static_cast<std::size_t>(i)];
        level.step = std::max(level.step, std::abs(x - signal[static_cast<std::size_t>(i - 1)]));
        energy += x * x;
    }
    level.rms = std::sqrt(energy / (to - from));
    return level;
}

template <class Sample>
void ExpectSmoothSwitches(int blockSize) {
    const std::vector<double> sine = Sine();
    const std::vector<double> unswitched = Play<Sample>(blockSize, nullptr);
    for (const Switch& change : kSwitches) {
        const std::string label = std::string(change.name) + ", " + std::to_string(8 * sizeof(Sample)) +
                                  " bits, block " + std::to_string(blockSize);
        SCOPED_TRACE(label);
        const std::vector<double> out = Play<Sample>(blockSize, &change);
        // The steady states: before the switch (or already switched), switched, and switched back.
        const Level before = Measure(out, kSteadyFrom, kSwitchOn - kLargestBlock);
        const Level during = Measure(out, kSwitchOn + kSettled, kSwitchOff - kLargestBlock);
        const Level after = Measure(out, kSwitchOff + kSettled, kFrames);
        const double steadyStep = std::max({before.step, during.step, after.step});
        const double steadyRms = std::min({before.rms, during.rms, after.rms});
        // The switch takes effect from the start of the block it falls in.
        const auto around = [&out, blockSize](int at) {
            return Measure(out, at - at % blockSize, at + kSettled);
        };
        const Level switchOn = around(kSwitchOn);
        const Level switchOff = around(kSwitchOff);
        EXPECT_LE(switchOn.step, 2.0 * steadyStep);
        EXPECT_LE(switchOff.step, 2.0 * steadyStep);
        double quietest = steadyRms;
        for (int from = kSteadyFrom; from + 256 <= kFrames; from += 16) {
            quietest = std::min(quietest, Measure(out, from, from + 256).rms);
        }
        EXPECT_GE(quietest, 0.3 * steadyRms);
        std::printf("%-26s %2zu bits, block %4d: steady steps %.4f %.4f, switching %.4f and back %.4f (%.2f "
                    "and %.2f times the largest steady step); quietest window %.0f %% of the steady RMS\n",
                    change.name, 8 * sizeof(Sample), blockSize, before.step, during.step, switchOn.step,
                    switchOff.step, switchOn.step / steadyStep, switchOff.step / steadyStep,
                    100.0 * quietest / steadyRms);

        if (change.bypass) {
            // Settled, a bypass plays the input of a latency before, nothing stale and nothing missing.
            for (int i = change.fromStart ? kLatency : kSwitchOn + kSettled; i < kSwitchOff - kLargestBlock;
                 ++i) {
                ASSERT_EQ(
                    out[static_cast<std::size_t>(i)],
                    static_cast<double>(static_cast<Sample>(sine[static_cast<std::size_t>(i - kLatency)])))
                    << i;
            }
            // Switched back, the effect plays what it would have played had it never switched. (A host
            // bypass rests the engine; what it held then is not heard, and it has caught up here.)
            for (int i = kSwitchOff + kSettled; i < kFrames; ++i) {
                ASSERT_NEAR(out[static_cast<std::size_t>(i)], unswitched[static_cast<std::size_t>(i)], 1e-9)
                    << i;
            }
        }
    }
}

TEST(SwitchingTest, BypassesAndModeSwitchWithoutClickOrDropout) {
    for (const int blockSize : {32, 512, kLargestBlock}) {
        ExpectSmoothSwitches<float>(blockSize);
        ExpectSmoothSwitches<double>(blockSize);
    }
}

} // namespace
} // namespace cindermill::test
