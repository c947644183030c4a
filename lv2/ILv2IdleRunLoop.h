#pragma once

#include "editor/IEditorRunLoop.h"

#include <chrono>
#include <vector>

namespace cindermill {

// The editor's run loop in an LV2 UI: the host calls the UI's idle function on its UI thread (about 30
// times a second or more), and Idle hands out what came due since: each watched descriptor that has
// something to read, then each timer whose period has passed. No thread of our own.
class ILv2IdleRunLoop final : public IEditorRunLoop {
public:
    using Clock = std::chrono::steady_clock;

    bool StartTimer(ITimer& timer, int milliseconds) override;
    void StopTimer(ITimer& timer) override;
    bool WatchDescriptor(int fd, IWatch& watch) override;
    void StopWatching(IWatch& watch) override;

    // Calls back what is due at now. Callbacks may start and stop timers and watches; one stopped on the
    // way is not called after that.
    void Idle(Clock::time_point now = Clock::now());

    [[nodiscard]] bool HasTimer(const ITimer& timer) const;
    [[nodiscard]] bool IsWatching(int fd) const;

private:
    struct ITimerEntry {
        ITimer* timer;
        Clock::duration period;
        Clock::time_point due;
    };
    struct IWatchEntry {
        int fd;
        IWatch* watch;
    };
    std::vector<ITimerEntry> mTimers;
    std::vector<IWatchEntry> mWatches;
    // Copies taken for one Idle, so that callbacks can change the lists.
    std::vector<ITimerEntry> mDueTimers;
    std::vector<IWatchEntry> mReadable;
};

} // namespace cindermill
