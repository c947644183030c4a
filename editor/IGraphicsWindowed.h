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

namespace cindermill {

class IGraphicsWindowed : public IGraphics, public IWindowClient {
public:
    using IGraphics::IGraphics;

    // PaintToWindow: the draw bitmap's area, with the open text field over the controls, goes to the window.
    bool PaintToWindow(const IRectangle& area) override;
    // A field over rect (window pixels) that takes the keyboard focus while it is open.
    void OpenTextEntry(IControl& control, const ITextStyle& style, const IRectangle& rect,
                       std::string_view initialText, const IParameter* parameter) override;
    void CancelTextEntry() override;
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
