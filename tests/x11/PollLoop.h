#pragma once
// The event loop of the test host: watches on file descriptors and periodic timers, run on the test's
// own thread with poll(), as a host's UI thread runs its loop.

#include <chrono>
#include <functional>
#include <vector>

namespace cindermill::test {

class PollLoop {
public:
    using Clock = std::chrono::steady_clock;

    // Registrations are identified by the key given (the handler object).
    void AddWatch(const void* key, int fd, std::function<void(int)> callback);
    bool RemoveWatch(const void* key);
    void AddTimer(const void* key, int milliseconds, std::function<void()> callback);
    bool RemoveTimer(const void* key);
    [[nodiscard]] bool HasWatch(int fd) const;
    [[nodiscard]] int WatchCount() const { return static_cast<int>(mWatches.size()); }
    [[nodiscard]] int TimerCount() const { return static_cast<int>(mTimers.size()); }
    // How many timer calls were made so far.
    [[nodiscard]] long TimerCalls() const { return mTimerCalls; }

    // Runs for the given time.
    void RunFor(std::chrono::milliseconds duration);
    // Runs until done() is true or the time is up; returns done().
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

private:
    struct Watch {
        const void* key;
        int fd;
        std::function<void(int)> callback;
    };
    struct Timer {
        const void* key;
        Clock::duration interval;
        Clock::time_point due;
        std::function<void()> callback;
    };

    // One wait of at most until, then the callbacks that are due.
    void Step(Clock::time_point until);

    std::vector<Watch> mWatches;
    std::vector<Timer> mTimers;
    long mTimerCalls = 0;
};

} // namespace cindermill::test
