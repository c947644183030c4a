#include "editor/x11/X11ErrorTrap.h"

#include <algorithm>

namespace cindermill::x11 {

namespace {

// The trap state is touched only on the UI thread, where every request of ours is made.
XErrorHandler gPreviousHandler = nullptr;
Display* gTrappedDisplays[8] = {};
int gDepth = 0;
int gErrorCount = 0;

// The guarded connections and the I/O error handler that was installed before the first guard.
XIOErrorHandler gPreviousIoHandler = nullptr;
Display* gGuardedDisplays[16] = {};
int gGuardCount = 0;

int TrapHandler(Display* display, XErrorEvent* error) {
    for (int i = 0; i < gDepth; ++i) {
        if (gTrappedDisplays[i] == display) {
            ++gErrorCount;
            return 0;
        }
    }
    return gPreviousHandler != nullptr ? gPreviousHandler(display, error) : 0;
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : mDisplay(display), mErrorsBefore(gErrorCount) {
    if (gDepth == 0) {
        gPreviousHandler = XSetErrorHandler(TrapHandler);
    }
    if (gDepth < static_cast<int>(sizeof gTrappedDisplays / sizeof gTrappedDisplays[0])) {
        gTrappedDisplays[gDepth] = display;
    }
    ++gDepth;
}

X11ErrorTrap::~X11ErrorTrap() {
    // Only requests still unanswered can fail; with none there is no need to wait for the server.
    if (mDisplay != nullptr && XNextRequest(mDisplay) - 1 > XLastKnownRequestProcessed(mDisplay)) {
        XSync(mDisplay, False);
    }
    --gDepth;
    if (gDepth == 0) {
        XSetErrorHandler(gPreviousHandler);
        gPreviousHandler = nullptr;
    }
}

bool X11ErrorTrap::Failed() {
    if (mDisplay == nullptr) {
        return true;
    }
    XSync(mDisplay, False);
    return gErrorCount != mErrorsBefore;
}

namespace {

bool IsGuarded(Display* display) {
    return std::find(gGuardedDisplays, gGuardedDisplays + gGuardCount, display) !=
           gGuardedDisplays + gGuardCount;
}

int GuardIoHandler(Display* display) {
    if (IsGuarded(display)) {
        return 0; // Xlib goes on to the guard's exit handler
    }
    return gPreviousIoHandler != nullptr ? gPreviousIoHandler(display) : 0;
}

} // namespace

X11ConnectionGuard::X11ConnectionGuard(Display* display, LostCallback onLost, void* data)
    : mDisplay(display), mOnLost(onLost), mData(data) {
    constexpr int capacity = static_cast<int>(sizeof gGuardedDisplays / sizeof gGuardedDisplays[0]);
    if (gGuardCount == 0) {
        gPreviousIoHandler = XSetIOErrorHandler(GuardIoHandler);
    }
    if (gGuardCount < capacity) {
        gGuardedDisplays[gGuardCount++] = display;
    }
    XSetIOErrorExitHandler(display, &X11ConnectionGuard::OnExit, this);
}

X11ConnectionGuard::~X11ConnectionGuard() {
    Display** end = gGuardedDisplays + gGuardCount;
    Display** found = std::find(gGuardedDisplays, end, mDisplay);
    if (found == end) {
        return;
    }
    std::copy(found + 1, end, found);
    --gGuardCount;
    if (gGuardCount == 0) {
        const XIOErrorHandler current = XSetIOErrorHandler(gPreviousIoHandler);
        if (current != GuardIoHandler) {
            XSetIOErrorHandler(current); // the host's own handler, installed after ours, stays
        }
        gPreviousIoHandler = nullptr;
    }
}

void X11ConnectionGuard::OnExit(Display* /*display*/, void* guard) {
    // Returning makes Xlib give up on the connection instead of ending the process: later calls on it
    // return at once.
    const auto* self = static_cast<const X11ConnectionGuard*>(guard);
    self->mOnLost(self->mData);
}

} // namespace cindermill::x11
