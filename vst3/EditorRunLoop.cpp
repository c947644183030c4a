/*
 * Keeps the editor's timers and descriptor watches registered with the host's run loop, with one
 * handler object for each client. Starting creates a handler, registers it and records it;
 * stopping removes the record, detaches the handler from its client, unregisters it and parks it
 * in mRetired until ReleaseRetired. Bind and the destructor end registrations through the same
 * path.
 */
#include "vst3/EditorRunLoop.h"

#include <algorithm>

namespace cindermill {

using namespace vst3;

EditorRunLoop::~EditorRunLoop() {
    StopAll();
}

void EditorRunLoop::Bind(RefPtr<Linux::IRunLoop> loop) {
    if (loop.get() == mLoop.get()) {
        return;
    }
    // Must come before the move: the handlers have to be unregistered from the loop that holds
    // them.
    StopAll();
    mLoop = std::move(loop);
}

void EditorRunLoop::StopAll() {
    while (!mTimers.empty()) {
        StopTimer(*mTimers.back().client);
    }
    while (!mWatches.empty()) {
        StopWatching(*mWatches.back().client);
    }
}

bool EditorRunLoop::StartTimer(ITimer& timer, int milliseconds) {
    if (!mLoop || milliseconds <= 0) {
        return false;
    }
    // A client has at most one timer, so a second start replaces the first. If the host then
    // refuses the new one, the client is left with none.
    StopTimer(timer);
    RefPtr<TimerHandler> handler = RefPtr<TimerHandler>::adopt(new TimerHandler(timer));
    if (mLoop->registerTimer(handler.get(), static_cast<Linux::TimerInterval>(milliseconds)) != kResultTrue) {
        return false;
    }
    mTimers.push_back({&timer, std::move(handler)});
    return true;
}

void EditorRunLoop::StopTimer(ITimer& timer) {
    const auto entry = std::find_if(mTimers.begin(), mTimers.end(),
                                    [&timer](const TimerEntry& e) { return e.client == &timer; });
    if (entry == mTimers.end()) {
        return;
    }
    // Moved out first because erase destroys the entry. Detaching comes before unregistering, so a
    // late call from the host no longer reaches the client.
    RefPtr<TimerHandler> handler = std::move(entry->handler);
    mTimers.erase(entry);
    handler->Detach();
    if (mLoop) {
        mLoop->unregisterTimer(handler.get());
    }
    mRetired.emplace_back(static_cast<FUnknown*>(handler.get()));
}

bool EditorRunLoop::WatchDescriptor(int fd, IWatch& watch) {
    if (!mLoop || fd < 0) {
        return false;
    }
    StopWatching(watch);
    RefPtr<EventHandler> handler = RefPtr<EventHandler>::adopt(new EventHandler(watch));
    if (mLoop->registerEventHandler(handler.get(), fd) != kResultTrue) {
        return false;
    }
    mWatches.push_back({&watch, std::move(handler)});
    return true;
}

void EditorRunLoop::StopWatching(IWatch& watch) {
    const auto entry = std::find_if(mWatches.begin(), mWatches.end(),
                                    [&watch](const WatchEntry& e) { return e.client == &watch; });
    if (entry == mWatches.end()) {
        return;
    }
    RefPtr<EventHandler> handler = std::move(entry->handler);
    mWatches.erase(entry);
    handler->Detach();
    if (mLoop) {
        mLoop->unregisterEventHandler(handler.get());
    }
    mRetired.emplace_back(static_cast<FUnknown*>(handler.get()));
}

} // namespace cindermill
