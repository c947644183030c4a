#include "editor/x11/X11EditorWindow.h"

#include "editor/x11/X11ErrorTrap.h"
#include "editor/x11/X11Image.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace cindermill::x11 {

namespace {

// XEmbed protocol: the version we speak, the "mapped" flag of _XEMBED_INFO and the messages we use.
constexpr long kXEmbedVersion = 0;
constexpr long kXEmbedMapped = 1 << 0;
constexpr long kXEmbedEmbeddedNotify = 0;
constexpr long kXEmbedRequestFocus = 3;
constexpr long kXEmbedFocusOut = 5;

// Keys are selected only while the window holds the keyboard focus (TakeFocus to ReturnFocus). Otherwise
// a key typed with the pointer over the editor goes on to its ancestors, as if the editor were not there,
// and reaches the host's window that has the focus, which is where hosts expect their shortcuts.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            FocusChangeMask | StructureNotifyMask;
constexpr long kFocusedEventMask = kEventMask | KeyPressMask | KeyReleaseMask;

IMouseKeys KeysFromState(unsigned int state) {
    IMouseKeys keys;
    keys.left = (state & Button1Mask) != 0;
    keys.right = (state & Button3Mask) != 0;
    keys.shift = (state & ShiftMask) != 0;
    keys.control = (state & ControlMask) != 0;
    keys.alt = (state & Mod1Mask) != 0;
    return keys;
}

// The key's own character for the editor's key codes (space, digits, letters), from its unshifted symbol.
char BaseCharacter(KeySym symbol) {
    if (symbol == XK_space) {
        return ' ';
    }
    if (symbol >= XK_0 && symbol <= XK_9) {
        return static_cast<char>('0' + (symbol - XK_0));
    }
    if (symbol >= XK_a && symbol <= XK_z) {
        return static_cast<char>('a' + (symbol - XK_a));
    }
    if (symbol >= XK_A && symbol <= XK_Z) {
        return static_cast<char>('a' + (symbol - XK_A));
    }
    return 0;
}

IEditKey EditKeyFor(KeySym symbol) {
    switch (symbol) {
    case XK_Return:
    case XK_KP_Enter:
        return IEditKey::kReturn;
    case XK_Escape:
        return IEditKey::kEscape;
    case XK_BackSpace:
        return IEditKey::kBackSpace;
    case XK_Delete:
    case XK_KP_Delete:
        return IEditKey::kDelete;
    case XK_Left:
    case XK_KP_Left:
        return IEditKey::kLeft;
    case XK_Right:
    case XK_KP_Right:
        return IEditKey::kRight;
    case XK_Home:
    case XK_KP_Home:
        return IEditKey::kHome;
    case XK_End:
    case XK_KP_End:
        return IEditKey::kEnd;
    case XK_Up:
        return IEditKey::kUp;
    case XK_Down:
        return IEditKey::kDown;
    default:
        return IEditKey::kNone;
    }
}

} // namespace

X11EditorWindow::X11EditorWindow(Display* display, IEditorRunLoop& loop, IWindowClient& client)
    : mDisplay(display),
      mGuard(std::make_unique<X11ConnectionGuard>(
          display, [](void* window) { static_cast<X11EditorWindow*>(window)->mConnectionLost = true; },
          this)),
      mLoop(loop), mClient(client) {}

