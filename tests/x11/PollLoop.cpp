/*
 * Waits in poll() on the watched descriptors, calls back those that are ready and then the timers
 * that are due, on the caller's thread. RunFor and RunUntil repeat Step, which does one such
 * round. Since a callback may change the registrations, Step keeps only descriptors and keys and
 * finds each entry again before using it. No callback is made outside these two calls.
 */
#include "tests/x11/PollLoop.h"

#include <algorithm>
#include <poll.h>

namespace cindermill::test {

void PollLoop::AddWatch(const void* key, int fd, std::function<void(int)> callback) {
    mWatches.push_back({key, fd, std::move(callback)});
}

bool PollLoop::RemoveWatch(const void* key) {
    return std::erase_if(mWatches, [key](const Watch& watch) { return watch.key == key; }) > 0;
}

void PollLoop::AddTimer(const void* key, int milliseconds, std::function<void()> callback) {
    // At least 1 ms, because a timer with a zero interval would be due again at once and keep
    // every wait at zero.
    const auto interval = std::chrono::milliseconds(std::max(milliseconds, 1));
    mTimers.push_back({key, interval, Clock::now() + interval, std::move(callback)});
}

bool PollLoop::RemoveTimer(const void* key) {
    return std::erase_if(mTimers, [key](const Timer& timer) { return timer.key == key; }) > 0;
}

bool PollLoop::HasWatch(int fd) const {
    return std::any_of(mWatches.begin(), mWatches.end(), [fd](const Watch& watch) { return watch.fd == fd; });
}

void PollLoop::Step(Clock::time_point until) {
    Clock::time_point wake = until;
    for (const Timer& timer : mTimers) {
        wake = std::min(wake, timer.due);
    }
    std::vector<pollfd> fds;
    for (const Watch& watch : mWatches) {
        fds.push_back({watch.fd, POLLIN, 0});
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
    poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait, 0)));

    // Callbacks may add or remove registrations: look each one up again before calling it.
    for (const pollfd& ready : fds) {
        if ((ready.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        const auto watch = std::find_if(mWatches.begin(), mWatches.end(),
                                        [&ready](const Watch& w) { return w.fd == ready.fd; });
        if (watch != mWatches.end()) {
            // A copy, because a callback that removes its own watch would destroy the stored
            // function while it is still running.
            const std::function<void(int)> callback = watch->callback;
            callback(ready.fd);
        }
    }
    const Clock::time_point now = Clock::now();
    std::vector<const void*> due;
    for (const Timer& timer : mTimers) {
        if (timer.due <= now) {
            due.push_back(timer.key);
        }
    }
    for (const void* key : due) {
        const auto timer =
            std::find_if(mTimers.begin(), mTimers.end(), [key](const Timer& t) { return t.key == key; });
        if (timer == mTimers.end()) {
            continue;
        }
        // The next call counts from now, so missed periods are dropped: a 33 ms timer served 100
        // ms late is called once.
        timer->due = now + timer->interval;
        const std::function<void()> callback = timer->callback;
        ++mTimerCalls;
        callback();
    }
}

void PollLoop::RunFor(std::chrono::milliseconds duration) {
    const Clock::time_point end = Clock::now() + duration;
    while (Clock::now() < end) {
        Step(end);
    }
}

bool PollLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const Clock::time_point end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() >= end) {
            return done();
        }
        // Slices of at most 10 ms, since done() may depend on something that wakes no watch or
        // timer here.
        Step(std::min(end, Clock::now() + std::chrono::milliseconds(10)));
    }
    return true;
}

} // namespace cindermill::test
