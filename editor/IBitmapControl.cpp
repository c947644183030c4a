/*
 * Draws a control as one frame of a strip, picked by its value, and steps a switch through those
 * frames on each press, sending every new value to the plug-in core.
 */
#include "editor/IBitmapControl.h"

#include "editor/IGraphics.h"

namespace cindermill {

IBitmapControl::IBitmapControl(IEditorDelegate& plugin, int x, int y, int paramIndex,
                               const IBitmapStrip& strip, IBlendMethod blend)
    : IControl(plugin, strip.FrameRectangleAt(x, y), paramIndex, IBlendMode{blend, 1.0f}), mStrip(strip) {}

bool IBitmapControl::Draw(IGraphics& graphics) {
    const int frame = IGraphics::FrameForValue(Value(), mStrip.frameCount);
    return graphics.DrawBitmapFrame(mStrip, Rect(), frame, &Blend());
}

void ISwitchControl::OnMouseDown(int /*x*/, int /*y*/, const IMouseKeys& /*keys*/) {
    Step();
}

void ISwitchControl::OnMouseDoubleClick(int /*x*/, int /*y*/, const IMouseKeys& /*keys*/) {
    Step();
}

void ISwitchControl::Step() {
    // Frames are spread evenly over 0..1, so four frames give a step of 1/3. With fewer than two,
    // the value flips between 0 and 1 and nothing is divided by zero.
    const double step = mStrip.frameCount >= 2 ? 1.0 / (mStrip.frameCount - 1) : 1.0;
    double value = Value() + step;
    // The margin keeps a sum that rounding leaves just above 1 on the last frame instead of
    // wrapping early.
    if (value > 1.001) {
        value = 0.0;
    }
    SetValue(value);
    SendUserValue();
}

} // namespace cindermill
