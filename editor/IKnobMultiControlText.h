#pragma once
// The editor's knob: a frame of a rotary image strip chosen by the value, with the value printed below.

#include "editor/IKnobControl.h"

#include <cstddef>

namespace cindermill {

// Drag vertically to turn (four control heights for the whole range; control or alt ten times finer,
// shift a hundred times), the wheel moves 0.02 per notch (control or alt 0.006, shift 0.001) outside the
// text strip, a control-click that does not move the knob or a double-click toggles between the default
// and the last value the user set, and a click on the text opens a field to type a value. Frame and text show
// the control's value, which is the core's; only a user's action sends a value, and a value that came from
// the plug-in side is never sent back.
class IKnobMultiControlText : public IKnobControl {
public:
    static constexpr std::size_t kLabelSuffixSize = 16;
    static constexpr std::size_t kValueTextSize = 32;

    // The text strip is the bottom style.size pixels of rect; the image takes one frame's size from its
    // top-left corner.
    IKnobMultiControlText(IEditorDelegate& plugin, const IRectangle& rect, int paramIndex,
                          const IBitmapStrip& strip, const ITextStyle& style);

    void OnMouseDown(int x, int y, const IMouseKeys& keys) override;
    void OnMouseUp(int x, int y, const IMouseKeys& keys) override;
    void OnMouseDrag(int x, int y, int dx, int dy, const IMouseKeys& keys) override;
    void OnMouseDoubleClick(int x, int y, const IMouseKeys& keys) override;
    void OnMouseWheel(int x, int y, const IMouseKeys& keys, int steps) override;
    bool Draw(IGraphics& graphics) override;

    [[nodiscard]] const IRectangle& TextRect() const { return mTextRect; }
    [[nodiscard]] const IRectangle& ImageRect() const { return mImageRect; }
    [[nodiscard]] const char* LabelSuffix() const { return mLabelSuffix; }
    // The text the knob prints for its value, as the parameter shows that value (empty without a
    // parameter): the same value its frame shows.
    void FormatValueText(char (&text)[kValueTextSize]) const;

private:
    void ToggleDefault();

    IRectangle mTextRect;
    IRectangle mImageRect;
    IBitmapStrip mStrip;
    char mLabelSuffix[kLabelSuffixSize] = {};
    // The unstepped value the user's last action sent (the toggle returns there), and the other end of
    // the toggle.
    double mGestureValue = 0.0;
    double mReturnValue = 0.0;
    double mReferenceValue = 0.0;
    // A control-press that has not moved the knob: its release toggles the default.
    bool mToggleOnRelease = false;
};

} // namespace cindermill
