#include "tests/x11/EditorHost.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <poll.h>

namespace cindermill::test {

using namespace vst3;
using namespace std::chrono_literals;

tresult PLUGIN_API HostRunLoop::registerEventHandler(Linux::IEventHandler* handler,
                                                     Linux::FileDescriptor fd) noexcept {
    if (handler == nullptr || mLoop.HasWatch(fd)) {
        return kInvalidArgument;
    }
    handler->addRef();
    mLoop.AddWatch(handler, fd, [handler](int ready) { handler->onFDIsSet(ready); });
    return kResultTrue;
}

tresult PLUGIN_API HostRunLoop::unregisterEventHandler(Linux::IEventHandler* handler) noexcept {
    if (handler == nullptr) {
        return kInvalidArgument;
    }
    if (!mLoop.RemoveWatch(handler)) {
        return kResultFalse;
    }
    handler->release();
    return kResultTrue;
}

tresult PLUGIN_API HostRunLoop::registerTimer(Linux::ITimerHandler* handler,
                                              Linux::TimerInterval milliseconds) noexcept {
    if (handler == nullptr || milliseconds == 0) {
        return kInvalidArgument;
    }
    mLastInterval = milliseconds;
    handler->addRef();
    mLoop.AddTimer(handler, static_cast<int>(milliseconds), [handler] { handler->onTimer(); });
    return kResultTrue;
}

tresult PLUGIN_API HostRunLoop::unregisterTimer(Linux::ITimerHandler* handler) noexcept {
    if (handler == nullptr) {
        return kInvalidArgument;
    }
    if (!mLoop.RemoveTimer(handler)) {
        return kResultFalse;
    }
    handler->release();
    return kResultTrue;
}

tresult PLUGIN_API HostFrame::queryInterface(const TUID interfaceId, void** obj) noexcept {
    if (mLoop && Linux::IRunLoop::iid.matches(interfaceId)) {
        return mLoop->queryInterface(interfaceId, obj);
    }
    return ComObject<IPlugFrame>::queryInterface(interfaceId, obj);
}

tresult PLUGIN_API HostFrame::resizeView(IPlugView* view, ViewRect* newSize) noexcept {
    if (view == nullptr || newSize == nullptr) {
        return kInvalidArgument;
    }
    ++resizeRequests;
    return view->onSize(newSize);
}

EditorSession::EditorSession(HostDisplay& hostDisplay, PollLoop& pollLoop, bool offerRunLoop, int parentX)
    : display(hostDisplay), loop(pollLoop) {
    if (!effect.CreateInitialized()) {
        return;
    }
    handler = RefPtr<hostkit::RecordingComponentHandler>::adopt(new hostkit::RecordingComponentHandler());
    effect.controller->setComponentHandler(handler.get());
    runLoop = RefPtr<HostRunLoop>::adopt(new HostRunLoop(loop));
    frame = RefPtr<HostFrame>::adopt(new HostFrame(offerRunLoop ? runLoop.get() : nullptr));
    view = RefPtr<IPlugView>::adopt(effect.controller->createView("editor"));
    topLevel = display.CreateTopLevel(parentX + 480, 240);
    parent = display.CreateChild(topLevel, parentX + 10, 10, 460, 204);
}

EditorSession::~EditorSession() {
    if (view) {
        view->setFrame(nullptr);
        view->removed();
        view.reset();
    }
    effect.Release();
    if (topLevel != 0) {
        display.Destroy(topLevel);
    }
}

tresult EditorSession::Attach() {
    view->setFrame(frame.get());
    return view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID);
}

void EditorSession::Remove() {
    view->setFrame(nullptr);
    view->removed();
}

XWindow EditorSession::EditorWindow() {
    const std::vector<XWindow> children = display.Children(parent);
    return children.empty() ? 0 : children.front();
}

bool EditorSession::WaitUntilShown() {
    const bool mapped =
        loop.RunUntil([&] { return EditorWindow() != 0 && display.IsMapped(EditorWindow()); }, 3s);
    loop.RunFor(120ms); // the first ticks draw everything
    return mapped;
}

ClipboardOwner::ClipboardOwner(std::string text) : mText(std::move(text)) {
    mThread = std::thread([this] { Serve(); });
    const auto deadline = std::chrono::steady_clock::now() + 2s;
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
    mOwns = XGetSelectionOwner(display, clipboard) == window;
    while (!mStop.load()) {
        if (XPending(display) == 0) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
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
        if (request.target == utf8 || request.target == XA_STRING) {
            XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(mText.data()),
                            static_cast<int>(mText.size()));
        } else if (request.target == targets) {
            const Atom offered[] = {utf8, XA_STRING};
            XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
        } else {
            reply.xselection.property = None;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

} // namespace cindermill::test
