#pragma once
// The editor's view of the test host's loop, for tests that drive the window layer without the VST 3
// binding in between.

#include "editor/IEditorRunLoop.h"
#include "tests/x11/PollLoop.h"

namespace cindermill::test {

class EditorLoop final : public IEditorRunLoop {
public:
    explicit EditorLoop(PollLoop& loop) : mLoop(loop) {}

    bool StartTimer(ITimer& timer, int milliseconds) override {
        mLoop.AddTimer(&timer, milliseconds, [&timer] { timer.OnRunLoopTimer(); });
        return true;
    }
    void StopTimer(ITimer& timer) override { mLoop.RemoveTimer(&timer); }
    bool WatchDescriptor(int fd, IWatch& watch) override {
        mLoop.AddWatch(&watch, fd, [&watch](int ready) { watch.OnRunLoopReadable(ready); });
        return true;
    }
    void StopWatching(IWatch& watch) override { mLoop.RemoveWatch(&watch); }

private:
    PollLoop& mLoop;
};

} // namespace cindermill::test
