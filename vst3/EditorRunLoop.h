#pragma once
// The host's Linux run loop as the editor's window layer uses it (and the binding, for its timer on the
// loop a host context offers): each timer and descriptor watch becomes a handler object registered with
// the host. Registrations end when their client stops them, when the loop is unbound (the host takes its
// frame away, or the plug-in is terminated) and when this object goes.

#include "editor/IEditorRunLoop.h"
#include "vst3/sdk/FObject.h"
#include "vst3/sdk/PlugView.h"

#include <vector>

namespace cindermill {

class EditorRunLoop final : public IEditorRunLoop {
public:
    EditorRunLoop() = default;
    EditorRunLoop(const EditorRunLoop&) = delete;
    EditorRunLoop& operator=(const EditorRunLoop&) = delete;
    ~EditorRunLoop() override;

    // Uses the host's loop from now on (null: none); ends every registration made with the previous one.
    void Bind(vst3::RefPtr<vst3::Linux::IRunLoop> loop);
    [[nodiscard]] bool IsBound() const { return static_cast<bool>(mLoop); }
    // How many timers and watches are registered with the host.
    [[nodiscard]] int RegistrationCount() const { return static_cast<int>(mTimers.size() + mWatches.size()); }
    // Lets go of handler objects whose registration ended. Call it from outside their callbacks.
    void ReleaseRetired() { mRetired.clear(); }

    bool StartTimer(ITimer& timer, int milliseconds) override;
    void StopTimer(ITimer& timer) override;
    bool WatchDescriptor(int fd, IWatch& watch) override;
    void StopWatching(IWatch& watch) override;

private:
    // A handler forwards the host's call to its client until the registration ends; the host may keep the
    // object (and even call it) a little longer, so it outlives its client safely.
    class TimerHandler final : public vst3::ComObject<vst3::Linux::ITimerHandler> {
    public:
        explicit TimerHandler(ITimer& client) : mClient(&client) {}
        void PLUGIN_API onTimer() noexcept override {
            if (mClient != nullptr) {
                mClient->OnRunLoopTimer();
            }
        }
        void Detach() { mClient = nullptr; }

    private:
        ITimer* mClient;
    };

    class EventHandler final : public vst3::ComObject<vst3::Linux::IEventHandler> {
    public:
        explicit EventHandler(IWatch& client) : mClient(&client) {}
        void PLUGIN_API onFDIsSet(vst3::Linux::FileDescriptor fd) noexcept override {
            if (mClient != nullptr) {
                mClient->OnRunLoopReadable(fd);
            }
        }
        void Detach() { mClient = nullptr; }

    private:
        IWatch* mClient;
    };

    struct TimerEntry {
        ITimer* client;
        vst3::RefPtr<TimerHandler> handler;
    };
    struct WatchEntry {
        IWatch* client;
        vst3::RefPtr<EventHandler> handler;
    };

    void StopAll();

    vst3::RefPtr<vst3::Linux::IRunLoop> mLoop;
    std::vector<TimerEntry> mTimers;
    std::vector<WatchEntry> mWatches;
    // Handlers the host may still be calling into right now (a callback that closed the window).
    std::vector<vst3::RefPtr<vst3::FUnknown>> mRetired;
};

} // namespace cindermill
