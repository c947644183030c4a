/*
 * Drives timers and descriptor watches from repeated calls to Idle instead of a thread. Idle first
 * polls every watch and calls back the readable ones, then collects the due timers and calls those
 * back. Each pass fills a list before its first callback and checks each entry against the live
 * list just before calling it.
 */
#include "lv2/ILv2IdleRunLoop.h"

#include <algorithm>
#include <poll.h>

namespace cindermill {

bool ILv2IdleRunLoop::StartTimer(ITimer& timer, int milliseconds) {
    if (milliseconds <= 0) {
        return false;
    }
    // Dropping the old entry keeps one per timer, so a second start replaces the period. A
    // rejected period returns earlier and leaves a running timer alone.
    StopTimer(timer);
    const auto period = std::chrono::milliseconds(milliseconds);
    mTimers.push_back({&timer, period, Clock::now() + period});
    return true;
}

void ILv2IdleRunLoop::StopTimer(ITimer& timer) {
    std::erase_if(mTimers, [&](const ITimerEntry& entry) { return entry.timer == &timer; });
}

bool ILv2IdleRunLoop::WatchDescriptor(int fd, IWatch& watch) {
    if (fd < 0) {
        return false;
    }
    mWatches.push_back({fd, &watch});
    return true;
}

void ILv2IdleRunLoop::StopWatching(IWatch& watch) {
    std::erase_if(mWatches, [&](const IWatchEntry& entry) { return entry.watch == &watch; });
}

bool ILv2IdleRunLoop::HasTimer(const ITimer& timer) const {
    return std::any_of(mTimers.begin(), mTimers.end(),
                       [&](const ITimerEntry& entry) { return entry.timer == &timer; });
}

bool ILv2IdleRunLoop::IsWatching(int fd) const {
    return std::any_of(mWatches.begin(), mWatches.end(),
                       [&](const IWatchEntry& entry) { return entry.fd == fd; });
}

void ILv2IdleRunLoop::Idle(Clock::time_point now) {
    mReadable.clear();
    for (const IWatchEntry& entry : mWatches) {
        pollfd descriptor{entry.fd, POLLIN, 0};
        // The zero timeout makes poll return at once. Hang-up and error count as readable, so the
        // watch hears of a closed descriptor too.
        if (poll(&descriptor, 1, 0) > 0 && (descriptor.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            mReadable.push_back(entry);
        }
    }
    for (const IWatchEntry& entry : mReadable) {
        const bool stillWatched = std::any_of(mWatches.begin(), mWatches.end(), [&](const IWatchEntry& w) {
            return w.watch == entry.watch && w.fd == entry.fd;
        });
        if (stillWatched) {
            entry.watch->OnRunLoopReadable(entry.fd);
        }
    }

    mDueTimers.clear();
    for (ITimerEntry& entry : mTimers) {
        // With a 30 ms period due at 100, an idle at 105 sets 130 and keeps the rhythm; one at 200
        // sets 215.
        if (entry.due <= now) {
            mDueTimers.push_back(entry);
            // A host that idles slower than the period gets one call per idle, not a burst.
            entry.due = std::max(entry.due + entry.period, now + entry.period / 2);
        }
    }
    for (const ITimerEntry& entry : mDueTimers) {
        if (HasTimer(*entry.timer)) {
            entry.timer->OnRunLoopTimer();
        }
    }
}

} // namespace cindermill
