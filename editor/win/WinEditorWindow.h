#pragma once
// The editor's Win32 child window, the Windows counterpart of the X11 window: created inside the host's
// parent window with the class "IEffectWndClass" (registered while any editor window of the module
// exists), a 33 ms window timer and a DIB section that holds the pixels shown. It only translates
// window messages into the calls of IWindowClient (presses through the one double-click rule, keys into
// IKeyInput) and copies rectangles of the editor's bitmap to the screen.

#include "editor/IWindowClient.h"

#include <cstdint>
#include <memory>
#include <windows.h>

namespace cindermill::win {

// The scale the desktop asks for at window (its monitor's DPI over 96; the system's DPI for null or
// before Windows 10 1607); 1 when it says nothing.
[[nodiscard]] double DesktopScaleOf(HWND window);

class WinEditorWindow {
public:
    static constexpr const char* kWindowClassName = "IEffectWndClass";
    static constexpr const char* kWindowTitle = "IEffect";
    static constexpr UINT_PTR kTimerId = 2;

    // Creates the window inside parent at (x, y) (the parent's client coordinates) with the given size and
    // starts its timer. Null when any of it fails (nothing is left behind then).
    static std::unique_ptr<WinEditorWindow> Open(HINSTANCE module, HWND parent, int x, int y, int width,
                                                 int height, int timerMilliseconds, IWindowClient& client);
    WinEditorWindow(const WinEditorWindow&) = delete;
    WinEditorWindow& operator=(const WinEditorWindow&) = delete;
    // Destroys the window and its section; the last window of the module takes the class with it.
    ~WinEditorWindow();

    [[nodiscard]] HWND Handle() const { return mWindow; }
    [[nodiscard]] int Width() const { return mWidth; }
    [[nodiscard]] int Height() const { return mHeight; }
    [[nodiscard]] HDC DrawDc() const { return mDrawDc; }
    [[nodiscard]] HBITMAP DrawSection() const { return mSection; }
    // How many editor windows of this module exist, and so hold the window class.
    [[nodiscard]] static int ClassUseCount();

    // Copies the area (right and bottom exclusive, clipped to the window) of a 0xAARRGGBB picture of the
    // window's size, stride in pixels, to the window.
    void Paint(const std::uint32_t* pixels, int stride, int left, int top, int right, int bottom);
    // Changes the window's size (and its section's), keeping its position.
    bool Resize(int width, int height);
    // The window's position in its parent's client area.
    void GetPosition(int& x, int& y) const;
    // Gives the window the keyboard focus (Windows hosts expect a click to do that too).
    void TakeFocus();

private:
    WinEditorWindow(HINSTANCE module, IWindowClient& client) : mModule(module), mClient(client) {}

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool CreateSection(int width, int height);
    void DestroySection();
    void OnButtonDown(UINT message, WPARAM wParam, int x, int y);
    void OnKeyDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE mModule;
    IWindowClient& mClient;
    HWND mWindow = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    int mTimerMilliseconds = 33;
    HDC mDrawDc = nullptr;
    HBITMAP mSection = nullptr;
    HGDIOBJ mOldBitmap = nullptr;
    void* mBits = nullptr;
    // The device context of the WM_PAINT being handled (painting then goes through it).
    HDC mPaintDc = nullptr;
    IDoubleClickRule mDoubleClick;
};

} // namespace cindermill::win
