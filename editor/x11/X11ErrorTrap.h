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

} // namespace cindermill::x11
