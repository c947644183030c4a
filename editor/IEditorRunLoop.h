#pragma once

namespace cindermill {

// The host's event loop as the editor window sees it: periodic timers and watches on file descriptors,
// both called back on the host's UI thread. Window layers that cannot run a loop of their own (a child
// window inside a host's window, without a thread of ours) take their timer and their window-system
// events from here. The plug-in format's binding provides it for the time a window is open.
class IEditorRunLoop {
public:
    class ITimer {
    public:
        virtual void OnRunLoopTimer() = 0;

    protected:
        virtual ~ITimer() = default;
    };

    class IWatch {
    public:
        // The descriptor has something to read.
        virtual void OnRunLoopReadable(int fd) = 0;

    protected:
        virtual ~IWatch() = default;
    };

    virtual ~IEditorRunLoop() = default;

    // Calls timer every milliseconds until StopTimer; false when the host refuses.
    virtual bool StartTimer(ITimer& timer, int milliseconds) = 0;
    virtual void StopTimer(ITimer& timer) = 0;
    // Calls watch whenever fd is readable until StopWatching; false when the host refuses.
    virtual bool WatchDescriptor(int fd, IWatch& watch) = 0;
    virtual void StopWatching(IWatch& watch) = 0;
};

} // namespace cindermill
