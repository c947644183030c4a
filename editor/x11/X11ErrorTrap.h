#pragma once
// Keeps X protocol errors on the editor's own connections from reaching the process-wide Xlib error
// handler, which the host owns (and whose default ends the process). A trap is set around every block
// of requests on one of our connections; the block's errors are collected there, errors of any other
// connection go on to the handler that was installed before.

#include <X11/Xlib.h>

namespace cindermill::x11 {

class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;
    // Waits for the server to answer everything sent so far, then restores the previous handler.
    ~X11ErrorTrap();

    // Sends what is queued, waits for the answers and tells whether any request failed since the trap
    // was set.
    [[nodiscard]] bool Failed();
    // For a connection that was closed while the trap was set: restores the handler without waiting.
    void Abandon() { mDisplay = nullptr; }

private:
    Display* mDisplay;
    int mErrorsBefore;
};

// Keeps a fatal I/O error on one of our connections (the server went away, the socket broke) from ending
// the process. Xlib first calls the process-wide I/O error handler, whose default ends the process, and
// then the connection's exit handler: while a connection is guarded, a handler of ours answers for it
// and passes every other connection on to the handler that was there before; the guard's exit handler
// only reports the loss, so the host keeps running. The handler is taken back when the last guard goes,
// unless the host has installed another one meanwhile.
class X11ConnectionGuard {
public:
    using LostCallback = void (*)(void* data);

    X11ConnectionGuard(Display* display, LostCallback onLost, void* data);
    X11ConnectionGuard(const X11ConnectionGuard&) = delete;
    X11ConnectionGuard& operator=(const X11ConnectionGuard&) = delete;
    ~X11ConnectionGuard();

private:
    static void OnExit(Display* display, void* guard);

    Display* mDisplay;
    LostCallback mOnLost;
    void* mData;
};

} // namespace cindermill::x11
