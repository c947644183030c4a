// The editor window: its class, creation and destruction, the timer, painting from the DIB section, the
// message table, images from the module's PNG resources, the pointer and resizing.
#include "editor/win/IGraphicsWin.h"

#include "core/IEffectBase.h"
#include "editor/IControl.h"
#include "editor/IResourceImages.h"
#include "editor/IWindowClient.h"
#include "editor/raster/Png.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <windowsx.h>

namespace cindermill {

namespace {

// Process-wide: the editor windows of this module using the window class, and the frame rate of the last
// graphics context that opened one (read when the window starts its timer).
int gWindowClassUseCount = 0;
double gTimerRate = IGraphics::kDefaultFrameRate;

// The DPI messages (a top-level window gets the first, a child window the second), named here because
// older headers lack them.
constexpr UINT kDpiChanged = 0x02E0;
constexpr UINT kDpiChangedAfterParent = 0x02E3;

IGraphicsWin* GraphicsOf(HWND window) {
    return reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

IMouseKeys KeysOf(WPARAM keyState) {
    IMouseKeys keys;
    keys.left = (keyState & MK_LBUTTON) != 0;
    keys.right = (keyState & MK_RBUTTON) != 0;
    keys.shift = (keyState & MK_SHIFT) != 0;
    keys.control = (keyState & MK_CONTROL) != 0;
    keys.alt = GetKeyState(VK_MENU) < 0;
    return keys;
}

// The key as the editor's key table reads it (EditorKeyCode): arrows as editing keys, and the key's own
// character for space, the digits and the letters.
IKeyInput KeyInputOf(WPARAM virtualKey) {
    IKeyInput key;
    switch (virtualKey) {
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
        if (virtualKey >= '0' && virtualKey <= '9') {
            key.base = static_cast<char>(virtualKey);
        } else if (virtualKey >= 'A' && virtualKey <= 'Z') {
            key.base = static_cast<char>('a' + (virtualKey - 'A'));
        }
        break;
    }
    return key;
}

RECT ToRect(const IRectangle& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}

} // namespace

IGraphicsWin::IGraphicsWin(IEffectBase& plugin, int width, int height, int frameRate,
                           HINSTANCE moduleInstance)
    : IGraphics(plugin, width, height, frameRate), mModuleInstance(moduleInstance),
      mProcessId(GetCurrentProcessId()) {}

IGraphicsWin::~IGraphicsWin() {
    // The plug-in is going too (it owns this context): a press still held reports no gesture end to it.
    ReleasePointerCapture();
    CloseEditorWindow();
    mCustomColours.reset();
    mHostMainWindowClass.clear();
}

int IGraphicsWin::WindowClassUseCount() {
    return gWindowClassUseCount;
}

// Opening and closing ----------------------------------------------------------------------------------

void* IGraphicsWin::OpenEditorWindow(void* parent) {
    mParentWindow = static_cast<HWND>(parent);
    // The window opens at the editor's scale (the monitor's, unless the host or the user said otherwise).
    DetectDesktopScale();
    int x = 0;
    int y = 0;
    if (mEditorWindow != nullptr) {
        // Reopening keeps the old window's size and its place in the parent. The place is taken in the
        // parent's client coordinates, where the new child is created: an offset from the parent's window
        // rectangle would include its frame and move the editor by the frame on every reopening.
        RECT windowRect{};
        GetWindowRect(mEditorWindow, &windowRect);
        POINT corner{windowRect.left, windowRect.top};
        ScreenToClient(mParentWindow, &corner);
        CloseEditorWindow();
        x = corner.x;
        y = corner.y;
    }
    const int width = WindowWidth();
    const int height = WindowHeight();

    if (gWindowClassUseCount++ == 0) {
        WNDCLASSA windowClass{};
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &IGraphicsWin::WindowProcedure;
        windowClass.hInstance = mModuleInstance;
        windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        windowClass.lpszClassName = kWindowClassName;
        RegisterClassA(&windowClass);
    }
    gTimerRate = GetFrameRate();

    if (CreateDrawSection()) {
        mEditorWindow = CreateWindowExA(0, kWindowClassName, kWindowTitle, WS_CHILD | WS_VISIBLE, x, y, width,
                                        height, mParentWindow, nullptr, mModuleInstance, this);
    }
    if (mEditorWindow == nullptr) {
        DestroyDrawSection();
        if (--gWindowClassUseCount == 0) {
            UnregisterClassA(kWindowClassName, mModuleInstance);
            return nullptr;
        }
    }
    MarkAllControlsDirty();
    return mEditorWindow;
}

void IGraphicsWin::CloseEditorWindow() {
    if (mEditorWindow == nullptr) {
        return;
    }
    if (mTooltipWindow != nullptr) {
        DestroyWindow(mTooltipWindow);
        mTooltipWindow = nullptr;
        mTooltipShown = false;
        mTooltipIndex = -1;
    }
    // An open text field goes with the window; its font and procedure are released here, not leaked.
    if (mTextEntryWindow != nullptr) {
        TearDownTextEntry();
    }
    // A press still held when the window goes never sees its release: its gesture ends here.
    if (GetMouseCapture() >= 0) {
        AbandonPress();
    }
    HWND window = mEditorWindow;
    mEditorWindow = nullptr;
    DestroyWindow(window);
    DestroyDrawSection();
    if (--gWindowClassUseCount == 0) {
        UnregisterClassA(kWindowClassName, mModuleInstance);
    }
}

// The draw section: a top-down 32-bit DIB of the editor's size with a memory device context. Its pixels
// have the draw bitmap's layout, so painting copies rows and blits.
bool IGraphicsWin::CreateDrawSection() {
    DestroyDrawSection();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = WindowWidth();
    info.bmiHeader.biHeight = -WindowHeight();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    mDrawDc = CreateCompatibleDC(nullptr);
    if (mDrawDc == nullptr) {
        return false;
    }
    mDrawSection = CreateDIBSection(mDrawDc, &info, DIB_RGB_COLORS, &mDrawBits, nullptr, 0);
    if (mDrawSection == nullptr || mDrawBits == nullptr) {
        DestroyDrawSection();
        return false;
    }
    mDrawDcOldBitmap = SelectObject(mDrawDc, mDrawSection);
    mDrawSectionWidth = WindowWidth();
    mDrawSectionHeight = WindowHeight();
    return true;
}

void IGraphicsWin::DestroyDrawSection() {
    if (mDrawDc != nullptr) {
        if (mDrawDcOldBitmap != nullptr) {
            SelectObject(mDrawDc, mDrawDcOldBitmap);
        }
        DeleteDC(mDrawDc);
    }
    if (mDrawSection != nullptr) {
        DeleteObject(mDrawSection);
    }
    mDrawDc = nullptr;
    mDrawSection = nullptr;
    mDrawDcOldBitmap = nullptr;
    mDrawBits = nullptr;
    mDrawSectionWidth = 0;
    mDrawSectionHeight = 0;
}

// Painting -------------------------------------------------------------------------------------------

bool IGraphicsWin::PaintToWindow(const IRectangle& area) {
    if (mEditorWindow == nullptr) {
        return false;
    }
    const raster::Bitmap& bitmap = GetDrawBitmap();
    const IRectangle bounds{0, 0, std::min(mDrawSectionWidth, bitmap.Width()),
                            std::min(mDrawSectionHeight, bitmap.Height())};
    const IRectangle copied = area.Intersection(bounds);
    if (mDrawBits != nullptr && !copied.Empty()) {
        auto* section = static_cast<uint32_t*>(mDrawBits);
        const std::size_t width = static_cast<std::size_t>(copied.Width());
        for (int y = copied.top; y < copied.bottom; ++y) {
            std::memcpy(section + static_cast<std::size_t>(y) * static_cast<std::size_t>(mDrawSectionWidth) +
                            copied.left,
                        bitmap.Row(y) + copied.left, width * sizeof(uint32_t));
        }
        GdiFlush();
    }
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(mEditorWindow, &paint);
    if (dc != nullptr && mDrawDc != nullptr) {
        BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, mDrawDc, area.left,
               area.top, SRCCOPY);
    }
    EndPaint(mEditorWindow, &paint);
    return true;
}

void IGraphicsWin::RunRedrawCheck() {
    const IRectangle area = OnTimerTick();
    if (area.Empty()) {
        return;
    }
    const RECT invalid = ToRect(area);
    InvalidateRect(mEditorWindow, &invalid, FALSE);
    if (mTextEntryWindow != nullptr) {
        // The field stays on top: its area is not painted over.
        const RECT field = ToRect(ToWindow(mTextEntryControl->Rect()));
        ValidateRect(mEditorWindow, &field);
        UpdateWindow(mEditorWindow);
        mTextEntryState = kEntryRedrawn;
    } else {
        UpdateWindow(mEditorWindow);
    }
}

// Messages ---------------------------------------------------------------------------------------------

LRESULT CALLBACK IGraphicsWin::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        const int rate = gTimerRate > 0.0 ? static_cast<int>(gTimerRate) : kDefaultFrameRate;
        SetTimer(window, kTimerId, static_cast<UINT>(std::floor(1000.0 / rate)), nullptr);
        SetFocus(window);
        return 0;
    }
    IGraphicsWin* graphics = GraphicsOf(window);
    if (graphics == nullptr || window != graphics->mEditorWindow) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return graphics->HandleMessage(window, message, wParam, lParam);
}

