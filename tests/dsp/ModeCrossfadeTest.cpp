// The crossfade of a mode change: until the hold is over the output is exactly the engine as it was, and
// after the crossfade exactly the engine that took the new mode; in between it blends the two, whatever
// the block sizes, and a second change while the old engine is still heard alone keeps that engine.

#include "effect/dsp/ModeCrossfade.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

namespace cindermill::dsp {
namespace {

constexpr int kRate = 48000;
constexpr int kCrossfade = 480; // 10 ms
constexpr int kEnd = ModeCrossfade::kHoldSamples + kCrossfade;

std::unique_ptr<SaturatorEngine> MakeEngine() {
    auto e = std::make_unique<SaturatorEngine>();
    e->Reset(kRate);
    e->SetSaturationPercent(50.0);
    e->SetBypass(false);
    e->SetMode(0.0);
    return e;
}

std::vector<double> Sine(int frames, int from) {
    std::vector<double> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        s[static_cast<std::size_t>(i)] = 0.3 * std::sin(2.0 * std::numbers::pi * 440.0 * (from + i) / kRate);
    }
    return s;
}

// Runs frames samples through, in place, in blocks of block; the left output.
std::vector<double> Play(const std::function<void(double**, int)>& process, int frames, int from, int block) {
    std::vector<double> left = Sine(frames, from), right = left;
    for (int start = 0; start < frames; start += block) {
        double* buffers[2] = {left.data() + start, right.data() + start};
        process(buffers, std::min(block, frames - start));
    }
    return left;
}

// The changes that crossfade the same way: a mode, a factor either way, a latency either way.
struct Change {
    const char* name;
    void (*apply)(SaturatorEngine&);
    void (*before)(SaturatorEngine&); // the setting both engines start from
};

const Change kChanges[] = {
    {"mode A to C", [](SaturatorEngine& e) { e.SetMode(2.0); }, [](SaturatorEngine&) {}},
    {"4x to 8x", [](SaturatorEngine& e) { e.SetOversampling(8); }, [](SaturatorEngine&) {}},
    {"4x to 2x", [](SaturatorEngine& e) { e.SetOversampling(2); }, [](SaturatorEngine&) {}},
    {"2x to 8x, minimum latency", [](SaturatorEngine& e) { e.SetOversampling(8); },
     [](SaturatorEngine& e) {
         e.SetOversampling(2);
         e.SetLatencyMode(LatencyMode::kMinimum);
     }},
    {"fixed to minimum latency", [](SaturatorEngine& e) { e.SetLatencyMode(LatencyMode::kMinimum); },
     [](SaturatorEngine&) {}},
    {"minimum to fixed latency", [](SaturatorEngine& e) { e.SetLatencyMode(LatencyMode::kFixed); },
     [](SaturatorEngine& e) { e.SetLatencyMode(LatencyMode::kMinimum); }},
};

TEST(ModeCrossfade, HoldsTheOldModeThenBlendsIntoExactlyTheNewOne) {
    constexpr int kWarm = 20000;
    constexpr int kAfter = 4000;
    for (const Change& change : kChanges) {
        for (const int block : {32, 500, 4096}) {
            SCOPED_TRACE(testing::Message() << change.name << ", block " << block);
            auto engine = MakeEngine();
            auto oldOnly = MakeEngine();
            auto newOnly = MakeEngine();
            change.before(*engine);
            change.before(*oldOnly);
            change.before(*newOnly);
            auto crossfade = std::make_unique<ModeCrossfade>();
            const auto plain = [](SaturatorEngine& e) {
                return [&e](double** io, int n) { e.ProcessBlock(io, io, n); };
            };
            Play([&](double** io, int n) { crossfade->Process(*engine, io, io, n); }, kWarm, 0, block);
            Play(plain(*oldOnly), kWarm, 0, block);
            Play(plain(*newOnly), kWarm, 0, block);

            crossfade->Begin(*engine, kRate);
            change.apply(*engine);
            change.apply(*newOnly);
            EXPECT_TRUE(crossfade->Active());
            const int hold = ModeCrossfade::HoldSamplesFor(engine->LatencySamples());
            const auto out = Play([&](double** io, int n) { crossfade->Process(*engine, io, io, n); }, kAfter,
                                  kWarm, block);
            const auto old = Play(plain(*oldOnly), kAfter, kWarm, block);
            const auto fresh = Play(plain(*newOnly), kAfter, kWarm, block);
            EXPECT_FALSE(crossfade->Active());
            for (int i = 0; i < kAfter; ++i) {
                const auto k = static_cast<std::size_t>(i);
                const double weight =
                    std::clamp(i - hold + 1, 0, kCrossfade) / static_cast<double>(kCrossfade);
                if (weight == 0.0) {
                    ASSERT_EQ(out[k], old[k]) << i;
                } else if (weight == 1.0) {
                    ASSERT_EQ(out[k], fresh[k]) << i;
                } else {
                    ASSERT_NEAR(out[k], old[k] * (1.0 - weight) + fresh[k] * weight, 1e-15) << i;
                }
            }
            EXPECT_NE(old[kEnd], fresh[kEnd]); // the two settings do sound different there
        }
    }
}

TEST(ModeCrossfade, ASecondChangeDuringTheHoldKeepsTheEngineHeard) {
    auto engine = MakeEngine();
    auto oldOnly = MakeEngine();
    ModeCrossfade crossfade;
    const int warm = 20000;
    Play([&](double** io, int n) { crossfade.Process(*engine, io, io, n); }, warm, 0, 512);
    Play([&](double** io, int n) { oldOnly->ProcessBlock(io, io, n); }, warm, 0, 512);
    crossfade.Begin(*engine, kRate);
    engine->SetMode(2.0);
    const auto first =
        Play([&](double** io, int n) { crossfade.Process(*engine, io, io, n); }, 300, warm, 100);
    crossfade.Begin(*engine, kRate); // still holding: the engine of mode A stays what is heard
    engine->SetMode(1.0);
    const auto second =
        Play([&](double** io, int n) { crossfade.Process(*engine, io, io, n); }, 500, warm + 300, 100);
    const auto old = Play([&](double** io, int n) { oldOnly->ProcessBlock(io, io, n); }, 800, warm, 100);
    for (int i = 0; i < 800; ++i) {
        ASSERT_EQ(i < 300 ? first[static_cast<std::size_t>(i)] : second[static_cast<std::size_t>(i - 300)],
                  old[static_cast<std::size_t>(i)])
            << i;
    }
}

} // namespace
} // namespace cindermill::dsp
