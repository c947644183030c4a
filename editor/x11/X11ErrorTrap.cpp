#include "editor/x11/X11ErrorTrap.h"

namespace cindermill::x11 {

namespace {

// The trap state is touched only on the UI thread, where every request of ours is made.
XErrorHandler gPreviousHandler = nullptr;
Display* gTrappedDisplays[8] = {};
int gDepth = 0;
int gErrorCount = 0;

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

} // namespace cindermill::x11
