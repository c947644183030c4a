/*
 * Serves a text as the CLIPBOARD selection from a separate thread with its own X connection, so a
 * test can wait for a paste while the answer is being made. The constructor starts the thread and
 * waits for the claim; the destructor raises the stop flag and joins. The text and the offer are
 * set before the thread starts and only read afterwards, so just the two flags are atomic.
 */
#include "tests/x11/ClipboardOwner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <poll.h>

namespace cindermill::test {

using namespace std::chrono_literals;

ClipboardOwner::ClipboardOwner(std::string text, ClipboardOffer offer)
    : mText(std::move(text)), mOffer(offer) {
    mThread = std::thread([this] { Serve(); });
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    // If no display opens, mOwns stays false and the full two seconds pass; Owns() then tells the
    // caller.
    while (!mOwns.load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
}

ClipboardOwner::~ClipboardOwner() {
    mStop = true;
    mThread.join();
}

void ClipboardOwner::Serve() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    // Setting an owner brings no reply, so the server is asked who holds the selection now.
    mOwns = XGetSelectionOwner(display, clipboard) == window;
    while (!mStop.load()) {
        if (XPending(display) == 0) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            // Polling is right only while Xlib's own queue is empty, since events already read
            // from the socket would not wake it. The 20 ms limit lets the loop notice mStop.
            poll(&fd, 1, 20);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionRequest) {
            continue;
        }
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = request.property;
        if (mOffer == ClipboardOffer::kSilent) {
            continue; // never answers
        }
        const bool asText =
            request.target == XA_STRING || (request.target == utf8 && mOffer == ClipboardOffer::kUtf8);
        if (asText) {
            XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(mText.data()),
                            static_cast<int>(mText.size()));
        } else if (request.target == targets) {
            const Atom offered[] = {utf8, XA_STRING};
            // Xlib takes format 32 data as an array of longs, which Atom matches; the 2 counts
            // items, not bytes.
            XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
        } else {
            // A reply with no property tells the requestor that the conversion was refused.
            reply.xselection.property = None;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

} // namespace cindermill::test
