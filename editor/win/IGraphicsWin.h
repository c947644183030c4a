#pragma once
// The Windows window layer: the editor in a borderless child window of the host's parent window
// (win::WinEditorWindow, which only translates messages and presents pixels), with the popup menu,
// dialogs and shell services the controls use. What the window's events mean is decided above the seam
// (IGraphicsWindowed), the same as on X11.

#include "editor/IGraphicsWindowed.h"
#include "editor/win/WinEditorWindow.h"

#include <memory>
#include <string>
#include <windows.h>

namespace cindermill {

class IGraphicsWin : public IGraphicsWindowed {
public:
    static constexpr const char* kWindowClassName = win::WinEditorWindow::kWindowClassName;
    static constexpr const char* kWindowTitle = win::WinEditorWindow::kWindowTitle;
    static constexpr UINT_PTR kTimerId = win::WinEditorWindow::kTimerId;

    // moduleInstance: the module whose resources hold the images and which registers the window class.
    IGraphicsWin(IEditorDelegate& plugin, int width, int height, int frameRate, HINSTANCE moduleInstance);
    ~IGraphicsWin() override;

    // Window ---------------------------------------------------------------------------------------------
    // The DPI of the parent's monitor (of the system before there is a parent) over 96.
    [[nodiscard]] double QueryDesktopScale() override;
    const char* GetDrawingApiName() override { return "Windows GDI"; }
    void CloseEditorWindow() override;
    void* GetEditorWindow() override { return EditorHwnd(); }
    void HidePointer() override;
    void ShowPointer() override;
    std::unique_ptr<raster::Bitmap> LoadPlatformBitmap(int resourceId, const char* name) override;

    // Dialogs and services -----------------------------------------------------------------------------
    int ShowMessageBox(std::string_view text, std::string_view caption, int type) override;
    void GetHostFolder(std::string& out) override;
    void GetModuleFolder(std::string& out) override;
    void GetDesktopFolder(std::string& out) override;
    void GetAppDataFolder(std::string& out) override;
    bool AskForColour(IArgb& colour, std::string_view prompt) override;
    bool GetClipboardText(std::string& out) override;

    // State, for tests -----------------------------------------------------------------------------------
    [[nodiscard]] HINSTANCE GetModuleInstance() const { return mModuleInstance; }
    // The GDI objects the open window holds: the draw section and its device context.
    [[nodiscard]] HBITMAP GetDrawSection() const { return mWindow ? mWindow->DrawSection() : nullptr; }
    [[nodiscard]] HDC GetDrawDc() const { return mWindow ? mWindow->DrawDc() : nullptr; }
    // How many editor windows of this module exist, and so hold the window class.
    [[nodiscard]] static int WindowClassUseCount() { return win::WinEditorWindow::ClassUseCount(); }

protected:
    // TrackPopupMenu, as Windows hosts expect.
    IChoiceMenu* ShowChoiceMenu(IChoiceMenu& menu, const IRectangle& rect) override;

private:
    // IGraphicsWindowed (the parent is an HWND)
    void PrepareOpening(void* parent) override;
    bool CreateWindowIn(void* parent, const IWindowPlace& place) override;
    [[nodiscard]] IWindowPlace GetWindowPlace() const override;
    [[nodiscard]] bool HasWindow() const override { return mWindow != nullptr; }
    void PresentArea(const IRectangle& area) override;
    bool ResizeWindow(int width, int height) override;
    void TakeKeyboardFocus() override;
    void ReturnKeyboardFocus() override {}
    // The common open and save dialogs.
    std::optional<IChosenFile> ShowFileDialog(bool saving, const std::string& startFolder,
                                              const std::string& fileName,
                                              std::string_view extensions) override;
    // The shell's "open", when the system is online.
    bool LaunchWebAddress(const std::string& url) override;

    [[nodiscard]] HWND EditorHwnd() const { return mWindow ? mWindow->Handle() : nullptr; }
    HWND HostMainWindow();

    HINSTANCE mModuleInstance = nullptr;
    std::unique_ptr<win::WinEditorWindow> mWindow;
    std::unique_ptr<COLORREF[]> mCustomColours;
    DWORD mProcessId = 0;
    HWND mParentWindow = nullptr;
    HWND mHostMainWindow = nullptr;
    std::string mHostMainWindowClass;
    // Where HidePointer found the pointer.
    bool mPointerHidden = false;
    POINT mHiddenPointerPosition{};
};

} // namespace cindermill
