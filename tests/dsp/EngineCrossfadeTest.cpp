// The crossfade of a change of settings: until the hold is over the output is exactly the engine as it
// was, and after the crossfade exactly the engine that took the new settings; in between it blends the two,
// whatever the block sizes. A second change while the old engine is still heard alone keeps that engine; a
// change during the crossfade goes on from the mix heard at that moment; changes at any spacing neither
// click nor drop out.

#include "effect/dsp/EngineCrossfade.h"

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
constexpr int kEnd = EngineCrossfade::kHoldSamples + kCrossfade;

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

TEST(EngineCrossfade, HoldsTheOldModeThenBlendsIntoExactlyTheNewOne) {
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
            auto crossfade = std::make_unique<EngineCrossfade>();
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
            const int hold = EngineCrossfade::HoldSamplesFor(engine->LatencySamples());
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

TEST(EngineCrossfade, ASecondChangeDuringTheHoldKeepsTheEngineHeard) {
    auto engine = MakeEngine();
    auto oldOnly = MakeEngine();
    EngineCrossfade crossfade;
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

TEST(EngineCrossfade, AChangeDuringTheCrossfadeGoesOnFromTheMixHeard) {
    // Mode A, then C; during the crossfade from A to C comes B. Until B is heard, the output is exactly
    // what the first crossfade alone would have given: the heard mix does not move at the second change.
    constexpr int kWarm = 20000;
    constexpr int kSecond = EngineCrossfade::kHoldSamples + kCrossfade / 3;
    constexpr int kBlock = 64;
    auto engine = MakeEngine();
    auto single = MakeEngine(); // the same, with the first change only
    EngineCrossfade crossfade;
    EngineCrossfade singleCrossfade;
    const auto run = [](EngineCrossfade& x, SaturatorEngine& e) {
        return [&x, &e](double** io, int n) { x.Process(e, io, io, n); };
    };
    Play(run(crossfade, *engine), kWarm, 0, kBlock);
    Play(run(singleCrossfade, *single), kWarm, 0, kBlock);
    for (auto* pair : {&crossfade, &singleCrossfade}) {
        pair->Begin(pair == &crossfade ? *engine : *single, kRate);
    }
    engine->SetMode(2.0);
    single->SetMode(2.0);
    const auto head = Play(run(crossfade, *engine), kSecond, kWarm, kBlock);
    const auto singleHead = Play(run(singleCrossfade, *single), kSecond, kWarm, kBlock);
    ASSERT_EQ(head, singleHead);
    crossfade.Begin(*engine, kRate);
    engine->SetMode(1.0);
    EXPECT_EQ(crossfade.Copies(), 2);
    const int rest = EngineCrossfade::kHoldSamples + kCrossfade / 2;
    const auto out = Play(run(crossfade, *engine), rest, kWarm + kSecond, kBlock);
    const auto singleOut = Play(run(singleCrossfade, *single), rest, kWarm + kSecond, kBlock);
    // The first crossfade ends as it would have (C reached), then C is held until B is ready.
    for (int i = 0; i < EngineCrossfade::kHoldSamples; ++i) {
        ASSERT_NEAR(out[static_cast<std::size_t>(i)], singleOut[static_cast<std::size_t>(i)], 1e-12) << i;
    }
    EXPECT_EQ(crossfade.Copies(), 1);
    EXPECT_TRUE(crossfade.Active());
}

struct Steady {
    double step = 0.0; // largest sample-to-sample change
    double rms = 0.0;
};

Steady Measure(const std::vector<double>& x, int from, int to) {
    Steady s;
    double energy = 0.0;
    for (int i = from; i < to; ++i) {
        const auto k = static_cast<std::size_t>(i);
        s.step = std::max(s.step, std::abs(x[k] - x[k - 1]));
        energy += x[k] * x[k];
    }
    s.rms = std::sqrt(energy / (to - from));
    return s;
}

// Steps through the modes every `spacing` samples, crossfaded, and checks what a listener would hear:
// no step beyond 1.5 times the larger steady step of the modes, no window below 90 % of the quieter
// mode's level, and once settled exactly what an engine given the same changes alone plays.
TEST(EngineCrossfade, ChangesAtAnySpacingNeitherClickNorDropOut) {
    constexpr int kWarm = 12000;
    constexpr int kModeChanges = 12;
    const double modes[] = {0.0, 2.0, 1.0, 3.0};
    // The steady level and step of every mode alone.
    std::vector<Steady> steady;
    for (const double mode : modes) {
        auto e = MakeEngine();
        e->SetMode(mode);
        const auto out = Play([&e](double** io, int n) { e->ProcessBlock(io, io, n); }, kWarm + 4000, 0, 512);
        steady.push_back(Measure(out, kWarm, kWarm + 4000));
    }
    double largestStep = 0.0;
    double lowestRms = 1e9;
    for (const Steady& s : steady) {
        largestStep = std::max(largestStep, s.step);
        lowestRms = std::min(lowestRms, s.rms);
    }
    for (const int spacing : {64, 600, 800, 1100}) {
        for (const int block : {1, 100, 4096}) {
            SCOPED_TRACE(testing::Message() << "every " << spacing << " samples, blocks of " << block);
            auto engine = MakeEngine();
            auto alone = MakeEngine();
            auto crossfade = std::make_unique<EngineCrossfade>();
            const int frames = kWarm + kModeChanges * spacing + 4000;
            std::vector<double> out(static_cast<std::size_t>(frames));
            std::vector<double> plain(static_cast<std::size_t>(frames));
            int change = 0;
            for (int start = 0; start < frames;) {
                int n = std::min(block, frames - start);
                const int next = kWarm + change * spacing;
                if (change < kModeChanges && start == next) {
                    crossfade->Begin(*engine, kRate);
                    engine->SetMode(modes[(change + 1) % 4]);
                    alone->SetMode(modes[(change + 1) % 4]);
                    EXPECT_LE(crossfade->Copies(), 2);
                    ++change;
                }
                if (change < kModeChanges && start < kWarm + change * spacing) {
                    n = std::min(n, kWarm + change * spacing - start);
                }
                std::vector<double> left = Sine(n, start), right = left;
                std::vector<double> left2 = left, right2 = left;
                double* io[2] = {left.data(), right.data()};
                double* io2[2] = {left2.data(), right2.data()};
                crossfade->Process(*engine, io, io, n);
                alone->ProcessBlock(io2, io2, n);
                std::copy(left.begin(), left.end(), out.begin() + start);
                std::copy(left2.begin(), left2.end(), plain.begin() + start);
                start += n;
            }
            const Steady during = Measure(out, kWarm, frames);
            EXPECT_LE(during.step, 1.5 * largestStep);
            double quietest = 1e9;
            for (int from = kWarm; from + 256 <= frames; from += 16) {
                quietest = std::min(quietest, Measure(out, from, from + 256).rms);
            }
            EXPECT_GE(quietest, 0.9 * lowestRms);
            const int settled = kWarm + (kModeChanges - 1) * spacing + kEnd;
            for (int i = settled; i < frames; ++i) {
                ASSERT_EQ(out[static_cast<std::size_t>(i)], plain[static_cast<std::size_t>(i)]) << i;
            }
            EXPECT_FALSE(crossfade->Active());
        }
    }
}

} // namespace
} // namespace cindermill::dsp
