// A latency change that automation or a program change makes while processing, as a host with an audio
// thread of its own sees it. The plug-in never calls the host from that thread: getLatencySamples answers the
// new latency at once and the block's output changes carry the Latency parameter, but
// restartComponent(kLatencyChanged) waits for the host's UI thread (the test's thread), and comes at the
// first call the host makes there, with no lock of ours held: the host setting the value the block reported,
// a timer on the run loop the host context offers, or the open editor's timer. A host that makes none of them
// is never asked. The output changes too are written with no lock of ours held.
#include "editor/headless/IGraphicsHeadless.h"
#include "effect/Cindermill.h"
#include "effect/CindermillEditor.h"
#include "tests/support/AudioThread.h"
#include "tests/support/MutexProbe.h"
#include "tests/vst3/ManualRunLoop.h"
#include "tools/hostkit/ComponentHandler.h"
#include "tools/hostkit/HostApplication.h"
#include "tools/hostkit/HostBlock.h"
#include "tools/hostkit/ParameterChanges.h"
#include "vst3/IEffectVST3.h"
#include "vst3/sdk/PlugView.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace cindermill::test {
namespace {

using namespace vst3;

constexpr ParamID kLatencyParamId = kLatency;
constexpr uint32 kMinimumLatency = 39;
constexpr uint32 kFixedLatency = 512;

std::unique_ptr<IEffectBase> MakeCore(IEffectHost& host) {
    return CreateCindermill(host, &BuildCindermillEditor);
}

// Notes the latency the plug-in answers when it asks for the restart, then waits there for one more block
// of the audio thread, as a host that restarts processing at once may: a plug-in that called it holding
// the lock its block needs would stall that block.
class RestartHandler final : public hostkit::RecordingComponentHandler {
public:
    tresult PLUGIN_API restartComponent(int32 flags) noexcept override {
        if (processor != nullptr) {
            answered = processor->getLatencySamples();
        }
        if (AudioThread* thread = audio.load(); thread != nullptr && !thread->WaitForNextBlock()) {
            ++stuck;
        }
        return RecordingComponentHandler::restartComponent(flags);
    }

    IAudioProcessor* processor = nullptr;
    std::atomic<AudioThread*> audio{nullptr};
    std::atomic<int> stuck{0};
    uint32 answered = 0;
};

// The block's output changes, noting whether the plug-in mutex was free whenever the plug-in added to them.
class WatchedOutputChanges final : public hostkit::ParameterChanges {
public:
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) noexcept override {
        if (watched != nullptr && !IsFree(*watched)) {
            ++underLock;
        }
        return ParameterChanges::addParameterData(id, index);
    }

    std::recursive_mutex* watched = nullptr;
    std::atomic<int> underLock{0};
};

enum class UiCall { kNone, kSetReportedValue, kContextTimer, kEditorTimer };

