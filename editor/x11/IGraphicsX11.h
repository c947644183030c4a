#pragma once
// The graphics context of the editor on X11: its window is a child of the host's parent window, driven by
// the host's run loop; its dialogs and services come from the X server and the desktop's programs.

#include "editor/IEditorRunLoop.h"
#include "editor/IGraphicsWindowed.h"
#include "editor/x11/X11EditorWindow.h"

#include <memory>
#include <optional>

namespace cindermill {

namespace x11 {
class X11ChoiceMenu;
} // namespace x11

class IGraphicsX11 : public IGraphicsWindowed, private x11::IX11EventSink {
public:
    IGraphicsX11(IEditorDelegate& plugin, int width, int height, int frameRate);
    // Closes the window (and anything open in it).
    ~IGraphicsX11() override;

    // The host's run loop ---------------------------------------------------------------------------------
    [[nodiscard]] bool NeedsEditorRunLoop() const override { return true; }
    void SetEditorRunLoop(IEditorRunLoop* loop) override { mRunLoop = loop; }
    [[nodiscard]] IEditorRunLoop* GetEditorRunLoop() const { return mRunLoop; }

    // Window (the parent is an X11 window id stored in the pointer; without a run loop none opens) --------
    void CloseEditorWindow() override;
    void* GetEditorWindow() override;
    // Xft.dpi of the window's display (of the default display before the window exists), else 1.
    [[nodiscard]] double QueryDesktopScale() override;
    const char* GetDrawingApiName() override { return "X11"; }
    std::unique_ptr<raster::Bitmap> LoadPlatformBitmap(int resourceId, const char* name) override;
    void HidePointer() override;
    void ShowPointer() override;

    // Dialogs and services ------------------------------------------------------------------------------
    int ShowMessageBox(std::string_view text, std::string_view caption, int type) override;
    // The menu runs on the host's loop, so it cannot be waited for: shows it as popups of our own and
    // returns; done is called when it closes.
    void OpenChoiceMenu(std::unique_ptr<IChoiceMenu> menu, const IRectangle& rect,
                        ChoiceMenuDone done) override;
    void GetHostFolder(std::string& out) override;
    void GetModuleFolder(std::string& out) override;
    void GetDesktopFolder(std::string& out) override;
    void GetAppDataFolder(std::string& out) override;
    bool AskForColour(IArgb& colour, std::string_view prompt) override;
    bool GetClipboardText(std::string& out) override;

    [[nodiscard]] bool IsChoiceMenuOpen() const { return mMenu != nullptr; }

private:
    struct OpenMenu;

    // IGraphicsWindowed
    bool CreateWindowIn(void* parent, const IWindowPlace& place) override;
    [[nodiscard]] IWindowPlace GetWindowPlace() const override;
    [[nodiscard]] bool HasWindow() const override { return mWindow != nullptr; }
    void PresentArea(const IRectangle& area) override;
    bool ResizeWindow(int width, int height) override;
    void TakeKeyboardFocus() override;
    void ReturnKeyboardFocus() override;
    // zenity or kdialog, whichever is installed.
    std::optional<IChosenFile> ShowFileDialog(bool saving, const std::string& startFolder,
                                              const std::string& fileName,
                                              std::string_view extensions) override;
    // xdg-open.
    bool LaunchWebAddress(const std::string& url) override;
    // Ends the children of dialogs; runs an open menu's tick.
    bool OnLayerTick() override;
    // IX11EventSink: the menu's popups.
    void OnX11Event(const _XEvent& event) override;
    // Closes the open menu and tells its caller what was chosen (null when the menu was dismissed).
    void FinishChoiceMenu();

    IEditorRunLoop* mRunLoop = nullptr;
    std::unique_ptr<x11::X11EditorWindow> mWindow;
    std::unique_ptr<OpenMenu> mMenu; // while a choice menu is open
};

} // namespace cindermill
