#pragma once
// Host objects for tests of the run loop a host context offers: a loop whose timers fire when the test
// says, and a host context that answers it.

#include "tests/support/MutexProbe.h"
#include "tools/hostkit/HostApplication.h"
#include "vst3/sdk/FObject.h"
#include "vst3/sdk/PlugView.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace cindermill::test {

// A run loop whose timers fire when the test says, on the test's thread. Registrations made while the
// watched mutex is held are counted.
class ManualRunLoop final : public vst3::ComObject<vst3::Linux::IRunLoop> {
public:
    vst3::tresult PLUGIN_API registerEventHandler(vst3::Linux::IEventHandler* /*handler*/,
                                                  vst3::Linux::FileDescriptor /*fd*/) noexcept override {
        return vst3::kResultFalse;
    }
    vst3::tresult PLUGIN_API
    unregisterEventHandler(vst3::Linux::IEventHandler* /*handler*/) noexcept override {
        return vst3::kResultFalse;
    }
    vst3::tresult PLUGIN_API registerTimer(vst3::Linux::ITimerHandler* handler,
                                           vst3::Linux::TimerInterval milliseconds) noexcept override {
        Check();
        if (handler == nullptr || milliseconds == 0) {
            return vst3::kInvalidArgument;
        }
        mTimers.emplace_back(handler);
        return vst3::kResultTrue;
    }
    vst3::tresult PLUGIN_API unregisterTimer(vst3::Linux::ITimerHandler* handler) noexcept override {
        Check();
        const auto found = std::find_if(mTimers.begin(), mTimers.end(),
                                        [handler](const auto& timer) { return timer.get() == handler; });
        if (found == mTimers.end()) {
            return vst3::kResultFalse;
        }
        mTimers.erase(found);
        return vst3::kResultTrue;
    }

    void Fire() {
        const std::vector<vst3::RefPtr<vst3::Linux::ITimerHandler>> timers = mTimers;
        for (const auto& timer : timers) {
            timer->onTimer();
        }
    }
    [[nodiscard]] int TimerCount() const { return static_cast<int>(mTimers.size()); }

    std::recursive_mutex* watched = nullptr;
    int underLock = 0;

private:
    void Check() {
        if (watched != nullptr && !IsFree(*watched)) {
            ++underLock;
        }
    }

    std::vector<vst3::RefPtr<vst3::Linux::ITimerHandler>> mTimers;
};

// A host context that offers the run loop (when given one), as hosts may for plug-ins without an editor.
class RunLoopContext final : public hostkit::HostApplication {
public:
    explicit RunLoopContext(ManualRunLoop* loop) : mLoop(loop) {}
    vst3::tresult PLUGIN_API queryInterface(const vst3::TUID interfaceId, void** obj) noexcept override {
        if (mLoop && vst3::Linux::IRunLoop::iid.matches(interfaceId)) {
            return mLoop->queryInterface(interfaceId, obj);
        }
        return HostApplication::queryInterface(interfaceId, obj);
    }

private:
    vst3::RefPtr<ManualRunLoop> mLoop;
};

} // namespace cindermill::test
