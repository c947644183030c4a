// Hosts that break the format's rules, and the audio thread's rules: the plug-in outputs silence or
// clamps, never crashes, never writes past a buffer, and its run allocates nothing.

#include "tests/lv2/Lv2Host.h"
#include "tests/support/AllocationCounter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace cindermill::test {
namespace {

constexpr double kRate = 48000.0;

// The channels differ in level and frequency, so a swapped or doubled channel changes the result.
std::vector<std::vector<float>> Sine(std::size_t frames) {
    std::vector<std::vector<float>> signal(2, std::vector<float>(frames));
    for (std::size_t i = 0; i < frames; ++i) {
        signal[0][i] = 0.6f * std::sin(0.031f * static_cast<float>(i));
        signal[1][i] = 0.4f * std::sin(0.017f * static_cast<float>(i));
    }
    return signal;
}

// The output of a plug-in set up by prepare, for the sine, in runs of runLength frames.
template <class Prepare>
std::vector<std::vector<float>> Render(Prepare prepare, int runLength, HostFeatures features = {},
                                       bool shared = false, bool equalChannels = false) {
    // Each call makes a fresh instance and applies prepare before Activate, so nothing carries
    // over between two renders that are compared. A failed instance gives an empty result, so
    // callers check for two channels before indexing.
    Lv2Instance lv2(kRate, features);
    EXPECT_TRUE(lv2.Valid());
    if (!lv2.Valid()) {
        return {};
    }
    prepare(lv2);
    lv2.Activate();
    auto input = Sine(6000);
    // With shared, Process connects both inputs to the first channel's buffer, so the second is
    // never heard. equalChannels feeds that same signal through separate buffers and serves as the
    // reference.
    if (shared || equalChannels) {
        input[1] = input[0];
    }
    return lv2.Process(input, runLength, shared);
}

// The bound of 100 also catches a runaway signal and the 12345 marker in frames the plug-in left
// unwritten. ASSERT_TRUE leaves only this helper, so the calling test goes on.
void ExpectFinite(const std::vector<std::vector<float>>& output) {
    for (const auto& channel : output) {
        for (const float sample : channel) {
            ASSERT_TRUE(std::isfinite(sample) && std::abs(sample) < 100.0f) << sample;
        }
    }
}

TEST(Lv2HostRulesTest, InstantiationRefusesSampleRatesItCannotRunAt) {
    for (const double rate :
         {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(Lv2Instance(rate).Valid()) << rate;
    }
}

TEST(Lv2HostRulesTest, RunBeforeActivateGivesSilence) {
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Valid());
    // The outputs start at 7, so zeros prove that the plug-in wrote silence and did not just
    // return.
    std::vector<float> in(256, 0.5f), left(256, 7.0f), right(256, 7.0f);
    lv2.Connect(lv2.Port("in_l"), in.data());
    lv2.Connect(lv2.Port("in_r"), in.data());
    lv2.Connect(lv2.Port("out_l"), left.data());
    lv2.Connect(lv2.Port("out_r"), right.data());
    lv2.Run(256);
    EXPECT_EQ(left, std::vector<float>(256, 0.0f));
    EXPECT_EQ(right, std::vector<float>(256, 0.0f));
    EXPECT_EQ(lv2.Control("latency"), 512.0f);
    // After a deactivate too.
    lv2.Activate();
    // The reported latency is 512 frames, so the 256 fed here can still be inside at the
    // deactivate; audio kept from them would show as non-zero samples in the next run.
    lv2.Run(256);
    lv2.Deactivate();
    std::fill(left.begin(), left.end(), 7.0f);
    lv2.Run(256);
    EXPECT_EQ(left, std::vector<float>(256, 0.0f));
}

TEST(Lv2HostRulesTest, UnconnectedPortsReadSilenceAndAreNotWritten) {
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Valid());
    lv2.Control("saturation") = 80.0f;
    lv2.Activate();
    // Nothing connected but the controls; then only one output; then no controls at all.
    lv2.Run(300);
    std::vector<float> left(300, 7.0f);
    lv2.Connect(lv2.Port("out_l"), left.data());
    lv2.Run(300);
    EXPECT_EQ(left, std::vector<float>(300, 0.0f)); // silence in, silence out
    // The latency port is a control output, so null here tests a write as well as the reads.
    for (const char* symbol :
         {"in_gain", "out_gain", "saturation", "bypass", "saturation_mode", "enabled", "latency"}) {
        lv2.Connect(lv2.Port(symbol), nullptr);
    }
    std::vector<float> in(300, 0.25f);
    lv2.Connect(lv2.Port("in_l"), in.data());
    lv2.Run(300);
    ExpectFinite({left});
}

