// The host state: its size, round trips through both faces, short and missing streams.

#include "tests/vst3/EffectHost.h"
#include "tools/hostkit/MemoryStream.h"

#include <gtest/gtest.h>
#include <vector>

namespace cindermill::test {
namespace {

using namespace vst3;
using hostkit::MemoryStream;

// Sets parameters through the processor, saves the state as bytes, and checks what a load of those
// bytes does to the values the controller reports. Both the component and the controller can save
// and load, so the tests cross the two faces of one effect. Each stream is a fresh one, made here
// from the given bytes or empty for saving, so reading starts at its beginning.
vst3::RefPtr<MemoryStream> NewStream(std::span<const uint8_t> bytes = {}) {
    return vst3::RefPtr<MemoryStream>::adopt(new MemoryStream(bytes));
}

class StateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(effect.CreateInitialized()); }

    // Goes in as a parameter flush to the processor, yet the tests read the value back from the
    // controller: both faces must share one set of values.
    void Set(ParamID id, double value) {
        hostkit::ParameterChanges changes;
        changes.AddChange(id, value);
        Flush(*effect.processor, &changes);
    }
    // Returns a copy of the bytes, since the stream is released on return.
    std::vector<uint8_t> SavedState(bool componentFace) {
        auto stream = NewStream();
        const tresult result = componentFace ? effect.component->getState(stream.get())
                                             : effect.controller->getEditorState(stream.get());
        EXPECT_EQ(result, kResultOk);
        return {stream->Bytes().begin(), stream->Bytes().end()};
    }

    EffectInstance effect;
};

TEST_F(StateTest, RoundTripsThroughEitherFace) {
    Set(kInGainId, 0.25);
    Set(kSaturationId, 0.5);
    Set(kModeId, 1.0);
    Set(kHostBypassId, 1.0);
    const std::vector<uint8_t> controllerState = SavedState(false);
    ASSERT_EQ(controllerState.size(), 80u);
    EXPECT_EQ(SavedState(true), controllerState);

    for (bool componentFace : {false, true}) {
        // A new effect on each pass, so the values found can only come from this pass's load, not
        // from the fixture's edits or the other face's.
        EffectInstance restored;
        ASSERT_TRUE(restored.CreateInitialized());
        auto stream = NewStream(controllerState);
        EXPECT_EQ(componentFace ? restored.component->setState(stream.get())
                                : restored.controller->setEditorState(stream.get()),
                  kResultOk);
        EXPECT_NEAR(restored.controller->getParamNormalized(kInGainId), 0.25, 1e-9);
        EXPECT_NEAR(restored.controller->getParamNormalized(kSaturationId), 0.5, 1e-9);
        EXPECT_NEAR(restored.controller->getParamNormalized(kModeId), 1.0, 1e-9);
        EXPECT_EQ(restored.controller->getParamNormalized(kHostBypassId), 1.0);
    }
}

TEST_F(StateTest, ReadsOnlyItsOwnBytes) {
    std::vector<uint8_t> state = SavedState(false);
    state.insert(state.end(), {1, 2, 3, 4, 5});
    auto stream = NewStream(state);
    EXPECT_EQ(effect.component->setState(stream.get()), kResultOk);
    // 85 bytes were offered; the read must stop after 80 and leave the five extra ones unread.
    EXPECT_EQ(stream->Position(), 80);
}

TEST_F(StateTest, ShortOrMissingStreamsChangeNothing) {
    Set(kInGainId, 0.25);
    std::vector<uint8_t> state = SavedState(false);
    // Moves the gain away from the saved 0.25, so that even a partly applied stream would show.
    Set(kInGainId, 0.75);
    // The state itself is 76 bytes; without the whole bypass word nothing is applied either.
    for (const std::size_t length : {0, 3, 20, 43, 44, 47, 48, 75, 76, 78, 79}) {
        auto stream = NewStream(std::span<const uint8_t>(state.data(), length));
        EXPECT_EQ(effect.controller->setEditorState(stream.get()), kResultFalse) << length;
        EXPECT_NEAR(effect.controller->getParamNormalized(kInGainId), 0.75, 1e-9) << length;
    }
    EXPECT_EQ(effect.controller->setEditorState(nullptr), kInvalidArgument);
    EXPECT_EQ(effect.component->getState(nullptr), kInvalidArgument);
}

TEST_F(StateTest, ComponentStateGivenToTheControllerChangesNothing) {
    Set(kInGainId, 0.25);
    const std::vector<uint8_t> state = SavedState(true);
    Set(kInGainId, 0.75);
    auto stream = NewStream(state);
    // The call reports success, even for null, but the saved 0.25 must not replace the current
    // 0.75.
    EXPECT_EQ(effect.controller->setComponentState(stream.get()), kResultOk);
    EXPECT_EQ(effect.controller->setComponentState(nullptr), kResultOk);
    EXPECT_NEAR(effect.controller->getParamNormalized(kInGainId), 0.75, 1e-9);
}

} // namespace
} // namespace cindermill::test
