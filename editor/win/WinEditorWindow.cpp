/*
 * Runs a child window inside a host's window: messages become calls on an IWindowClient, and
 * pixels handed to Paint go to the screen. Open makes the drawing section first and the window
 * second; WM_CREATE then stores the object in the window's user data, where later messages find
 * it. Paint copies pixels into the section and blits from there, using the recorded width as the
 * section's row length, so Resize has to keep section, size and window in step. A use count shared
 * by the module's windows decides when the window class is registered and removed.
 */
#include "editor/win/WinEditorWindow.h"

#include <algorithm>
#include <cstring>
#include <windowsx.h>

namespace cindermill::win {

namespace {

// The DPI messages (a top-level window gets the first, a child window the second), named here because
// older headers lack them.
constexpr UINT kDpiChanged = 0x02E0;
constexpr UINT kDpiChangedAfterParent = 0x02E3;

// Process-wide: the editor windows of this module using the window class.
int gClassUseCount = 0;

IMouseKeys KeysOf(WPARAM keyState) {
    IMouseKeys keys;
    keys.left = (keyState & MK_LBUTTON) != 0;
    keys.right = (keyState & MK_RBUTTON) != 0;
    keys.shift = (keyState & MK_SHIFT) != 0;
    keys.control = (keyState & MK_CONTROL) != 0;
    // The mouse message's key flags have no bit for Alt, so its state is asked for separately.
    // GetKeyState sets the high bit of a held key, which makes the result negative.
    keys.alt = GetKeyState(VK_MENU) < 0;
    return keys;
}

// A key as the editor's key table reads it: the editing keys, and the key's own character for space, the
// digits and the letters.
IKeyInput KeyInputOf(WPARAM virtualKey) {
    IKeyInput key;
    switch (virtualKey) {
    case VK_RETURN:
        key.edit = IEditKey::kReturn;
        break;
    case VK_ESCAPE:
        key.edit = IEditKey::kEscape;
        break;
    case VK_BACK:
        key.edit = IEditKey::kBackSpace;
        break;
    case VK_DELETE:
        key.edit = IEditKey::kDelete;
        break;
    case VK_HOME:
        key.edit = IEditKey::kHome;
        break;
    case VK_END:
        key.edit = IEditKey::kEnd;
        break;
    case VK_UP:
        key.edit = IEditKey::kUp;
        break;
    case VK_DOWN:
        key.edit = IEditKey::kDown;
        break;
    case VK_LEFT:
        key.edit = IEditKey::kLeft;
        break;
    case VK_RIGHT:
        key.edit = IEditKey::kRight;
        break;
    case VK_SPACE:
        key.base = ' ';
        break;
    default:
        // Virtual key codes of digits and letters equal their ASCII digits and capitals. Letters
        // are turned to lower case, so the C key gives 'c' with or without Shift, which is
        // reported on its own. Other keys leave both edit and base unset.
        if (virtualKey >= '0' && virtualKey <= '9') {
            key.base = static_cast<char>(virtualKey);
        } else if (virtualKey >= 'A' && virtualKey <= 'Z') {
            key.base = static_cast<char>('a' + (virtualKey - 'A'));
        }
        break;
    }
    key.shift = GetKeyState(VK_SHIFT) < 0;
    key.control = GetKeyState(VK_CONTROL) < 0;
    return key;
}

} // namespace

int WinEditorWindow::ClassUseCount() {
    return gClassUseCount;
}

std::unique_ptr<WinEditorWindow> WinEditorWindow::Open(HINSTANCE module, HWND parent, int x, int y, int width,
                                                       int height, int timerMilliseconds,
                                                       IWindowClient& client) {
    // Bad arguments are turned away before the object exists, because its destructor lowers the
    // use count that is raised only further down.
    if (parent == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    std::unique_ptr<WinEditorWindow> window(new WinEditorWindow(module, client));
    // WM_CREATE starts the timer from inside CreateWindowExA, so the interval has to be set before
    // that call.
    window->mTimerMilliseconds = timerMilliseconds;
    // The first window registers the class. The count goes up even if registration fails: the
    // window then cannot be created, and the destructor takes the count down again.
    if (gClassUseCount++ == 0) {
        WNDCLASSA windowClass{};
        // With this style the second of two quick left presses arrives as WM_LBUTTONDBLCLK, which
        // OnButtonDown handles like WM_LBUTTONDOWN.
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &WinEditorWindow::WindowProcedure;
        windowClass.hInstance = module;
        windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        windowClass.lpszClassName = kWindowClassName;
        RegisterClassA(&windowClass);
    }
    if (!window->CreateSection(width, height)) {
        return nullptr; // the destructor gives the class back
    }
    // Section and size are ready before the window exists, as a visible window can get messages,
    // and so be asked to paint, before CreateWindowExA returns.
    window->mWidth = width;
    window->mHeight = height;
    CreateWindowExA(0, kWindowClassName, kWindowTitle, WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                    nullptr, module, window.get());
    // The return value is not needed: WindowProcedure sets mWindow during WM_CREATE, so null here
    // means that creation never got that far.
    if (window->mWindow == nullptr) {
        return nullptr;
    }
    return window;
}

WinEditorWindow::~WinEditorWindow() {
    if (mWindow != nullptr) {
        // Both links between window and object are cut before DestroyWindow. The messages it
        // sends, such as the loss of focus, then go to the default procedure and not to a client
        // that may be closing down itself.
        HWND window = mWindow;
        mWindow = nullptr;
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    DestroySection();
    // This comes after DestroyWindow because a class cannot be unregistered while a window of it
    // exists.
    if (--gClassUseCount == 0) {
        UnregisterClassA(kWindowClassName, mModule);
    }
}

// The section: a top-down 32-bit DIB with a memory device context. Its pixels have the draw bitmap's
// layout, so painting copies rows and blits.
bool WinEditorWindow::CreateSection(int width, int height) {
    // The old section goes first, so after a failure there is none at all. Paint checks mBits and
    // then draws nothing.
    DestroySection();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory. With 32 bits a pixel the rows need no
    // padding, so pixel (x, y) is at y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    mDrawDc = CreateCompatibleDC(nullptr);
    if (mDrawDc == nullptr) {
        return false;
    }
    mSection = CreateDIBSection(mDrawDc, &info, DIB_RGB_COLORS, &mBits, nullptr, 0);
    if (mSection == nullptr || mBits == nullptr) {
        DestroySection();
        return false;
    }
    // The context's original bitmap is kept because it has to be selected back before the section
    // can be deleted.
    mOldBitmap = SelectObject(mDrawDc, mSection);
    return true;
}

void WinEditorWindow::DestroySection() {
    // The order matters: a bitmap still selected into a device context cannot be deleted. Clearing
    // the fields afterwards lets this run again, as it does when a failed CreateSection is
    // followed by the destructor.
    if (mDrawDc != nullptr) {
        if (mOldBitmap != nullptr) {
            SelectObject(mDrawDc, mOldBitmap);
        }
        DeleteDC(mDrawDc);
    }
    if (mSection != nullptr) {
        DeleteObject(mSection);
    }
    mDrawDc = nullptr;
    mSection = nullptr;
    mOldBitmap = nullptr;
    mBits = nullptr;
}

void WinEditorWindow::Paint(const std::uint32_t* pixels, int stride, int left, int top, int right,
                            int bottom) {
    // The area is clipped to the window, so in a window 800 wide a request from -5 to 820 becomes
    // 0 to 800. An area that lies wholly outside ends up empty and is dropped below.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, mWidth);
    bottom = std::min(bottom, mHeight);
    if (mWindow == nullptr || mBits == nullptr || right <= left || bottom <= top) {
        return;
    }
    auto* section = static_cast<std::uint32_t*>(mBits);
    const auto width = static_cast<std::size_t>(right - left);
    for (int y = top; y < bottom; ++y) {
        // Source and section use the same coordinates but their own row lengths. stride counts
        // pixels, not bytes, since it is added to a pointer to 32-bit values.
        std::memcpy(section + static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + left,
                    pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + left,
                    width * sizeof(std::uint32_t));
    }
    GdiFlush();
    // During WM_PAINT the context from BeginPaint is used, which is limited to the region that
    // needs painting. At other times one is fetched, and only that one is released here.
    HDC dc = mPaintDc != nullptr ? mPaintDc : GetDC(mWindow);
    if (dc != nullptr) {
        BitBlt(dc, left, top, right - left, bottom - top, mDrawDc, left, top, SRCCOPY);
        if (dc != mPaintDc) {
            ReleaseDC(mWindow, dc);
        }
    }
}

bool WinEditorWindow::Resize(int width, int height) {
    // Bad sizes are refused before CreateSection runs, so they leave the current section in place.
    if (mWindow == nullptr || width <= 0 || height <= 0 || !CreateSection(width, height)) {
        return false;
    }
    // The new size is recorded before the window changes, because SetWindowPos can send messages
    // that lead back into Paint, which must already use the new section's row length.
    mWidth = width;
    mHeight = height;
    // SWP_NOMOVE makes the call ignore the two zeros, so the window keeps its place in the parent.
    SetWindowPos(mWindow, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void WinEditorWindow::GetPosition(int& x, int& y) const {
    x = 0;
    y = 0;
    if (mWindow == nullptr) {
        return;
    }
    // In the parent's client coordinates, where a new child is created: an offset from the parent's
    // window rectangle would include its frame.
    RECT windowRect{};
    GetWindowRect(mWindow, &windowRect);
    POINT corner{windowRect.left, windowRect.top};
    ScreenToClient(GetParent(mWindow), &corner);
    x = corner.x;
    y = corner.y;
}

void WinEditorWindow::TakeFocus() {
    if (mWindow != nullptr) {
        SetFocus(mWindow);
    }
}

// Messages -----------------------------------------------------------------------------------------------

LRESULT CALLBACK WinEditorWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // lpCreateParams is the object that Open passed as the last argument of CreateWindowExA.
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto* self = static_cast<WinEditorWindow*>(create->lpCreateParams);
        self->mWindow = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        SetTimer(window, kTimerId, static_cast<UINT>(self->mTimerMilliseconds), nullptr);
        SetFocus(window);
        return 0;
    }
    auto* self = reinterpret_cast<WinEditorWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Messages sent before WM_CREATE, and those sent while the destructor runs, find no object and
    // get the default handling.
    if (self == nullptr || window != self->mWindow) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return self->HandleMessage(window, message, wParam, lParam);
}

void WinEditorWindow::OnButtonDown(UINT message, WPARAM wParam, int x, int y) {
    SetFocus(mWindow);
    // Capture keeps moves and the release coming while a drag leaves the window; the button-up
    // case gives it back.
    SetCapture(mWindow);
    IMouseKeys keys = KeysOf(wParam);
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        // Both are presses: whether the second is a double-click is the editor's rule, not the system's.
        keys.left = true;
        // The detector gets the time the message was posted, not the current time, so a slow
        // editor does not stretch the gap between two presses. A double-click is reported in place
        // of the second press, not in addition to it.
        if (mDoubleClick.OnLeftPress(static_cast<unsigned long>(GetMessageTime()), x, y)) {
            mClient.OnWindowDoubleClick(x, y, keys);
        } else {
            mClient.OnWindowMouseDown(x, y, keys);
        }
        return;
    }
    // Left presses before and after another button are thus not paired into a double-click.
    mDoubleClick.Reset();
    mClient.OnWindowMouseDown(x, y, keys);
}

// Keys the editor does not take go on to the host's top-level window, as the host expects.
void WinEditorWindow::OnKeyDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const IKeyInput key = KeyInputOf(wParam);
    // Key messages carry no mouse position, so the pointer is asked for and converted to window
    // coordinates. It may lie outside the window, even at negative values.
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(window, &pointer);
    if (!mClient.OnWindowKeyDown(pointer.x, pointer.y, key)) {
        SendMessageA(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    }
}

LRESULT WinEditorWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_TIMER:
        // Ticks of other timers are swallowed without reaching the client.
        if (wParam == kTimerId) {
            mClient.OnWindowTick();
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        // While mPaintDc is set, a Paint call made by the client from OnWindowExpose draws through
        // this context. BeginPaint also marks the area as painted, so it is called even if the
        // area is empty; otherwise WM_PAINT would keep coming.
        mPaintDc = BeginPaint(window, &paint);
        const RECT& area = paint.rcPaint;
        if (area.right > area.left && area.bottom > area.top) {
            mClient.OnWindowExpose(area.left, area.top, area.right, area.bottom);
        }
        // The client may have closed the window meanwhile; EndPaint needs only the handle.
        EndPaint(window, &paint);
        mPaintDc = nullptr;
        return 0;
    }
    case WM_SETFOCUS:
        return 0;
    case WM_KILLFOCUS:
        mClient.OnWindowFocusLost();
        return 0;
    case WM_CLOSE:
        // The default handling would destroy the window here. The client is told instead and
        // decides what happens to it.
        mClient.OnWindowLost();
        return 0;
    case kDpiChanged:
    case kDpiChangedAfterParent:
        mClient.OnWindowScaleChanged(DesktopScaleOf(window));
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(window, message, wParam, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_KEYUP:
        // Unlike a key press, a release goes to the host's top-level window without asking the
        // client first.
        SendMessageA(GetAncestor(window, GA_ROOT), WM_KEYUP, wParam, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_CHAR: {
        // What a key types, for the text field; control characters (Return's line break, backspace) are no
        // text, their keys came as WM_KEYDOWN.
        const auto character = static_cast<unsigned char>(wParam);
        if (character >= 0x20 && character != 0x7f && wParam < 0x100) {
            IKeyInput key;
            // KeyInputOf never fills text, so one keystroke can reach the client twice in
            // different forms: as a key from WM_KEYDOWN and as typed text from here.
            key.text[0] = static_cast<char>(character);
            mClient.OnWindowKeyDown(x, y, key);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        mClient.OnWindowMouseMove(x, y, KeysOf(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        OnButtonDown(message, wParam, x, y);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        // Ends the capture taken in OnButtonDown, before the client hears of the release.
        ReleaseCapture();
        mClient.OnWindowMouseUp(x, y, KeysOf(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        // The position comes in screen coordinates.
        RECT windowRect{};
        GetWindowRect(window, &windowRect);
        // One notch of the wheel is WHEEL_DELTA, 120, and turning away from the user is positive:
        // 240 gives 2 steps and -120 gives -1.
        const int steps = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        mClient.OnWindowWheel(x - windowRect.left, y - windowRect.top, KeysOf(GET_KEYSTATE_WPARAM(wParam)),
                              steps);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

double DesktopScaleOf(HWND window) {
    // GetDpiForWindow exists from Windows 10 1607 on; found at run time so that the module loads before.
    using DpiForWindow = UINT(WINAPI*)(HWND);
    // The lookup runs once, on the first call, and its result is kept even when it is null.
    static const auto dpiForWindow = reinterpret_cast<DpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    UINT dpi = 0;
    if (dpiForWindow != nullptr && window != nullptr) {
        dpi = dpiForWindow(window);
    }
    // Reached without the function, without a window, or when the window's DPI could not be read.
    // The screen's DPI then stands in for the window's.
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        if (screen != nullptr) {
            dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
            ReleaseDC(nullptr, screen);
        }
    }
    // 96 DPI is a scale of 1, so 144 gives 1.5. If no DPI could be read at all, the scale is 1.
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

} // namespace cindermill::win
