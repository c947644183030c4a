#pragma once
// The Windows window layer: the editor as a borderless child window of the host's parent window, drawn
// from a DIB section that mirrors the draw bitmap, driven by a 33 ms window timer, with the Win32 text
// field, popup menu, dialogs and shell services the controls use.

#include "editor/IGraphics.h"

#include <memory>
#include <string>
#include <windows.h>

namespace cindermill {

class IGraphicsWin : public IGraphics {
public:
    // The text field's states: nothing pending, focus regained, redrawn around, cancel, apply.
    enum TextEntryState : int {
        kEntryIdle = 0,
        kEntryFocused = 1,
        kEntryRedrawn = 2,
        kEntryCancel = 3,
        kEntryApply = 4
    };

    static constexpr const char* kWindowClassName = "IEffectWndClass";
    static constexpr const char* kWindowTitle = "IEffect";
    static constexpr UINT_PTR kTimerId = 2;
    static constexpr int kTextEntryId = 99;

    // moduleInstance: the module whose resources hold the images and which registers the window class.
    IGraphicsWin(IEffectBase& plugin, int width, int height, int frameRate, HINSTANCE moduleInstance);
    ~IGraphicsWin() override;

    // Window (the 33 ms timer, painting, input) --------------------------------------------------------
    bool PaintToWindow(const IRectangle& area) override;
    void SetEditorSize(int width, int height) override;
    void FitWindowToScale() override;
    // The DPI of the parent's monitor (of the system before there is a parent) over 96.
    [[nodiscard]] double QueryDesktopScale() override;
    bool IsEditorWindowOpen() override { return mEditorWindow != nullptr; }
    const char* GetDrawingApiName() override { return "Windows GDI"; }
    void* OpenEditorWindow(void* parent) override;
    void CloseEditorWindow() override;
    void* GetEditorWindow() override { return mEditorWindow; }
    void HidePointer() override;
    void ShowPointer() override;
    std::unique_ptr<raster::Bitmap> LoadPlatformBitmap(int resourceId, const char* name) override;

    // Dialogs and services -----------------------------------------------------------------------------
    void CancelTextEntry() override { mTextEntryState = kEntryCancel; }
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

    // State, for tests -----------------------------------------------------------------------------------
    [[nodiscard]] HWND GetTextEntryWindow() const { return mTextEntryWindow; }
    [[nodiscard]] int GetTextEntryState() const { return mTextEntryState; }
    [[nodiscard]] HINSTANCE GetModuleInstance() const { return mModuleInstance; }
    // The GDI objects the open window holds: the draw section, its device context, the field's font.
    [[nodiscard]] HBITMAP GetDrawSection() const { return mDrawSection; }
    [[nodiscard]] HDC GetDrawDc() const { return mDrawDc; }
    [[nodiscard]] HFONT GetTextEntryFont() const { return mTextEntryFont; }
    // How many editor windows of this module exist, and so hold the window class.
    [[nodiscard]] static int WindowClassUseCount();

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK TextEntryProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleTextEntryMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RunRedrawCheck();
    void RunTextEntryStep();
    void TearDownTextEntry();
    bool CreateDrawSection();
    void DestroyDrawSection();
    HWND HostMainWindow();

    // Fields in the order of the layer's description.
    HINSTANCE mModuleInstance = nullptr;
    HWND mEditorWindow = nullptr;
    HWND mTextEntryWindow = nullptr;
    HWND mTooltipWindow = nullptr; // tooltips are off
    IControl* mTextEntryControl = nullptr;
    const IParameter* mTextEntryParameter = nullptr;
    WNDPROC mTextEntryDefaultProcedure = nullptr;
    int mTextEntryState = kEntryIdle;
    bool mTooltipShown = false;
    int mTooltipIndex = -1;
    std::unique_ptr<COLORREF[]> mCustomColours;
    DWORD mProcessId = 0;
    HWND mParentWindow = nullptr;
    HWND mHostMainWindow = nullptr;
    std::string mHostMainWindowClass;

    // The text field's style (its entry colours) and font (owned by the field, released with it).
    ITextStyle mTextEntryStyle;
    HFONT mTextEntryFont = nullptr;
    // The draw bitmap's copy that painting blits from, and its device context.
    HDC mDrawDc = nullptr;
    HBITMAP mDrawSection = nullptr;
    HGDIOBJ mDrawDcOldBitmap = nullptr;
    void* mDrawBits = nullptr;
    int mDrawSectionWidth = 0;
    int mDrawSectionHeight = 0;
    // Where HidePointer found the pointer.
    bool mPointerHidden = false;
    POINT mHiddenPointerPosition{};
};

} // namespace cindermill
