#pragma once
// The one-line text field the editor opens over a control for a typed value, whole above the window seam:
// its editing (ITextEntryField), what its keys and presses do, how it is drawn into the draw bitmap (the
// raster kit, so it looks the same on every system) and what the next timer tick does with it. A window
// layer feeds it the keys and presses it gets while the field is open, paints its rectangle after each
// change and runs its step on the timer.

#include "editor/IEditorTypes.h"
#include "editor/ITextEntryField.h"
#include "editor/IWindowClient.h"
#include "editor/raster/Bitmap.h"

#include <string_view>

namespace cindermill {

class IControl;
class IParameter;

class ITextEntry {
public:
    // What the next tick does with the field.
    enum class Step { kNone, kCancel, kApply };

    // rect is in window pixels, the style at the window's scale; the initial text starts selected.
    ITextEntry(IControl& control, const ITextStyle& style, const IRectangle& rect, std::string_view text,
               const IParameter* parameter);

    // The field's rectangle in the window: the control's area plus one pixel right and below.
    [[nodiscard]] IRectangle Rect() const {
        return {mRect.left, mRect.top, mRect.right + 1, mRect.bottom + 1};
    }
    [[nodiscard]] Step PendingStep() const { return mStep; }
    [[nodiscard]] const ITextEntryField& Field() const { return mField; }

    // A key while the field is open: Return applies, Escape cancels (both on the next tick), the editing
    // keys edit, other keys type their text. The field keeps every key. True when it must be painted again.
    bool OnKey(const IKeyInput& key);
    // A press while the field is open: inside it the caret moves to the nearest character boundary (true:
    // paint again); elsewhere in the editor the typed value is applied on the next tick.
    bool OnPress(int x, int y);
    // Losing the keyboard focus or a wheel turn cancels; CancelTextEntry too.
    void Cancel() { mStep = Step::kCancel; }
    // Draws the field (background, text, selection or caret) into the draw bitmap.
    void Draw(raster::Bitmap& bitmap);
    // The tick's step: applies the typed value when asked to (IGraphics::ApplyTextEntry). The field is
    // closed afterwards either way.
    void RunStep();

private:
    // Where the text starts for the field's alignment, given the text's width.
    [[nodiscard]] int TextOrigin(int textWidth) const;

    IControl* mControl;
    const IParameter* mParameter;
    ITextStyle mStyle;
    IRectangle mRect;
    ITextEntryField mField;
    Step mStep = Step::kNone;
};

} // namespace cindermill