std::unique_ptr<X11EditorWindow> X11EditorWindow::Open(unsigned long parent, int x, int y, int width,
                                                       int height, int timerMilliseconds,
                                                       IEditorRunLoop& loop, IWindowClient& client) {
    if (parent == 0 || width <= 0 || height <= 0) {
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    std::unique_ptr<X11EditorWindow> window(new X11EditorWindow(display, loop, client));
    if (!window->Create(parent, x, y, width, height)) {
        return nullptr;
    }
    window->mWatching = loop.WatchDescriptor(ConnectionNumber(display), *window);
    if (!window->mWatching) {
        return nullptr;
    }
    window->mTimerStarted = loop.StartTimer(*window, timerMilliseconds);
    if (!window->mTimerStarted) {
        return nullptr;
    }
    return window;
}

bool X11EditorWindow::Create(unsigned long parent, int x, int y, int width, int height) {
    X11ErrorTrap trap(mDisplay);
    XWindowAttributes parentAttributes{};
    if (XGetWindowAttributes(mDisplay, parent, &parentAttributes) == 0 || trap.Failed()) {
        return false;
    }
    mParent = parent;
    mVisual = parentAttributes.visual;
    mDepth = parentAttributes.depth;
    mWidth = width;
    mHeight = height;

    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None; // no erasing: every pixel comes from the editor's bitmap
    attributes.border_pixel = 0;
    attributes.event_mask = kEventMask;
    attributes.bit_gravity = NorthWestGravity;
    mWindow = XCreateWindow(mDisplay, parent, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixmap | CWBorderPixel | CWEventMask | CWBitGravity, &attributes);
    mXEmbedAtom = XInternAtom(mDisplay, "_XEMBED", False);
    mXEmbedInfoAtom = XInternAtom(mDisplay, "_XEMBED_INFO", False);
    // The embedder reads this when it learns of the window, before it is mapped.
    SetEmbedInfo(false);
    XStoreName(mDisplay, mWindow, "Cindermill");
    mGc = XCreateGC(mDisplay, mWindow, 0, nullptr);
    if (trap.Failed()) {
        mWindow = 0; // the server refused it, so there is nothing to destroy
        return false;
    }
    mId = mWindow;
    return true;
}

X11EditorWindow::~X11EditorWindow() {
    *mAlive = false;
    if (mTimerStarted) {
        mLoop.StopTimer(*this);
    }
    if (mWatching) {
        mLoop.StopWatching(*this);
    }
    {
        // On a broken connection the requests go nowhere (Xlib drops them); the memory is still freed.
        X11ErrorTrap trap(mDisplay);
        if (mConnectionLost) {
            trap.Abandon();
        }
        if (mGc != nullptr) {
            XFreeGC(mDisplay, mGc);
        }
        if (mEmptyCursor != 0) {
            XFreeCursor(mDisplay, mEmptyCursor);
        }
        if (mWindow != 0) {
            XDestroyWindow(mDisplay, mWindow);
        }
    }
    XCloseDisplay(mDisplay); // the guard goes after it, in case closing meets the broken connection
}

void X11EditorWindow::SetEmbedInfo(bool mapped) {
    const long info[2] = {kXEmbedVersion, mapped ? kXEmbedMapped : 0};
    XChangeProperty(mDisplay, mWindow, mXEmbedInfoAtom, mXEmbedInfoAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
}

// Embedders that speak XEmbed map the window themselves once the flag says so; a plain parent window
// needs the map request.
void X11EditorWindow::Show() {
    if (mShown || mWindow == 0) {
        return;
    }
    mShown = true;
    SetEmbedInfo(true);
    if (!mMapped) {
        XMapWindow(mDisplay, mWindow);
    }
}

void X11EditorWindow::ReportConnectionLost() {
    if (mConnectionLossReported) {
        return;
    }
    mConnectionLossReported = true;
    mWindow = 0;
    // The descriptor stays readable at its end: the loop must not call us for it any more.
    if (mTimerStarted) {
        mTimerStarted = false;
        mLoop.StopTimer(*this);
    }
    if (mWatching) {
        mWatching = false;
        mLoop.StopWatching(*this);
    }
    mClient.OnWindowLost();
}

void X11EditorWindow::OnRunLoopTimer() {
    const std::shared_ptr<bool> alive = mAlive;
    ProcessPendingEvents();
    if (!*alive || mConnectionLost) {
        return;
    }
    {
        X11ErrorTrap trap(mDisplay);
        Show();
    }
    mClient.OnWindowTick();
    if (*alive && !mConnectionLost) {
        XFlush(mDisplay);
    }
    if (*alive && mConnectionLost) {
        ReportConnectionLost();
    }
}

void X11EditorWindow::OnRunLoopReadable(int /*fd*/) {
    ProcessPendingEvents();
}

void X11EditorWindow::ProcessPendingEvents() {
    const std::shared_ptr<bool> alive = mAlive;
    {
        X11ErrorTrap trap(mDisplay);
        while (!mConnectionLost && XPending(mDisplay) > 0) {
            XEvent event;
            XNextEvent(mDisplay, &event);
            Dispatch(event);
            if (!*alive) {
                trap.Abandon(); // the window was closed by what the event did, and its connection with it
                return;
            }
        }
    }
    if (mConnectionLost) {
        ReportConnectionLost(); // may close the window: nothing may follow
    }
}

void X11EditorWindow::Dispatch(const XEvent& event) {
    if (event.xany.window != mWindow) {
        if (mSink != nullptr) {
            mSink->OnX11Event(event);
        }
        return;
    }
    switch (event.type) {
    case Expose: {
        const XExposeEvent& expose = event.xexpose;
        const int right = expose.x + expose.width;
        const int bottom = expose.y + expose.height;
        if (mExposeRight <= mExposeLeft || mExposeBottom <= mExposeTop) {
            mExposeLeft = expose.x;
            mExposeTop = expose.y;
            mExposeRight = right;
            mExposeBottom = bottom;
        } else {
            mExposeLeft = std::min(mExposeLeft, expose.x);
            mExposeTop = std::min(mExposeTop, expose.y);
            mExposeRight = std::max(mExposeRight, right);
            mExposeBottom = std::max(mExposeBottom, bottom);
        }
        if (expose.count == 0) {
            const int left = mExposeLeft, top = mExposeTop, r = mExposeRight, b = mExposeBottom;
            mExposeLeft = mExposeTop = mExposeRight = mExposeBottom = 0;
            mClient.OnWindowExpose(left, top, r, b);
        }
        break;
    }
    case ButtonPress:
        OnButtonPress(event);
        break;
    case ButtonRelease:
        OnButtonRelease(event);
        break;
    case MotionNotify:
        mClient.OnWindowMouseMove(event.xmotion.x, event.xmotion.y, KeysFromState(event.xmotion.state));
        break;
    case KeyPress:
        OnKeyPress(event);
        break;
    case KeyRelease:
        ForwardKeyToTopLevel(event);
        break;
    case FocusOut: {
        // Only the focus leaving this window counts: not a move inside it, not the pointer-window events
        // that taking the focus itself causes, and not a grab of our own (the choice menu).
        const int detail = event.xfocus.detail;
        const bool left = detail == NotifyAncestor || detail == NotifyVirtual || detail == NotifyNonlinear ||
                          detail == NotifyNonlinearVirtual;
        if (event.xfocus.mode == NotifyNormal && left) {
            mClient.OnWindowFocusLost();
        }
        break;
    }
    case ClientMessage:
        OnClientMessage(event);
        break;
    case MapNotify:
        mMapped = true;
        break;
    case UnmapNotify:
        mMapped = false;
        break;
    case ReparentNotify:
        mParent = event.xreparent.parent;
        mTopLevel = 0;
        break;
    case DestroyNotify:
        // The host destroyed its parent window first; ours went with it.
        mWindow = 0;
        break;
    default:
        break;
    }
}

void X11EditorWindow::OnButtonPress(const XEvent& anyEvent) {
    const XButtonEvent& event = anyEvent.xbutton;
    const int x = event.x;
    const int y = event.y;
    IMouseKeys keys = KeysFromState(event.state);
    switch (event.button) {
    case Button1: {
        keys.left = true;
        // The second press of a double-click is the double-click itself.
        if (mDoubleClick.OnLeftPress(event.time, x, y)) {
            mClient.OnWindowDoubleClick(x, y, keys);
        } else {
            mClient.OnWindowMouseDown(x, y, keys);
        }
        break;
    }
    case Button2:
        mDoubleClick.Reset();
        mClient.OnWindowMouseDown(x, y, keys);
        break;
    case Button3:
        mDoubleClick.Reset();
        keys.right = true;
        mClient.OnWindowMouseDown(x, y, keys);
        break;
    case Button4:
        mClient.OnWindowWheel(x, y, keys, 1);
        break;
    case Button5:
        mClient.OnWindowWheel(x, y, keys, -1);
        break;
    default:
        break; // horizontal wheel and extra buttons
    }
}

void X11EditorWindow::OnButtonRelease(const XEvent& anyEvent) {
    const XButtonEvent& event = anyEvent.xbutton;
    if (event.button < Button1 || event.button > Button3) {
        return;
    }
    // The state still shows the button being released; the editor sees it as up.
    IMouseKeys keys = KeysFromState(event.state);
    if (event.button == Button1) {
        keys.left = false;
    } else if (event.button == Button3) {
        keys.right = false;
    }
    mClient.OnWindowMouseUp(event.x, event.y, keys);
}

void X11EditorWindow::OnKeyPress(const XEvent& anyEvent) {
    XKeyEvent event = anyEvent.xkey;
    IKeyInput key;
    char text[sizeof key.text] = {};
    KeySym symbol = NoSymbol;
    const int length = XLookupString(&event, text, sizeof text - 1, &symbol, nullptr);
    // XLookupString gives Latin-1, the editor's own text encoding; control characters are no text.
    int out = 0;
    for (int i = 0; i < length && out + 1 < static_cast<int>(sizeof key.text); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != 0x7f) {
            key.text[out++] = static_cast<char>(byte);
        }
    }
    KeySym base = XLookupKeysym(&event, 0);
    key.base = BaseCharacter(base != NoSymbol ? base : symbol);
    key.edit = EditKeyFor(symbol);
    key.shift = (event.state & ShiftMask) != 0;
    key.control = (event.state & ControlMask) != 0;

    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = event.x, y = event.y;
    unsigned int mask = 0;
    XQueryPointer(mDisplay, mWindow, &root, &child, &rootX, &rootY, &x, &y, &mask);
    const std::shared_ptr<bool> alive = mAlive;
    if (mClient.OnWindowKeyDown(x, y, key) || !*alive) {
        return;
    }
    ForwardKeyToTopLevel(anyEvent);
}

void X11EditorWindow::OnClientMessage(const XEvent& anyEvent) {
    const XClientMessageEvent& event = anyEvent.xclient;
    if (event.message_type != mXEmbedAtom || event.format != 32) {
        return;
    }
    switch (event.data.l[1]) {
    case kXEmbedEmbeddedNotify:
        mEmbedder = static_cast<unsigned long>(event.data.l[3]);
        Show();
        break;
    case kXEmbedFocusOut:
        mClient.OnWindowFocusLost();
        break;
    default:
        break;
    }
}

unsigned long X11EditorWindow::TopLevelWindow() {
    if (mTopLevel != 0) {
        return mTopLevel;
    }
    Window current = mParent;
    for (int depth = 0; depth < 64 && current != 0; ++depth) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(mDisplay, current, &root, &parent, &children, &count) == 0) {
            return 0;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root || parent == 0) {
            mTopLevel = current;
            return mTopLevel;
        }
        current = parent;
    }
    return 0;
}

