/*
 * Fetches the clipboard's text through the X selection protocol. ReadClipboardText checks that
 * there is an owner, then Convert asks it to write the text to a property of the requestor window,
 * waits for the notification and reads the property. UTF-8 is asked for first and STRING second,
 * both under one deadline, so the second request gets only the time left by the first.
 */
#include "editor/x11/X11Clipboard.h"

#include "editor/x11/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <poll.h>

namespace cindermill::x11 {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the owner's answer to our request; false when the time is up.
bool WaitForSelectionNotify(Display* display, Window requestor, Clock::time_point deadline, XEvent& answer) {
    for (;;) {
        // Looks in Xlib's queue before polling: an answer already read from the socket would not
        // wake poll.
        if (XCheckTypedWindowEvent(display, requestor, SelectionNotify, &answer)) {
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
        // Reads whatever arrived into the queue; the check above picks out the answer.
        XEventsQueued(display, QueuedAfterReading);
    }
}

std::optional<std::string> Convert(Display* display, Window requestor, Atom selection, Atom target,
                                   Atom property, Clock::time_point deadline) {
    // Removes what an earlier transfer left, so it cannot be taken for this answer.
    XDeleteProperty(display, requestor, property);
    XConvertSelection(display, selection, target, property, requestor, CurrentTime);
    XFlush(display);
    XEvent answer{};
    // A property of None is the owner's refusal of this target.
    if (!WaitForSelectionNotify(display, requestor, deadline, answer) || answer.xselection.property == None) {
        return std::nullopt;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> text;
    const Atom incremental = XInternAtom(display, "INCR", False);
    // The length counts units of 4 bytes, so 1 << 16 allows 262144 bytes. Longer text leaves
    // remaining above 0 and is rejected. True deletes the property once it is read to the end.
    if (XGetWindowProperty(display, requestor, property, 0, 1 << 16, True, AnyPropertyType, &type, &format,
                           &count, &remaining, &data) == Success &&
        type != incremental && format == 8 && remaining == 0 && data != nullptr) {
        text = std::string(reinterpret_cast<const char*>(data), count);
    }
    // Also frees data of a rejected type or format.
    if (data != nullptr) {
        XFree(data);
    }
    return text;
}

} // namespace

std::optional<std::string> ReadClipboardText(Display* display, unsigned long requestor,
                                             int waitMilliseconds) {
    if (display == nullptr || requestor == 0) {
        return std::nullopt;
    }
    X11ErrorTrap trap(display);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    if (XGetSelectionOwner(display, clipboard) == None) {
        return std::nullopt;
    }
    const Atom property = XInternAtom(display, "CINDERMILL_CLIPBOARD", False);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMilliseconds);
    std::optional<std::string> text = Convert(display, requestor, clipboard,
                                              XInternAtom(display, "UTF8_STRING", False), property, deadline);
    if (!text) {
        text = Convert(display, requestor, clipboard, XA_STRING, property, deadline);
    }
    return text;
}

} // namespace cindermill::x11
