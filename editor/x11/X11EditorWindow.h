#pragma once
// The editor's X11 child window: created inside the host's parent window with the XEmbed information
// hosts expect, driven only through the host's run loop (the connection's descriptor and a periodic
// timer), and turning X input into the editor's pointer and key calls. It owns its own connection to
// the X server, so closing it leaves nothing behind on the server or in the host's loop.

#include "editor/IEditorRunLoop.h"
#include "editor/IWindowClient.h"

#include <cstdint>
#include <memory>
#include <vector>

// Xlib's types, declared without its header so that files including this one stay free of its macros.
struct _XDisplay;
struct _XGC;
union _XEvent;

namespace cindermill::x11 {

class X11ConnectionGuard;

// Gets the connection's events for windows other than the editor's (the choice menu's popups).
class IX11EventSink {
public:
    virtual void OnX11Event(const _XEvent& event) = 0;

protected:
    ~IX11EventSink() = default;
};

class X11EditorWindow : private IEditorRunLoop::ITimer, private IEditorRunLoop::IWatch {
public:
    // Connects to the X server, creates the window inside parent at (x, y) with the given size, and
    // registers the connection and a timer of timerMilliseconds with the run loop. Null when any of it
    // fails (nothing is left behind then).
    static std::unique_ptr<X11EditorWindow> Open(unsigned long parent, int x, int y, int width, int height,
                                                 int timerMilliseconds, IEditorRunLoop& loop,
                                                 IWindowClient& client);
    X11EditorWindow(const X11EditorWindow&) = delete;
    X11EditorWindow& operator=(const X11EditorWindow&) = delete;
    // Leaves the run loop, destroys the window and closes the connection. Safe to run from inside one of
    // the window's own callbacks.
    ~X11EditorWindow() override;

    // The window's id, also after the host destroyed it with its parent.
    [[nodiscard]] unsigned long WindowId() const { return mId; }
    [[nodiscard]] unsigned long ParentId() const { return mParent; }
    // False once the window is gone from the server (destroyed with the host's parent, or the connection
    // broke).
    [[nodiscard]] bool Exists() const { return mWindow != 0; }
    [[nodiscard]] _XDisplay* GetDisplay() const { return mDisplay; }
    [[nodiscard]] int Width() const { return mWidth; }
    [[nodiscard]] int Height() const { return mHeight; }

    // Copies the area (right and bottom exclusive, clipped to the window) of a 0xAARRGGBB picture of the
    // window's size, stride in pixels, to the window.
    void Paint(const std::uint32_t* pixels, int stride, int left, int top, int right, int bottom);
    // Changes the window's size, keeping its position.
    void Resize(int width, int height);
    // The window's position inside its parent.
    void GetPosition(int& x, int& y);
    // The window's origin on the screen.
    void GetScreenOrigin(int& x, int& y);
    // Takes the keyboard focus (through the embedder when there is one), remembering who had it, and
    // receives keys from then on. Without it the window takes no keys: they go to the host's window.
    void TakeFocus();
    // Gives the keyboard focus back to the window that had it before TakeFocus, if the focus is still
    // ours, and stops receiving keys: keys typed after that go to the host's window, as before.
    void ReturnFocus();
    // Whether the connection to the X server broke.
    [[nodiscard]] bool IsConnectionLost() const { return mConnectionLost; }
    // Hides the pointer over the window, remembering where it is; ShowPointer puts it back there.
    void HidePointer();
    void ShowPointer();
    // Events for other windows of the connection go to sink (null: they are dropped).
    void SetEventSink(IX11EventSink* sink) { mSink = sink; }
    // Handles whatever the connection has already received.
    void ProcessPendingEvents();

private:
    X11EditorWindow(_XDisplay* display, IEditorRunLoop& loop, IWindowClient& client);

    bool Create(unsigned long parent, int x, int y, int width, int height);
    void OnRunLoopTimer() override;
    void OnRunLoopReadable(int fd) override;
    void Dispatch(const _XEvent& event);
    // Leaves the run loop and tells the client, once, after the connection broke.
    void ReportConnectionLost();
    void OnButtonPress(const _XEvent& event);
    void OnButtonRelease(const _XEvent& event);
    void OnKeyPress(const _XEvent& event);
    void OnClientMessage(const _XEvent& event);
    void ForwardKeyToTopLevel(const _XEvent& event);
    unsigned long TopLevelWindow();
    void Show();
    void SetEmbedInfo(bool mapped);

    _XDisplay* mDisplay;
    // Keeps a broken connection from ending the process (it only sets mConnectionLost).
    std::unique_ptr<X11ConnectionGuard> mGuard;
    IEditorRunLoop& mLoop;
    IWindowClient& mClient;
    IX11EventSink* mSink = nullptr;
    // Cleared when the window goes, so callbacks running at that moment can see it.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    unsigned long mWindow = 0; // 0 once the window is gone
    unsigned long mId = 0;
    unsigned long mParent = 0;
    unsigned long mEmbedder = 0;
    unsigned long mTopLevel = 0;
    _XGC* mGc = nullptr;
    void* mVisual = nullptr; // the parent's Visual
    int mDepth = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mTimerStarted = false;
    bool mWatching = false;
    bool mMapped = false;
    bool mShown = false;
    bool mConnectionLost = false;
    bool mConnectionLossReported = false;
    // The window that had the keyboard focus when TakeFocus took it (0: none remembered).
    unsigned long mFocusBefore = 0;
    unsigned long mXEmbedAtom = 0;
    unsigned long mXEmbedInfoAtom = 0;
    // Area of the expose events gathered until the last of a series.
    int mExposeLeft = 0, mExposeTop = 0, mExposeRight = 0, mExposeBottom = 0;
    IDoubleClickRule mDoubleClick;
    std::vector<std::uint32_t> mPaintBuffer;
    // The hidden pointer: the empty cursor shown meanwhile and the screen position to go back to.
    unsigned long mEmptyCursor = 0;
    bool mPointerHidden = false;
    int mHiddenPointerX = 0;
    int mHiddenPointerY = 0;
};

} // namespace cindermill::x11