// Keys the editor does not take go to the host, as if typed into its main window. Keys that were sent to us
// (an embedder passes its own keys on to the focused embedded window) are not sent back: the embedder would
// pass them to us again, without end.
void X11EditorWindow::ForwardKeyToTopLevel(const XEvent& keyEvent) {
    if (keyEvent.xkey.send_event) {
        return;
    }
    const Window target = TopLevelWindow();
    if (target == 0) {
        return;
    }
    XKeyEvent event = keyEvent.xkey;
    event.window = target;
    event.subwindow = None;
    event.send_event = True;
    auto forwarded = XEvent{};
    forwarded.xkey = event;
    XSendEvent(mDisplay, target, True, event.type == KeyPress ? KeyPressMask : KeyReleaseMask, &forwarded);
}

void X11EditorWindow::TakeFocus() {
    if (mWindow == 0) {
        return;
    }
    X11ErrorTrap trap(mDisplay);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(mDisplay, &focus, &revert);
    if (focus != mWindow) {
        mFocusBefore = focus;
    }
    if (mEmbedder != 0) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = mEmbedder;
        message.xclient.message_type = mXEmbedAtom;
        message.xclient.format = 32;
        message.xclient.data.l[0] = CurrentTime;
        message.xclient.data.l[1] = kXEmbedRequestFocus;
        XSendEvent(mDisplay, mEmbedder, False, NoEventMask, &message);
    }
    XSelectInput(mDisplay, mWindow, kFocusedEventMask);
    if (mMapped) {
        XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
    }
}