TEST(Lv2HostRulesTest, AppendedPortsLeftUnconnectedMeanTheirDefaults) {
    // A host that knows only the first release's ports leaves the later ones unconnected: Mix 100 %, Auto
    // Gain off, 4x and Fixed, as when they are connected at their defaults.
    auto settings = [](Lv2Instance& lv2) {
        lv2.Control("saturation") = 70.0f;
        lv2.Control("saturation_mode") = 2.0f;
    };
    const auto expected = Render(settings, 256);
    ASSERT_EQ(expected.size(), 2U);
    float latency = 0.0f;
    const auto unconnected = Render(
        [&](Lv2Instance& lv2) {
            settings(lv2);
            for (const char* symbol : {"mix", "auto_gain", "oversampling", "latency_setting"}) {
                lv2.Connect(lv2.Port(symbol), nullptr);
            }
            lv2.Connect(lv2.Port("latency"), &latency);
        },
        256);
    EXPECT_EQ(unconnected, expected);
    EXPECT_EQ(latency, 512.0f);
}

TEST(Lv2HostRulesTest, RunsLongerThanAnnouncedAndWithoutFeaturesSoundTheSame) {
    auto settings = [](Lv2Instance& lv2) {
        lv2.Control("saturation") = 55.0f;
        lv2.Control("saturation_mode") = 1.0f;
        lv2.Control("in_gain") = 4.0f;
    };
    // Equality is exact, sample for sample: here the 6000 frames come as eleven runs of 512 and
    // one of 368, and they must match a run of 5000 followed by one of 1000.
    const auto expected = Render(settings, 512);
    ASSERT_EQ(expected.size(), 2U);
    ExpectFinite(expected);
    // Runs far longer than the announced maximum; one frame at a time with no features (as lv2apply);
    // both inputs in one buffer and both outputs in another (as lv2bench), here with equal channels.
    EXPECT_EQ(Render(settings, 5000, {.maxBlock = 64}), expected);
    EXPECT_EQ(Render(settings, 1, {.any = false}), expected);
    const auto separate = Render(settings, 512, {}, false, true);
    const auto shared = Render(settings, 512, {}, true);
    ASSERT_EQ(shared.size(), 2U);
    // Both outputs land in one buffer, where the channel written last remains; the match with the
    // right channel of separate buffers fixes the order as left, then right.
    EXPECT_EQ(shared[0], separate[1]);
}

TEST(Lv2HostRulesTest, ControlValuesOutsideTheRangesAreClamped) {
    const struct {
        const char* what;
        const char* symbol;
        float value;
        float equivalent; // the value in range that must sound the same
    } cases[] = {
        {"saturation above", "saturation", 1e9f, 100.0f},
        {"saturation below", "saturation", -50.0f, 0.0f},
        {"gain far below", "in_gain", -1e30f, -24.0f},
        {"mode above", "saturation_mode", 9.0f, 3.0f},
        {"mode between", "saturation_mode", 1.6f, 2.0f},
        {"bypass as any positive", "bypass", 0.3f, 1.0f},
        {"bypass negative", "bypass", -1.0f, 0.0f},
        {"not a number keeps the default", "out_gain", std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"infinity above", "in_gain", std::numeric_limits<float>::infinity(), 24.0f},
        {"infinity below", "out_gain", -std::numeric_limits<float>::infinity(), -24.0f},
        {"host bypass reserved negative", "enabled", -1.0f, 0.0f},
        {"host bypass above one", "enabled", 5.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto with = [&](float value) {
            return [&, value](Lv2Instance& lv2) {
                lv2.Control("saturation") = 50.0f;
                lv2.Control(c.symbol) = value;
            };
        };
        const auto actual = Render(with(c.value), 512);
        ExpectFinite(actual);
        EXPECT_EQ(actual, Render(with(c.equivalent), 512));
    }
}

TEST(Lv2HostRulesTest, RunAllocatesNothing) {
    Lv2Instance lv2(kRate, {.maxBlock = 256});
    ASSERT_TRUE(lv2.Valid());
    lv2.Activate();
    constexpr uint32_t kFrames = 3 * 256 + 17;
    std::vector<float> in(kFrames, 0.3f), left(kFrames), right(kFrames);
    lv2.Connect(lv2.Port("in_l"), in.data());
    lv2.Connect(lv2.Port("in_r"), in.data());
    lv2.Connect(lv2.Port("out_l"), left.data());
    lv2.Connect(lv2.Port("out_r"), right.data());
    // One run before the counter starts keeps first-run work out of the count.
    lv2.Run(kFrames);
    const AllocationCounter counter;
    // Twelve rounds step saturation from 0 to 99, pass through four modes and switch bypass and
    // enabled on and off, with long, 64-frame and empty runs, so that work done only on a change
    // is counted as well.
    for (int i = 0; i < 12; ++i) {
        lv2.Control("saturation") = static_cast<float>(i * 9);
        lv2.Control("saturation_mode") = static_cast<float>(i % 4);
        lv2.Control("bypass") = static_cast<float>(i % 3 == 0);
        lv2.Control("in_gain") = static_cast<float>(i) - 6.0f;
        lv2.Control("enabled") = static_cast<float>(i % 5 != 4);
        lv2.Run(i % 2 == 0 ? kFrames : 64);
        lv2.Run(0);
    }
    EXPECT_EQ(counter.Count(), 0);
}

} // namespace
} // namespace cindermill::test