TEST(LatencyAnnouncementTest, AChangeMadeWhileProcessingIsAnnouncedOnTheHostsUiThreadOnly) {
    const struct {
        const char* name;
        UiCall call;
        bool programChange; // else automation of Latency (Fixed to Minimum)
    } cases[] = {
        {"a host that never calls on its UI thread", UiCall::kNone, false},
        {"the host sets the value the block reported", UiCall::kSetReportedValue, false},
        {"a timer on the host context's run loop", UiCall::kContextTimer, false},
        {"the open editor's timer", UiCall::kEditorTimer, false},
        {"a program change (Minimum to the preset's Fixed), then the host sets the value the block reported",
         UiCall::kSetReportedValue, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto loop = RefPtr<ManualRunLoop>::adopt(new ManualRunLoop());
        auto context = RefPtr<RunLoopContext>::adopt(
            new RunLoopContext(testCase.call == UiCall::kContextTimer ? loop.get() : nullptr));
        auto* effect = new IEffectVST3(&MakeCore);
        IComponent& component = *effect;
        IAudioProcessor& processor = *effect;
        IEditController& controller = *effect;
        loop->watched = &effect->Core().GetMutex();
        ASSERT_EQ(component.initialize(context.get()), kResultOk);
        EXPECT_EQ(loop->TimerCount(), testCase.call == UiCall::kContextTimer ? 1 : 0);
        ProcessSetup setup{kRealtime, kSample32, 256, 48000.0};
        ASSERT_EQ(processor.setupProcessing(setup), kResultOk);
        ASSERT_EQ(component.setActive(true), kResultOk);
        processor.setProcessing(true);
        auto handler = RefPtr<RestartHandler>::adopt(new RestartHandler());
        handler->processor = &processor;
        ASSERT_EQ(controller.setComponentHandler(handler.get()), kResultOk);
        auto* graphics = dynamic_cast<IGraphicsHeadless*>(effect->Core().GetEditor());
        ASSERT_NE(graphics, nullptr);
        const double target = testCase.programChange ? 0.0 : 1.0;
        const uint32 expectedLatency = testCase.programChange ? kFixedLatency : kMinimumLatency;
        if (testCase.programChange) {
            // Minimum first, set by the host on this thread (and announced at once).
            ASSERT_EQ(controller.setParamNormalized(kLatencyParamId, 1.0), kResultOk);
            ASSERT_EQ(handler->Count(hostkit::HandlerCall::kRestartComponent), 1);
            handler->ClearEvents();
        }

        hostkit::HostBlock<float> block(256, 0.25f, 0.0f);
        hostkit::ParameterChanges inputs;
        WatchedOutputChanges outputs;
        outputs.watched = &effect->Core().GetMutex();
        block.data.inputParameterChanges = &inputs;
        block.data.outputParameterChanges = &outputs;
        ASSERT_TRUE(testCase.programChange ? inputs.AddChange(kProgramChangeParamId, 0.0, 100)
                                           : inputs.AddChange(kLatencyParamId, 1.0, 100));
        // Written by the audio thread in its first blocks only; read here after waiting for later blocks.
        std::thread::id audioThread;
        double reported = -1.0;
        {
            AudioThread audio([&] {
                if (audioThread == std::thread::id{}) {
                    audioThread = std::this_thread::get_id();
                }
                outputs.Clear();
                processor.process(block.data);
                inputs.Clear();
                for (int32 i = 0; i < outputs.getParameterCount(); ++i) {
                    IParamValueQueue* queue = outputs.getParameterData(i);
                    int32 offset = 0;
                    ParamValue value = 0.0;
                    if (queue->getParameterId() == kLatencyParamId &&
                        queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultTrue) {
                        reported = value;
                    }
                }
            });
            ASSERT_TRUE(audio.WaitForNextBlock());
            ASSERT_TRUE(audio.WaitForNextBlock());
            // The host can read the new latency, and the block told it which parameter moved it, but
            // nothing was asked of it on any thread yet.
            EXPECT_EQ(processor.getLatencySamples(), expectedLatency);
            EXPECT_EQ(reported, target);
            EXPECT_EQ(outputs.underLock, 0) << "the output changes were written with the plug-in's lock held";
            EXPECT_EQ(handler->Count(hostkit::HandlerCall::kRestartComponent), 0);

            // The UI thread's call, twice: one announcement.
            handler->audio = &audio;
            for (int i = 0; i < 2; ++i) {
                switch (testCase.call) {
                case UiCall::kNone:
                    break;
                case UiCall::kSetReportedValue:
                    EXPECT_EQ(controller.setParamNormalized(kLatencyParamId, reported), kResultOk);
                    break;
                case UiCall::kContextTimer:
                    loop->Fire();
                    break;
                case UiCall::kEditorTimer:
                    graphics->OnTimerTick();
                    break;
                }
            }
            ASSERT_TRUE(audio.WaitForNextBlock());
            handler->audio = nullptr;
        }

        const std::vector<hostkit::HandlerEvent> events = handler->Events();
        EXPECT_TRUE(std::none_of(events.begin(), events.end(), [&](const hostkit::HandlerEvent& e) {
            return e.thread == audioThread;
        })) << "the host was called from the audio thread";
        std::vector<hostkit::HandlerEvent> restarts;
        std::copy_if(events.begin(), events.end(), std::back_inserter(restarts),
                     [](const auto& e) { return e.call == hostkit::HandlerCall::kRestartComponent; });
        if (testCase.call == UiCall::kNone) {
            EXPECT_TRUE(restarts.empty());
        } else {
            ASSERT_EQ(restarts.size(), 1u);
            EXPECT_EQ(restarts[0].flags, kLatencyChanged);
            EXPECT_EQ(restarts[0].thread, std::this_thread::get_id());
            EXPECT_EQ(handler->answered, expectedLatency);
            EXPECT_EQ(handler->stuck, 0) << "the restart was asked for with the plug-in's lock held";
        }

        controller.setComponentHandler(nullptr);
        component.setActive(false);
        component.terminate();
        // The timer ends with the plug-in, and the loop was called with no lock of ours held.
        EXPECT_EQ(loop->TimerCount(), 0);
        EXPECT_EQ(loop->underLock, 0);
        effect->release();
    }
}

} // namespace
} // namespace cindermill::test
