// The binding in a host whose edit notifications wait for its audio thread: beginEdit, performEdit and
// endEdit each return only after the audio thread has finished one more process call. The plug-in must
// make them with none of its locks held, or the process call waits for the lock and the host for the
// process call. The editor runs headless in the test's thread, which plays the host's UI thread.
#include "editor/IControl.h"
#include "editor/headless/IGraphicsHeadless.h"
#include "effect/Cindermill.h"
#include "effect/CindermillEditor.h"
#include "effect/CindermillEditorLayout.h"
#include "tests/support/AudioThread.h"
#include "tests/support/MutexProbe.h"
#include "tools/hostkit/ComponentHandler.h"
#include "tools/hostkit/HostApplication.h"
#include "tools/hostkit/HostBlock.h"
#include "tools/hostkit/MemoryStream.h"
#include "vst3/IEffectVST3.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace cindermill::test {
namespace {

using namespace vst3;

std::unique_ptr<IEffectBase> MakeCore(IEffectHost& host) {
    return CreateCindermill(host, &BuildCindermillEditor);
}

// What a host object that waits for its audio thread holds: the thread (none: no waiting) and how many
// times its next block did not come within the patience.
struct AudioWaiter {
    void Wait(std::chrono::milliseconds patience) {
        if (AudioThread* thread = audio.load(); thread != nullptr && !thread->WaitForNextBlock(patience)) {
            ++stuck;
        }
    }

    std::atomic<AudioThread*> audio{nullptr};
    std::atomic<int> stuck{0};
};

// Records every notification after waiting for one more block of the audio thread.
class WaitingHandler final : public hostkit::RecordingComponentHandler, public AudioWaiter {
public:
    tresult PLUGIN_API beginEdit(ParamID id) noexcept override {
        Wait();
        return RecordingComponentHandler::beginEdit(id);
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) noexcept override {
        Wait();
        return RecordingComponentHandler::performEdit(id, value);
    }
    tresult PLUGIN_API endEdit(ParamID id) noexcept override {
        Wait();
        return RecordingComponentHandler::endEdit(id);
    }

private:
    void Wait() { AudioWaiter::Wait(std::chrono::seconds(10)); }
};

TEST(HostWaitTest, ADragATypedValueAndAPresetLoadReachAHostThatWaitsForItsAudioThread) {
    auto* effect = new IEffectVST3(&MakeCore);
    IComponent& component = *effect;
    IAudioProcessor& processor = *effect;
    IEditController& controller = *effect;
    ASSERT_EQ(component.initialize(nullptr), kResultOk);
    ProcessSetup setup{kRealtime, kSample32, 256, 48000.0};
    ASSERT_EQ(processor.setupProcessing(setup), kResultOk);
    ASSERT_EQ(component.setActive(true), kResultOk);
    processor.setProcessing(true);
    auto* handler = new WaitingHandler();
    ASSERT_EQ(controller.setComponentHandler(handler), kResultOk);
    auto* graphics = dynamic_cast<IGraphicsHeadless*>(effect->Core().GetEditor());
    ASSERT_NE(graphics, nullptr);

    hostkit::HostBlock<float> block(256, 0.25f, 0.0f);
    {
        AudioThread audio([&] { processor.process(block.data); });
        handler->audio = &audio;
        // A drag on the Saturation knob.
        const IRectangle knob = layout::kKnobs[1].rect;
        const int x = (knob.left + knob.right) / 2;
        const int y = (knob.top + knob.bottom) / 2;
        graphics->OnMouseDown(x, y, IMouseKeys{.left = true});
        graphics->OnMouseDrag(x, y - 20, IMouseKeys{.left = true});
        graphics->OnMouseUp(x, y - 20, IMouseKeys{.left = true});
        // A value typed into In Gain's field.
        graphics->GetControl(3)->PromptForValue();
        graphics->TypeIntoTextEntry("3");
        // A preset loaded from the clipboard by a right press on the preset button.
        graphics->SetClipboardText(
            "  MakePresetFromNamedParams(\"preset\",5,  kInGain, -3.000000,  kOutGain, "
            "2.500000,  kSaturation, 40.000000,  kBypass, false,  kPresetSat, 2);");
        graphics->OnMouseDown(layout::kPresetButton.left + 2, layout::kPresetButton.top + 2,
                              IMouseKeys{.right = true});
        graphics->OnMouseUp(layout::kPresetButton.left + 2, layout::kPresetButton.top + 2,
                            IMouseKeys{.right = true});
        handler->audio = nullptr;
    }
    EXPECT_EQ(handler->stuck, 0) << "a notification waited for a block that could not run";

    // Every change reached the host, each inside its gesture, in the order the user made them (a drag's
    // steps are one or more performEdit calls).
    std::vector<std::pair<hostkit::HandlerCall, ParamID>> calls;
    for (const hostkit::HandlerEvent& event : handler->Events()) {
        if (calls.empty() || calls.back() != std::pair(event.call, event.id)) {
            calls.emplace_back(event.call, event.id);
        }
    }
    using enum hostkit::HandlerCall;
    const std::vector<std::pair<hostkit::HandlerCall, ParamID>> expected = {
        {kBeginEdit, 2}, {kPerformEdit, 2}, {kEndEdit, 2}, // the drag
        {kBeginEdit, 0}, {kPerformEdit, 0}, {kEndEdit, 0}, // the typed value
        {kBeginEdit, 0}, {kPerformEdit, 0}, {kEndEdit, 0}, // the preset: In Gain,
        {kBeginEdit, 1}, {kPerformEdit, 1}, {kEndEdit, 1}, // Out Gain,
        {kBeginEdit, 2}, {kPerformEdit, 2}, {kEndEdit, 2}, // Saturation
        {kBeginEdit, 4}, {kPerformEdit, 4}, {kEndEdit, 4}, // and the mode
    };
    EXPECT_EQ(calls, expected);
    EXPECT_DOUBLE_EQ(effect->Core().GetParam(kSaturation)->Value(), 40.0);

    controller.setComponentHandler(nullptr);
    component.setActive(false);
    component.terminate();
    handler->release();
    effect->release();
}

// A host stream that hands every read and write to its audio thread first, as a host saving a project
// while it plays may: the state goes out and comes back whole, with no lock of ours held in the stream.
class WaitingStream final : public hostkit::MemoryStream, public AudioWaiter {
public:
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) noexcept override {
        Wait();
        return MemoryStream::read(buffer, numBytes, numBytesRead);
    }
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) noexcept override {
        Wait();
        return MemoryStream::write(buffer, numBytes, numBytesWritten);
    }

