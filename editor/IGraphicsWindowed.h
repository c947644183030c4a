#pragma once
// The graphics context of an editor that lives in a window of its own: the client side of the window seam
// (IWindowClient), the same for every window layer. It decides what each window event means (presses,
// releases and drags while a text field is open or not, the press whose release never comes, wheel,
// keys, focus, the timer's redraw and the text field's step) and draws the open text field
// (ITextEntry); a window layer derives from it, owns the native window and implements only the few
// operations below that need the window system, besides the platform slots of IGraphics.

#include "editor/IGraphics.h"
#include "editor/ITextEntry.h"
#include "editor/IWindowClient.h"

#include <memory>
#include <optional>
#include <string>

namespace cindermill {

class IGraphicsWindowed : public IGraphics, public IWindowClient {
public:
    using IGraphics::IGraphics;

    // Creates the window in parent at the editor's scale (the desktop's, unless the host or the user said
    // otherwise); opening while open replaces the window, keeping its place in the parent (the same rule on
    // every system). Null when the layer cannot make it.
    void* OpenEditorWindow(void* parent) override;
    // PaintToWindow: the draw bitmap's area, with the open text field over the controls, goes to the window.
    bool PaintToWindow(const IRectangle& area) override;
    // A field over rect (window pixels) that takes the keyboard focus while it is open.
    void OpenTextEntry(IControl& control, const ITextStyle& style, const IRectangle& rect,
                       std::string_view initialText, const IParameter* parameter) override;
    void CancelTextEntry() override;
    // A new layout size: the open field and a held press end first (they belong to controls that go),
    // and the open window takes the new size in window pixels and is painted whole with the next redraw,
    // once the new layout's controls are there. The parent windows keep their size: the host resizes them
    // itself after ResizeEditor.
    void SetEditorSize(int width, int height) override;
    // The file dialog starts in directory, or in the desktop folder when directory is empty; the layer
    // shows it (ShowFileDialog). Without a window no dialog is shown.
    void AskForFile(std::string& fileName, int action, std::string& directory,
                    std::string_view extensions) override;
    // The yes/no question and the failure message are message boxes (ShowMessageBox); the layer hands
    // the address to the desktop (LaunchWebAddress).
    bool OpenWebAddress(std::string_view url, std::string_view title, std::string_view confirmText,
                        std::string_view failureText) override;
    [[nodiscard]] bool HasOpenTextEntry() const { return mEntry != nullptr; }
    [[nodiscard]] const ITextEntry* GetTextEntry() const { return mEntry.get(); }

    // IWindowClient ---------------------------------------------------------------------------------------
    void OnWindowMouseDown(int x, int y, const IMouseKeys& keys) override;
    void OnWindowMouseUp(int x, int y, const IMouseKeys& keys) override;
    void OnWindowMouseMove(int x, int y, const IMouseKeys& keys) override;
    void OnWindowDoubleClick(int x, int y, const IMouseKeys& keys) override;
    void OnWindowWheel(int x, int y, const IMouseKeys& keys, int steps) override;
    bool OnWindowKeyDown(int x, int y, const IKeyInput& key) override;
    void OnWindowFocusLost() override;
    void OnWindowExpose(int left, int top, int right, int bottom) override;
    void OnWindowTick() override;
    void OnWindowLost() override;
    // Follows the desktop's new scale unless the user chose a size: the host is asked for the new size and
    // the window fitted to it.
    void OnWindowScaleChanged(double desktopScale) override;
    // Resizes the window to the editor's scale (ResizeWindow) and repaints it whole from a fresh draw pass
    // in the same call, so that no old pixels show; only repaints when it has that size already.
    void FitWindowToScale() override;

protected:
    // The window layer's part ------------------------------------------------------------------------------
    // A window's place in its parent's client area and its size, in window pixels.
    struct IWindowPlace {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // Called first when a window opens in parent (before the desktop's scale is asked for).
    virtual void PrepareOpening(void* /*parent*/) {}
    // Creates the native window in parent at place; false when it cannot be made.
    virtual bool CreateWindowIn(void* parent, const IWindowPlace& place) = 0;
    // The open window's place.
    [[nodiscard]] virtual IWindowPlace GetWindowPlace() const = 0;
    // Whether the native window exists.
    [[nodiscard]] virtual bool HasWindow() const = 0;
    // Copies the area (window pixels, right and bottom exclusive) of the draw bitmap to the window.
    virtual void PresentArea(const IRectangle& area) = 0;
    // Changes the window's size (window pixels), keeping its place; false when it had that size already.
    virtual bool ResizeWindow(int width, int height) = 0;
    // Takes the keyboard focus for the text field, and gives it back to whoever had it.
    virtual void TakeKeyboardFocus() = 0;
    virtual void ReturnKeyboardFocus() = 0;
    // The layer's own work on each timer tick before the editor's (true: the tick is used up).
    virtual bool OnLayerTick() { return false; }
    // A file the user chose in a file dialog, and the folder it is in (as the system writes folders).
    struct IChosenFile {
        std::string path;
        std::string folder;
    };
    // Shows the system's file dialog for saving or opening, starting in startFolder with fileName
    // proposed, offering the blank-separated extensions ("txt fxp"); nothing when it was cancelled or
    // could not be shown.
    virtual std::optional<IChosenFile> ShowFileDialog(bool saving, const std::string& startFolder,
                                                      const std::string& fileName,
                                                      std::string_view extensions) = 0;
    // Hands url to the desktop's browser; false when that failed.
    virtual bool LaunchWebAddress(const std::string& url) = 0;

    // For a layer's CloseEditorWindow (before the window goes) and SetEditorSize: closes an open field
    // without applying it and ends a press still held, as if its button had come up.
    void EndWindowInput();
    // Closes an open text field without applying it.
    void CloseTextEntry();
    // Painted with the next redraw besides the dirty controls (the place of a closed field or menu).
    void AddPendingArea(const IRectangle& area) { mPendingArea = mPendingArea.Union(area); }
    void ClearPendingArea() { mPendingArea = {}; }
    // Draws every dirty control, the pending area and extra now.
    void Redraw(const IRectangle& extra);
    // Forgets a held press without reporting its end (the plug-in is going).
    void ForgetPress() { mPressDelivered = false; }

private:
    // A press while a field is open: inside it, the caret moves; elsewhere the entry is applied.
    void PressWithTextEntry(int x, int y);
    // The tick's step for an open field: apply or cancel, then close it.
    void RunTextEntryStep();
    void PaintTextEntry();

    std::unique_ptr<ITextEntry> mEntry;
    // Whether the press of the button being held reached the editor (its release then does too).
    bool mPressDelivered = false;
    IRectangle mPendingArea;
};

} // namespace cindermill
