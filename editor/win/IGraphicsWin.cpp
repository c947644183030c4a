// The editor window's owner on Windows: opening and closing the window, presenting pixels, images from the
// module's PNG resources, the pointer and resizing.
#include "editor/win/IGraphicsWin.h"

#include "editor/IResourceImages.h"
#include "editor/IWindowClient.h"
#include "editor/raster/Png.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <windowsx.h>

namespace cindermill {

IGraphicsWin::IGraphicsWin(IEditorDelegate& plugin, int width, int height, int frameRate,
                           HINSTANCE moduleInstance)
    : IGraphicsWindowed(plugin, width, height, frameRate), mModuleInstance(moduleInstance),
      mProcessId(GetCurrentProcessId()) {}

IGraphicsWin::~IGraphicsWin() {
    // The plug-in is going too (it owns this context): a press still held reports no gesture end to it.
    ForgetPress();
    ReleasePointerCapture();
    CloseEditorWindow();
    mCustomColours.reset();
    mHostMainWindowClass.clear();
}

// Opening and closing ----------------------------------------------------------------------------------

void IGraphicsWin::PrepareOpening(void* parent) {
    mParentWindow = static_cast<HWND>(parent); // the desktop's scale is that of the parent's monitor
}

bool IGraphicsWin::CreateWindowIn(void* /*parent*/, const IWindowPlace& place) {
    mWindow = win::WinEditorWindow::Open(mModuleInstance, mParentWindow, place.x, place.y, place.width,
                                         place.height, GetTimerPeriodMs(), *this);
    return mWindow != nullptr;
}

IGraphicsWindowed::IWindowPlace IGraphicsWin::GetWindowPlace() const {
    IWindowPlace place{0, 0, mWindow->Width(), mWindow->Height()};
    mWindow->GetPosition(place.x, place.y);
    return place;
}

void IGraphicsWin::CloseEditorWindow() {
    if (!mWindow) {
        return;
    }
    // An open text field and a press still held end with the window.
    EndWindowInput();
    mWindow.reset();
    ClearPendingArea();
}

void IGraphicsWin::PresentArea(const IRectangle& area) {
    const raster::Bitmap& bitmap = GetDrawBitmap();
    // The window may still be larger than the bitmap while a scale change waits for the host's resize.
    mWindow->Paint(bitmap.Row(0), static_cast<int>(bitmap.Stride()), area.left, area.top,
                   std::min<int>(area.right, bitmap.Width()), std::min<int>(area.bottom, bitmap.Height()));
}

bool IGraphicsWin::ResizeWindow(int width, int height) {
    if (!mWindow || (mWindow->Width() == width && mWindow->Height() == height)) {
        return false;
    }
    return mWindow->Resize(width, height);
}

double IGraphicsWin::QueryDesktopScale() {
    return win::DesktopScaleOf(mWindow ? mWindow->Handle() : mParentWindow);
}

void IGraphicsWin::TakeKeyboardFocus() {
    mWindow->TakeFocus();
}

// Size, pointer, images ----------------------------------------------------------------------------------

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
