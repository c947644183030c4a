/*
 * Plays a VST 3 host on X11 for one editor view. EditorSession creates the effect, the frame, the
 * view and the parent window; Attach then hands the frame to the view, which can ask it for the
 * run loop and register its descriptor and timer there. Those callbacks run only while the test
 * runs the PollLoop, so nothing is drawn or handled in between. If the effect cannot be created,
 * view stays null, and it must be checked before Attach or Remove.
 */
#include "tests/x11/EditorHost.h"

#include "tests/support/EditorPlaces.h"

#include <X11/Xlib.h>
#include <chrono>
#include <cstdlib>

namespace cindermill::test {

using namespace vst3;
using namespace std::chrono_literals;

tresult PLUGIN_API HostRunLoop::registerEventHandler(Linux::IEventHandler* handler,
                                                     Linux::FileDescriptor fd) noexcept {
    // A descriptor takes one watch at a time; a second registration for it is refused.
    if (handler == nullptr || mLoop.HasWatch(fd)) {
        return kInvalidArgument;
    }
    // The callback holds a bare pointer, so this reference keeps the handler alive until it is
    // unregistered.
    handler->addRef();
    mLoop.AddWatch(handler, fd, [handler](int ready) { handler->onFDIsSet(ready); });
    return kResultTrue;
}

tresult PLUGIN_API HostRunLoop::unregisterEventHandler(Linux::IEventHandler* handler) noexcept {
    if (handler == nullptr) {
        return kInvalidArgument;
    }
    // The callback leaves the loop before the reference is released, as the release may destroy
    // the handler. An unknown handler is not released, which keeps the count balanced.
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
    // With no loop given, the request falls through to the base class, as for a host that offers
    // none.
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
    // Both are unset until the session has made its windows. A rectangle from 10,10 to 310,210
    // makes the parent 300 x 200.
    if (display != nullptr && parent != 0) {
        display->Resize(parent, newSize->right - newSize->left, newSize->bottom - newSize->top);
    }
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
    // The parent has margins of 10 pixels left, right and above, and 26 below. With parentX =
    // kWidth + 40 it starts at kWidth + 50, clear of one made with 0, which ends at kWidth + 10.
    topLevel = display.CreateTopLevel(parentX + places::kWidth + 20, places::kHeight + 36);
    parent = display.CreateChild(topLevel, parentX + 10, 10, places::kWidth, places::kHeight);
    frame->display = &display;
    frame->parent = parent;
}

// Goes from the inside out: the view, the effect whose controller made it, then the window around
// them. A test that has already reset view skips the first step.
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
    // The frame must come first, because the view needs its run loop while attaching. The window's
    // number itself travels in the pointer argument.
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
    // The window is looked up afresh on each pass, as it may not exist at first. The result covers
    // mapping only, not painting.
    const bool mapped =
        loop.RunUntil([&] { return EditorWindow() != 0 && display.IsMapped(EditorWindow()); }, 3s);
    loop.RunFor(120ms); // the first ticks draw everything
    return mapped;
}

bool TakeSnapshot(const std::vector<std::string>& arguments, const std::string& path, Picture& picture) {
    // The quotes keep spaces within one argument, so no argument or path may hold a single quote
    // itself.
    std::string command = std::string("'") + CINDERMILL_SNAPSHOT_TOOL + "' -o '" + path + "'";
    for (const std::string& argument : arguments) {
        command += " '" + argument + "'";
    }
    command += " --plugin '" CINDERMILL_BUNDLE_PATH "'";
    // The file is read only after the tool succeeds, so a picture left by an earlier run is not
    // taken for a new one.
    return std::system(command.c_str()) == 0 && ReadPng(path, picture);
}

} // namespace cindermill::test
