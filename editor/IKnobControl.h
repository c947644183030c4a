#pragma once
// The bases of knobs and of coloured panels.

#include "editor/IControl.h"

namespace cindermill {

enum IKnobDirection : int32_t { kVertical = 0, kHorizontal = 1 };

// A control turned by dragging: gearing is the number of control heights (or widths) a drag covers to
// move the value from 0 to 1.
class IKnobControl : public IControl {
public:
    using IControl::IControl;

    [[nodiscard]] IKnobDirection Direction() const { return mDirection; }
    [[nodiscard]] double Gearing() const { return mGearing; }

protected:
    IKnobDirection mDirection = kVertical;
    double mGearing = 4.0;
};

// A control with a colour of its own; what it draws is up to the class deriving from it.
class IPanelControl : public IControl {
public:
    IPanelControl(IEditorDelegate& plugin, const IRectangle& rect, IArgb colour)
        : IControl(plugin, rect), mColour(colour) {}

    [[nodiscard]] const IArgb& Colour() const { return mColour; }

protected:
    IArgb mColour;
};

} // namespace cindermill
