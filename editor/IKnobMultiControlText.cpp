/*
 * Turns mouse gestures into parameter values for a knob, and paints the matching image frame with
 * the value printed below it. Drags, wheel turns and toggles set the control's value, send it and
 * record it in mGestureValue, which the toggle to the default later uses as its way back. A press
 * comes before its drags and release: it restarts the gesture and decides whether the release may
 * toggle. Drawing only reads the value.
 */
#include "editor/IKnobMultiControlText.h"

#include "core/IEditorDelegate.h"
#include "core/IText.h"
#include "editor/IGraphics.h"
#include "editor/IValueText.h"

#include <cmath>
#include <cstring>
#include <string>

namespace cindermill {
namespace {

// Values this close count as equal, so a rounding difference does not make a knob at its default
// look moved.
constexpr double kToggleTolerance = 2.22045e-10;

// Ten times finer steps: control, or alt where the desktop leaves it to the window (on many Linux
// desktops alt with a drag moves the window instead).
bool FineKeys(const IMouseKeys& keys) {
    return keys.control || keys.alt;
}

} // namespace

IKnobMultiControlText::IKnobMultiControlText(IEditorDelegate& plugin, const IRectangle& rect, int paramIndex,
                                             const IBitmapStrip& strip, const ITextStyle& style)
    : IKnobControl(plugin, rect, paramIndex), mStrip(strip) {
    TextStyle() = style;
    mTextRect = {rect.left, rect.bottom - style.size, rect.right, rect.bottom};
    // A strip without a frame count is taken as one frame, which also keeps the division below
    // from dividing by zero.
    const int frames = strip.frameCount > 0 ? strip.frameCount : 1;
    mImageRect = {rect.left, rect.top, rect.left + strip.width, rect.top + strip.height / frames};
    SetPromptDisabled(false);
    const IParameter* param = plugin.GetParam(paramIndex);
    std::string suffix = " ";
    if (param != nullptr) {
        suffix += param->GetUnitText();
        mReferenceValue = param->NormalizeValue(param->DefaultValue());
    }
    CopyFixedText(mLabelSuffix, suffix);
    // Until the user first acts, both ends of the toggle are the default, so toggling has no other
    // value to return to.
    mGestureValue = mReturnValue = mReferenceValue;
}

void IKnobMultiControlText::OnMouseDown(int x, int y, const IMouseKeys& keys) {
    if (keys.left && mTextRect.Contains(x, y)) {
        PromptForValue(mTextRect);
        return;
    }
    // Control also gives fine steps: a control-press toggles the default only when it is released without
    // having moved the knob.
    mToggleOnRelease = keys.left && keys.control;
    RestartGesture();
    if (!mToggleOnRelease) {
        // A drag of no distance sends the gesture's value at once, so even a press without
        // movement becomes the value the toggle returns to.
        OnMouseDrag(x, y, 0, 0, keys);
    }
}

void IKnobMultiControlText::OnMouseUp(int /*x*/, int /*y*/, const IMouseKeys& /*keys*/) {
    if (mToggleOnRelease) {
        mToggleOnRelease = false;
        ToggleDefault();
    }
}

void IKnobMultiControlText::ToggleDefault() {
    // From 0.7 with a default of 0.5, the first toggle stores 0.7 and goes to 0.5; the next finds
    // the default and goes back to 0.7. What is stored is the user's last value, not one that the
    // plug-in side set since.
    if (std::fabs(Value() - mReferenceValue) > kToggleTolerance) {
        mReturnValue = mGestureValue;
        SetValue(mReferenceValue);
        mGestureValue = mReferenceValue;
    } else {
        SetValue(mReturnValue);
        mGestureValue = mReturnValue;
        mReturnValue = mReferenceValue;
    }
    SendUserValue();
}

void IKnobMultiControlText::OnMouseDrag(int /*x*/, int /*y*/, int dx, int dy, const IMouseKeys& keys) {
    if (dx != 0 || dy != 0) {
        mToggleOnRelease = false;
    }
    double gearing = mGearing;
    if (FineKeys(keys)) {
        gearing *= 10.0;
    } else if (keys.shift) {
        gearing *= 100.0;
    }
    const IRectangle& rect = Rect();
    if (mDirection == kVertical) {
        // Both differences are negative when dragging up, so up raises the value: -10 pixels on a
        // 50 pixel high control with gearing 4 adds 0.05.
        SetValue(GestureValue() +
                 static_cast<double>(dy) / static_cast<double>(rect.top - rect.bottom) / gearing);
    } else {
        SetValue(GestureValue() +
                 static_cast<double>(dx) / static_cast<double>(rect.right - rect.left) / gearing);
    }
    SendUserValue();
    mGestureValue = GestureValue();
}

void IKnobMultiControlText::OnMouseDoubleClick(int x, int y, const IMouseKeys& /*keys*/) {
    if (mTextRect.Contains(x, y)) {
        PromptForValue(mTextRect);
        return;
    }
    ToggleDefault();
}

void IKnobMultiControlText::OnMouseWheel(int x, int y, const IMouseKeys& keys, int steps) {
    double step = 0.02;
    if (FineKeys(keys)) {
        step = 0.006;
    } else if (keys.shift) {
        step = 0.001;
    }
    // Over the text strip the notches are ignored and the present value is sent; elsewhere two
    // notches with control add 0.012.
    SetValue(mTextRect.Contains(x, y) ? Value() : GestureValue() + steps * step);
    SendUserValue();
    mGestureValue = GestureValue();
}

void IKnobMultiControlText::FormatValueText(char (&text)[kValueTextSize]) const {
    text[0] = '\0';
    const IParameter* param = GetPlugin().GetParam(ParamIndex());
    if (param != nullptr) {
        FormatPlainValueText(*param, param->AppliedValueOfNormalized(Value()), text, sizeof(text));
    }
}

bool IKnobMultiControlText::Draw(IGraphics& graphics) {
    // The frame and the text show one value, the control's; drawing never sends anything to the plug-in
    // (only a user's action does, through its own push).
    const int frame = IGraphics::FrameForValue(Value(), mStrip.frameCount);
    graphics.DrawBitmapFrame(mStrip, mImageRect, frame, &Blend());
    char text[kValueTextSize];
    FormatValueText(text);
    if (text[0] != '\0' && !IsGreyed()) {
        const std::size_t length = std::strlen(text);
        // One byte is kept for the terminator that strncat adds: 29 characters leave room for 2.
        const std::size_t room = sizeof(text) - 1 - length;
        std::strncat(text, mLabelSuffix, room);
        graphics.DrawText(TextStyle(), text, mTextRect);
    }
    return true;
}

} // namespace cindermill
