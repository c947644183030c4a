#pragma once
// The graphics context of the editor on X11: its window is a child of the host's parent window, driven by
// the host's run loop; its dialogs and services come from the X server and the desktop's programs.

#include "editor/IEditorRunLoop.h"
#include "editor/IGraphics.h"
#include "editor/x11/X11EditorWindow.h"

#include <memory>
#include <optional>

namespace cindermill {

namespace x11 {
class X11ChoiceMenu;
} // namespace x11

class IGraphicsX11 : public IGraphics, private IWindowClient {
public:
    IGraphicsX11(IEffectBase& plugin, int width, int height, int frameRate);
    // Closes the window (and anything open in it).
    ~IGraphicsX11() override;

    // The host's run loop ---------------------------------------------------------------------------------
    [[nodiscard]] bool NeedsEditorRunLoop() const override { return true; }
    void SetEditorRunLoop(IEditorRunLoop* loop) override { mRunLoop = loop; }
    [[nodiscard]] IEditorRunLoop* GetEditorRunLoop() const { return mRunLoop; }

    // Window (the parent is an X11 window id stored in the pointer) -------------------------------------
    // Null without a run loop or when the window cannot be made.
    void* OpenEditorWindow(void* parent) override;
    void CloseEditorWindow() override;
    void* GetEditorWindow() override;
    bool PaintToWindow(const IRectangle& area) override;
    void SetEditorSize(int width, int height) override;
    void FitWindowToScale() override;
    // Xft.dpi of the window's display (of the default display before the window exists), else 1.
    [[nodiscard]] double QueryDesktopScale() override;
    const char* GetDrawingApiName() override { return "X11"; }
    std::unique_ptr<raster::Bitmap> LoadPlatformBitmap(int resourceId, const char* name) override;
    void HidePointer() override;
    void ShowPointer() override;

    // Dialogs and services ------------------------------------------------------------------------------
    void CancelTextEntry() override;
    int ShowMessageBox(std::string_view text, std::string_view caption, int type) override;
    IChoiceMenu* ShowChoiceMenu(IChoiceMenu& menu, const IRectangle& rect) override;
    void OpenTextEntry(IControl& control, const ITextStyle& style, const IRectangle& rect,
                       std::string_view initialText, const IParameter* parameter) override;
    void GetHostFolder(std::string& out) override;
    void GetModuleFolder(std::string& out) override;
    void GetDesktopFolder(std::string& out) override;
    void GetAppDataFolder(std::string& out) override;
    void AskForFile(std::string& fileName, int action, std::string& directory,
                    std::string_view extensions) override;
    bool AskForColour(IArgb& colour, std::string_view prompt) override;
    bool OpenWebAddress(std::string_view url, std::string_view title, std::string_view confirmText,
                        std::string_view failureText) override;
    bool GetClipboardText(std::string& out) override;

    [[nodiscard]] bool HasOpenTextEntry() const { return mEntry != nullptr; }
    [[nodiscard]] bool IsChoiceMenuOpen() const { return mMenu != nullptr; }

private:
    // What the next tick does with an open text field.
    enum class EntryStep { kNone, kCancel, kApply };

    struct TextEntry;

    // IWindowClient
    void OnWindowMouseDown(int x, int y, const IMouseKeys& keys) override;
    void OnWindowMouseUp(int x, int y, const IMouseKeys& keys) override;
    void OnWindowMouseMove(int x, int y, const IMouseKeys& keys) override;
    void OnWindowDoubleClick(int x, int y, const IMouseKeys& keys) override;
    void OnWindowWheel(int x, int y, const IMouseKeys& keys, int steps) override;
    bool OnWindowKeyDown(int x, int y, const IKeyInput& key) override;
    void OnWindowFocusLost() override;
    void OnWindowExpose(int left, int top, int right, int bottom) override;
    void OnWindowTick() override;
    void OnWindowConnectionLost() override;

    // Draws every dirty control and the extra area now.
    void Redraw(const IRectangle& extra);
    // A press while a field is open: inside it, the caret moves; elsewhere the entry is applied.
    void PressWithTextEntry(int x, int y);
    bool TextEntryKey(const IKeyInput& key);
    // The tick's step for an open field: apply or cancel, then close it.
    void RunTextEntryStep();
    void CloseTextEntry();
    void DrawTextEntry();
    void PaintTextEntry();
    // Where the field's text starts for its alignment, given the text's width.
    [[nodiscard]] int TextEntryOrigin(int textWidth) const;
    // The field's rectangle in the editor: the control's area plus one pixel right and below.
    [[nodiscard]] IRectangle TextEntryRect() const;

    IEditorRunLoop* mRunLoop = nullptr;
    std::unique_ptr<x11::X11EditorWindow> mWindow;
    std::unique_ptr<TextEntry> mEntry;
    x11::X11ChoiceMenu* mMenu = nullptr; // while ShowChoiceMenu runs
    // Whether the press of the button being held reached the editor (its release then does too).
    bool mPressDelivered = false;
    // Painted with the next redraw besides the dirty controls (the place of a closed field or menu).
    IRectangle mPendingArea;
};

} // namespace cindermill