LRESULT IGraphicsWin::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // While the field has the focus again after its creation, only a press reaches the editor, and it
    // cancels the entry.
    if (mTextEntryWindow != nullptr && mTextEntryState == kEntryFocused) {
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
            mTextEntryState = kEntryCancel;
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return 0;
    case WM_TIMER:
        if (wParam == kTimerId) {
            if (mTextEntryWindow != nullptr && mTextEntryState != kEntryIdle) {
                RunTextEntryStep();
            } else {
                RunRedrawCheck();
            }
        }
        return 0;
    case WM_PAINT: {
        RECT update{};
        if (GetUpdateRect(window, &update, FALSE) && !IsRectEmpty(&update)) {
            DrawArea({update.left, update.top, update.right, update.bottom});
            // Nothing to draw (no controls) still counts as painted, or the paint message would repeat.
            ValidateRect(window, &update);
        }
        return 0;
    }
    case WM_CLOSE:
        CloseEditorWindow();
        return 0;
    case kDpiChanged:
    case kDpiChangedAfterParent:
        // The window moved to a monitor of another DPI: the editor follows unless the user chose a size.
        if (SetDesktopScale(QueryDesktopScale())) {
            GetPlugin().ResizeEditor(WindowWidth(), WindowHeight());
            FitWindowToScale();
        }
        return 0;
    case WM_KEYDOWN: {
        const int code = EditorKeyCode(KeyInputOf(wParam));
        if (code >= 0) {
            POINT pointer{};
            GetCursorPos(&pointer);
            ScreenToClient(window, &pointer);
            if (OnKeyDown(pointer.x, pointer.y, code)) {
                return 0;
            }
        }
        SendMessageA(GetAncestor(window, GA_ROOT), WM_KEYDOWN, wParam, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_KEYUP:
        SendMessageA(GetAncestor(window, GA_ROOT), WM_KEYUP, wParam, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_CTLCOLOREDIT:
        if (mTextEntryWindow != nullptr) {
            const ITextStyle& style = mTextEntryStyle;
            auto dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, style.entryBackground.PackedColorRef());
            SetTextColor(dc, style.entryForeground.PackedColorRef());
            SetBkMode(dc, OPAQUE);
            // The stock brush paints the rest of the field in the same background.
            SetDCBrushColor(dc, style.entryBackground.PackedColorRef());
            return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
        }
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
        if ((wParam & (MK_LBUTTON | MK_RBUTTON)) != 0) {
            if (GetCapture() == window && mTextEntryWindow == nullptr) {
                OnMouseDrag(x, y, KeysOf(wParam));
            }
        } else {
            OnMouseHover(x, y, KeysOf(wParam));
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (mTextEntryWindow != nullptr) {
            mTextEntryState = kEntryApply;
            return 0;
        }
        SetFocus(window);
        SetCapture(window);
        OnMouseDown(x, y, KeysOf(wParam));
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        ReleaseCapture();
        OnMouseUp(x, y, KeysOf(wParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        if (OnMouseDoubleClick(x, y, KeysOf(wParam))) {
            SetCapture(window);
        }
        return 0;
    case WM_MOUSEWHEEL:
        if (mTextEntryWindow != nullptr) {
            mTextEntryState = kEntryCancel;
        } else {
            RECT windowRect{};
            GetWindowRect(window, &windowRect);
            const int steps = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
            OnMouseWheel(x - windowRect.left, y - windowRect.top, KeysOf(GET_KEYSTATE_WPARAM(wParam)), steps);
        }
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Size, pointer, images ----------------------------------------------------------------------------------

void IGraphicsWin::FitWindowToScale() {
    if (mEditorWindow == nullptr) {
        return;
    }
    const int width = WindowWidth();
    const int height = WindowHeight();
    if (width != mDrawSectionWidth || height != mDrawSectionHeight) {
        // The field sits over a control whose place has moved.
        if (mTextEntryWindow != nullptr) {
            TearDownTextEntry();
        }
        CreateDrawSection();
        SetWindowPos(mEditorWindow, nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    }
    // All of it from a fresh draw pass, painted before this returns: the class has no background brush, so
    // nothing else shows in between.
    MarkAllControlsDirty();
    const RECT all{0, 0, width, height};
    InvalidateRect(mEditorWindow, &all, FALSE);
    UpdateWindow(mEditorWindow);
}

double IGraphicsWin::QueryDesktopScale() {
    // GetDpiForWindow exists from Windows 10 1607 on; found at run time so that the module loads before.
    using DpiForWindow = UINT(WINAPI*)(HWND);
    static const auto dpiForWindow = reinterpret_cast<DpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    HWND window = mEditorWindow != nullptr ? mEditorWindow : mParentWindow;
    UINT dpi = 0;
    if (dpiForWindow != nullptr && window != nullptr) {
        dpi = dpiForWindow(window);
    }
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        dpi = screen != nullptr ? static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX)) : 0;
        if (screen != nullptr) {
            ReleaseDC(nullptr, screen);
        }
    }
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

void IGraphicsWin::SetEditorSize(int width, int height) {
    if (width == Width() && height == Height()) {
        return;
    }
    const int dw = width - Width();
    const int dh = height - Height();
    IGraphics::SetEditorSize(width, height);
    if (mEditorWindow == nullptr) {
        return;
    }
    CreateDrawSection();
    RECT rect{};
    GetWindowRect(mEditorWindow, &rect);
    SetWindowPos(mEditorWindow, nullptr, 0, 0, rect.right - rect.left + dw, rect.bottom - rect.top + dh,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The parent windows keep their size: a VST 3 host resizes them itself after ResizeEditor.
    const RECT all{0, 0, width, height};
    InvalidateRect(mEditorWindow, &all, FALSE);
}

void IGraphicsWin::HidePointer() {
    if (!mPointerHidden) {
        GetCursorPos(&mHiddenPointerPosition);
        ShowCursor(FALSE);
        mPointerHidden = true;
    }
}

void IGraphicsWin::ShowPointer() {
    if (mPointerHidden) {
        SetCursorPos(mHiddenPointerPosition.x, mHiddenPointerPosition.y);
        ShowCursor(TRUE);
        mPointerHidden = false;
    }
}

std::unique_ptr<raster::Bitmap> IGraphicsWin::LoadPlatformBitmap(int resourceId, const char* name) {
    if (!HasPngExtension(name) || mModuleInstance == nullptr) {
        return nullptr;
    }
    HRSRC resource = FindResourceA(mModuleInstance, MAKEINTRESOURCEA(resourceId), "PNG");
    if (resource == nullptr) {
        return nullptr;
    }
    const DWORD size = SizeofResource(mModuleInstance, resource);
    HGLOBAL loaded = size >= 8 ? LoadResource(mModuleInstance, resource) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) {
        return nullptr;
    }
    return raster::DecodePng(std::span(static_cast<const uint8_t*>(bytes), size));
}

} // namespace cindermill
