#pragma once
// The test host's side of the X server: its own connection, the parent windows it offers editors,
// real input through the XTest extension and pictures of windows read back from the server.

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace cindermill::test {

// An X window identifier (Xlib's Window), without Xlib's header and its macros.
using XWindow = unsigned long;

// Pixels as 0x00RRGGBB, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    [[nodiscard]] std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

bool WritePng(const std::string& path, const Picture& picture);
// Per channel, how far two pictures may differ where both have pixels, and the margin that comparisons
// of a window with the headless snapshot of the same state allow (none is expected: both are drawn by the
// same raster kit; the margin only keeps a rounding change in the kit from failing them).
int LargestChannelDifference(const Picture& a, const Picture& b);
inline constexpr int kSnapshotChannelTolerance = 2;
bool ReadPng(const std::string& path, Picture& picture);

class HostDisplay {
public:
    HostDisplay();
    HostDisplay(const HostDisplay&) = delete;
    HostDisplay& operator=(const HostDisplay&) = delete;
    ~HostDisplay();

    // Whether the server could be reached and offers XTest.
    [[nodiscard]] bool IsUsable() const { return mDisplay != nullptr && mHasXTest; }
    [[nodiscard]] _XDisplay* Get() const { return mDisplay; }
    [[nodiscard]] int Fd() const;

    // A mapped top-level window, as a host's main window; keys sent to it are recorded.
    XWindow CreateTopLevel(int width, int height);
    // A mapped child window of parent at (x, y), as hosts make for an editor to live in.
    XWindow CreateChild(XWindow parent, int x, int y, int width, int height);
    void Destroy(XWindow window);
    void Resize(XWindow window, int width, int height);
    // The X resources of the display (the root window's RESOURCE_MANAGER, as xrdb sets it), read by
    // every connection opened afterwards; empty removes them.
    void SetResources(const std::string& text);
    // The children of a window, bottom first.
    std::vector<XWindow> Children(XWindow window);
    [[nodiscard]] bool IsMapped(XWindow window);
    void Geometry(XWindow window, int& x, int& y, int& width, int& height);
    [[nodiscard]] std::vector<long> Property32(XWindow window, const char* name);
    // Windows directly under the root that are mapped and have override-redirect set (popups).
    std::vector<XWindow> Popups();
    // Whether another client holds the keyboard grab (found by trying to take it).
    bool KeyboardIsGrabbedElsewhere();

    // Real input: the pointer moved to (x, y) of a window, buttons, keys.
    void MoveTo(XWindow window, int x, int y);
    void Button(unsigned int button, bool press);
    // Where the pointer is, in a window's coordinates.
    void PointerPosition(XWindow window, int& x, int& y);
    void Click(XWindow window, int x, int y, unsigned int button = 1);
    void Key(unsigned long keysym, bool press);
    void Tap(unsigned long keysym);
    void TapWith(unsigned long modifierKeysym, unsigned long keysym);
    // A key press sent to a window as another client sends it (XSendEvent), as embedders pass keys on.
    void SendKey(XWindow window, unsigned long keysym);
    // Types text made of characters that have a key of their own or one with shift.
    void Type(const std::string& text);

    Picture Capture(XWindow window);

    // The keyboard focus: given to a window as a host's toolkit gives it to its main window, and where it is.
    void Focus(XWindow window);
    [[nodiscard]] XWindow FocusWindow();

    // Handles the events that have arrived: keys reaching the top-level windows are counted.
    void ProcessEvents();
    [[nodiscard]] int ForwardedKeyPresses() const { return mForwardedKeyPresses; }
    [[nodiscard]] unsigned int LastForwardedKeycode() const { return mLastForwardedKeycode; }
    // Key presses that reached a top-level window from the keyboard itself (it had the focus).
    [[nodiscard]] int DirectKeyPresses() const { return mDirectKeyPresses; }

private:
    _XDisplay* mDisplay = nullptr;
    bool mHasXTest = false;
    int mForwardedKeyPresses = 0;
    int mDirectKeyPresses = 0;
    unsigned int mLastForwardedKeycode = 0;
};

} // namespace cindermill::test