private:
    void Wait() { AudioWaiter::Wait(std::chrono::seconds(2)); }
};

TEST(HostWaitTest, AStateGoesThroughAStreamThatWaitsForTheAudioThread) {
    auto* effect = new IEffectVST3(&MakeCore);
    IComponent& component = *effect;
    IAudioProcessor& processor = *effect;
    ASSERT_EQ(component.initialize(nullptr), kResultOk);
    ProcessSetup setup{kRealtime, kSample32, 256, 48000.0};
    ASSERT_EQ(processor.setupProcessing(setup), kResultOk);
    ASSERT_EQ(component.setActive(true), kResultOk);
    processor.setProcessing(true);
    ASSERT_TRUE(effect->Core().ChangeParameter(kSaturation, 40.0, IChangeOrigin::kState));

    auto stream = RefPtr<WaitingStream>::adopt(new WaitingStream());
    hostkit::HostBlock<float> block(256, 0.25f, 0.0f);
    {
        AudioThread audio([&] { processor.process(block.data); });
        stream->audio = &audio;
        EXPECT_EQ(component.getState(stream.get()), kResultOk);
        ASSERT_TRUE(effect->Core().ChangeParameter(kSaturation, 10.0, IChangeOrigin::kState));
        stream->Rewind();
        EXPECT_EQ(component.setState(stream.get()), kResultOk);
        stream->audio = nullptr;
    }
    EXPECT_EQ(stream->stuck, 0) << "the stream waited for a block that could not run";
    EXPECT_DOUBLE_EQ(effect->Core().GetParam(kSaturation)->Value(), 40.0);

    component.setActive(false);
    component.terminate();
    effect->release();
}

// A host object that notes, for every call the plug-in makes into it, whether another thread could take the
// plug-in mutex at that moment.
template <class Base>
class LockWatching : public Base {
public:
    tresult PLUGIN_API queryInterface(const TUID interfaceId, void** obj) noexcept override {
        Check();
        return Base::queryInterface(interfaceId, obj);
    }
    uint32 PLUGIN_API addRef() noexcept override {
        Check();
        return Base::addRef();
    }
    uint32 PLUGIN_API release() noexcept override {
        Check();
        return Base::release();
    }

    std::recursive_mutex* watched = nullptr;
    int calls = 0;
    int underLock = 0;

protected:
    void Check() {
        if (watched == nullptr) {
            return;
        }
        ++calls;
        underLock += IsFree(*watched) ? 0 : 1;
    }
};

class WatchingHostApplication final : public LockWatching<hostkit::HostApplication> {
public:
    tresult PLUGIN_API getName(String128 name) noexcept override {
        Check();
        return HostApplication::getName(name);
    }
};

TEST(HostWaitTest, InitializeAndTerminateCallTheHostWithNoLockHeld) {
    auto* effect = new IEffectVST3(&MakeCore);
    IComponent& component = *effect;
    IEditController& controller = *effect;
    auto host = RefPtr<WatchingHostApplication>::adopt(new WatchingHostApplication());
    auto handler = RefPtr<LockWatching<hostkit::RecordingComponentHandler>>::adopt(
        new LockWatching<hostkit::RecordingComponentHandler>());
    host->watched = &effect->Core().GetMutex();

    ASSERT_EQ(component.initialize(host.get()), kResultOk);
    EXPECT_EQ(component.initialize(host.get()), kResultFalse);
    ASSERT_EQ(controller.setComponentHandler(handler.get()), kResultOk);
    handler->watched = &effect->Core().GetMutex();
    EXPECT_EQ(component.terminate(), kResultOk);
    host->watched = nullptr;
    handler->watched = nullptr;

    // The name was asked, the context kept and let go, the handler let go: all with the mutex free.
    EXPECT_GE(host->calls, 3);
    EXPECT_GE(handler->calls, 1);
    EXPECT_EQ(host->underLock, 0) << "of " << host->calls << " calls into the host context";
    EXPECT_EQ(handler->underLock, 0) << "of " << handler->calls << " calls into the component handler";
    effect->release();
}

} // namespace
} // namespace cindermill::test
