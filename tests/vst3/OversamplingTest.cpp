// Oversampling and Latency through the built module, as a host sees them: every factor at both latency
// settings declares its latency through getLatencySamples, a change of Latency asks the host (on its
// thread) to restart with kLatencyChanged, and an impulse comes out exactly that late on the processing path
// and on both bypasses.

#include "tests/vst3/EffectHost.h"
#include "tools/hostkit/ComponentHandler.h"
#include "tools/hostkit/MemoryStream.h"

#include <cmath>
#include <gtest/gtest.h>

namespace cindermill::test {
namespace {

using namespace vst3;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// The filters alone delay by this much at every factor.
constexpr int kFilterDelay = 39;

struct Setting {
    const char* name;
    double oversampling; // normalised: 0 2x, 0.5 4x, 1 8x
    bool minimum;
};

const Setting kSettings[] = {
    {"2x Fixed", 0.0, false},  {"4x Fixed", 0.5, false},  {"8x Fixed", 1.0, false},
    {"2x Minimum", 0.0, true}, {"4x Minimum", 0.5, true}, {"8x Minimum", 1.0, true},
};

int LatencyRestarts(const hostkit::RecordingComponentHandler& handler) {
    int restarts = 0;
    for (const hostkit::HandlerEvent& event : handler.Events()) {
        restarts +=
            event.call == hostkit::HandlerCall::kRestartComponent && (event.flags & kLatencyChanged) != 0 ? 1
                                                                                                          : 0;
    }
    return restarts;
}

// Where the largest magnitude of the left channel is.
std::size_t Peak(const Stereo& out) {
    std::size_t peak = 0;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        if (std::abs(out.left[i]) > std::abs(out.left[peak])) {
            peak = i;
        }
    }
    return peak;
}

TEST(OversamplingTest, EverySettingDeclaresItsLatencyAndAnImpulseComesOutThere) {
    const struct {
        const char* name;
        ParamID id; // 0: no bypass
    } paths[] = {{"processing", 0}, {"Bypass", kBypassId}, {"host bypass", kHostBypassId}};
    for (const Setting& setting : kSettings) {
        for (const auto& path : paths) {
            SCOPED_TRACE(testing::Message() << setting.name << ", " << path.name);
            EffectInstance effect;
            ASSERT_TRUE(effect.CreateInitialized());
            auto handler =
                RefPtr<hostkit::RecordingComponentHandler>::adopt(new hostkit::RecordingComponentHandler());
            ASSERT_EQ(effect.controller->setComponentHandler(handler.get()), kResultOk);
            ASSERT_EQ(effect.Prepare(kRate, kBlock, kSample64), kResultOk);
            hostkit::ParameterChanges changes;
            changes.AddChange(kOversamplingId, setting.oversampling);
            changes.AddChange(kLatencyId, setting.minimum ? 1.0 : 0.0);
            if (path.id != 0) {
                changes.AddChange(path.id, 1.0);
            }
            ASSERT_EQ(Flush(*effect.processor, &changes), kResultOk);
            const int latency = setting.minimum ? kFilterDelay : kLatency;
            EXPECT_EQ(effect.processor->getLatencySamples(), static_cast<uint32>(latency));
            // The restart is asked for on the host's thread, the next time the host calls the controller.
            EXPECT_EQ(LatencyRestarts(*handler), 0);
            ASSERT_EQ(effect.controller->setParamNormalized(kLatencyId, setting.minimum ? 1.0 : 0.0),
                      kResultOk);
            EXPECT_EQ(LatencyRestarts(*handler), setting.minimum ? 1 : 0);

            // Past every fade and crossfade, an impulse at 0 dBFS in silence.
            RunInBlocks(*effect.processor, Stereo(24000), kBlock, kSample64);
            Stereo impulse(4096);
            impulse.left[0] = 1.0;
            impulse.right[0] = 1.0;
            const Stereo out = RunInBlocks(*effect.processor, impulse, kBlock, kSample64);
            EXPECT_EQ(Peak(out), static_cast<std::size_t>(latency));
            if (path.id != 0) {
                // A bypass is the input, late by the latency, bit for bit.
                for (std::size_t i = 0; i < out.Frames(); ++i) {
                    ASSERT_EQ(out.left[i], i == static_cast<std::size_t>(latency) ? 1.0 : 0.0) << i;
                }
            }
        }
    }
}

// A state that brings another latency setting asks for the restart within setState (the host's thread for
// states), before any process call, and getLatencySamples already answers the new latency.
TEST(OversamplingTest, AStateWithAnotherLatencyAsksForTheRestartItself) {
    EffectInstance source;
    ASSERT_TRUE(source.CreateInitialized());
    ASSERT_EQ(source.controller->setParamNormalized(kLatencyId, 1.0), kResultOk);
    auto stream = RefPtr<hostkit::MemoryStream>::adopt(new hostkit::MemoryStream());
    ASSERT_EQ(source.component->getState(stream.get()), kResultOk);

    EffectInstance effect;
    ASSERT_TRUE(effect.CreateInitialized());
    auto handler =
        RefPtr<hostkit::RecordingComponentHandler>::adopt(new hostkit::RecordingComponentHandler());
    ASSERT_EQ(effect.controller->setComponentHandler(handler.get()), kResultOk);
    ASSERT_EQ(effect.Prepare(kRate, kBlock, kSample64), kResultOk);
    stream->Rewind();
    ASSERT_EQ(effect.component->setState(stream.get()), kResultOk);
    EXPECT_EQ(effect.processor->getLatencySamples(), static_cast<uint32>(kFilterDelay));
    EXPECT_EQ(LatencyRestarts(*handler), 1);
    // The same state again changes no latency and asks for nothing.
    stream->Rewind();
    ASSERT_EQ(effect.component->setState(stream.get()), kResultOk);
    EXPECT_EQ(LatencyRestarts(*handler), 1);
}

} // namespace
} // namespace cindermill::test