void X11EditorWindow::ReturnFocus() {
    const Window before = mFocusBefore;
    mFocusBefore = 0;
    if (mWindow == 0) {
        return;
    }
    X11ErrorTrap trap(mDisplay);
    XSelectInput(mDisplay, mWindow, kEventMask);
    if (before == 0) {
        return;
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(mDisplay, &focus, &revert);
    // PointerRoot (1) and None (0) are focus modes, not windows; a window that went meanwhile fails
    // harmlessly inside the trap.
    if (focus == mWindow) {
        XSetInputFocus(mDisplay, before, RevertToParent, CurrentTime);
    }
}

void X11EditorWindow::Paint(const std::uint32_t* pixels, int stride, int left, int top, int right,
                            int bottom) {
    if (mWindow == 0) {
        return;
    }
    X11ErrorTrap trap(mDisplay);
    PutPixels(mDisplay, mWindow, mGc, mVisual, mDepth, pixels, mWidth, mHeight, stride, left, top, right,
              bottom, mPaintBuffer);
}

void X11EditorWindow::HidePointer() {
    if (mPointerHidden || mWindow == 0) {
        return;
    }
    X11ErrorTrap trap(mDisplay);
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(mDisplay, mWindow, &root, &child, &mHiddenPointerX, &mHiddenPointerY, &windowX, &windowY,
                  &mask);
    if (mEmptyCursor == 0) {
        const char nothing = 0;
        const Pixmap pixmap = XCreateBitmapFromData(mDisplay, mWindow, &nothing, 1, 1);
        XColor black{};
        mEmptyCursor = XCreatePixmapCursor(mDisplay, pixmap, pixmap, &black, &black, 0, 0);
        XFreePixmap(mDisplay, pixmap);
    }
    XDefineCursor(mDisplay, mWindow, mEmptyCursor);
    mPointerHidden = true;
}

void X11EditorWindow::ShowPointer() {
    if (!mPointerHidden || mWindow == 0) {
        return;
    }
    X11ErrorTrap trap(mDisplay);
    XUndefineCursor(mDisplay, mWindow);
    XWarpPointer(mDisplay, None, DefaultRootWindow(mDisplay), 0, 0, 0, 0, mHiddenPointerX, mHiddenPointerY);
    mPointerHidden = false;
}

void X11EditorWindow::Resize(int width, int height) {
    if (width <= 0 || height <= 0 || mWindow == 0) {
        return;
    }
    mWidth = width;
    mHeight = height;
    X11ErrorTrap trap(mDisplay);
    XResizeWindow(mDisplay, mWindow, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void X11EditorWindow::GetPosition(int& x, int& y) {
    x = 0;
    y = 0;
    if (mWindow == 0) {
        return;
    }
    X11ErrorTrap trap(mDisplay);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(mDisplay, mWindow, &attributes) != 0) {
        x = attributes.x;
        y = attributes.y;
    }
}

void X11EditorWindow::GetScreenOrigin(int& x, int& y) {
    x = 0;
    y = 0;
    if (mWindow == 0) {
        return;
    }
    X11ErrorTrap trap(mDisplay);
    Window child = 0;
    XTranslateCoordinates(mDisplay, mWindow, DefaultRootWindow(mDisplay), 0, 0, &x, &y, &child);
}

} // namespace cindermill::x11
