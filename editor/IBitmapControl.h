#pragma once
// Controls drawn from a frame strip: the bitmap control and the switch.

#include "editor/IControl.h"

namespace cindermill {

// Shows the frame of its strip that its value selects (frame 1 for a one-frame strip).
class IBitmapControl : public IControl {
public:
    // The rectangle is one frame of the strip placed at (x, y).
    IBitmapControl(IEditorDelegate& plugin, int x, int y, int paramIndex, const IBitmapStrip& strip,
                   IBlendMethod blend = kBlendNone);

    bool Draw(IGraphics& graphics) override;

    [[nodiscard]] const IBitmapStrip& Strip() const { return mStrip; }

protected:
    IBitmapStrip mStrip;
};

// Steps through its frames on every press (and double-click), wrapping from the last to the first.
class ISwitchControl : public IBitmapControl {
public:
    using IBitmapControl::IBitmapControl;

    void OnMouseDown(int x, int y, const IMouseKeys& keys) override;
    void OnMouseDoubleClick(int x, int y, const IMouseKeys& keys) override;

private:
    void Step();
};

} // namespace cindermill
