#pragma once
// The transfer curve: the output the saturation gives each input level at the current settings, drawn
// over a faint grid and the straight line of no saturation, with a dot where the signal's present level
// meets the curve. It reads its sources on the editor's timer (so it follows automation) and asks for a
// redraw only when the curve or the dot moved.

#include "editor/IControl.h"
#include "editor/IMeterSources.h"

#include <memory>

namespace cindermill {

class ITransferCurveControl : public IControl {
public:
    // Inputs from -1 to 1 across the width; outputs from -kOutputRange to kOutputRange up the height.
    static constexpr double kOutputRange = 1.25;

    ITransferCurveControl(IEditorDelegate& plugin, const IRectangle& rect,
                          std::shared_ptr<ICurveSource> curve, std::shared_ptr<ILevelSource> levels);

    void OnIdleTick() override;
    bool Draw(IGraphics& graphics) override;

    [[nodiscard]] const ICurveShape& Shape() const { return mShape; }
    // The input level the dot marks (linear, before the input gain; 0 without a signal).
    [[nodiscard]] float MarkedLevel() const { return mLevel; }
    // The curve's output at an input from -1 to 1, interpolated between its points.
    [[nodiscard]] double OutputAt(double input) const;

private:
    std::shared_ptr<ICurveSource> mCurve;
    std::shared_ptr<ILevelSource> mLevels;
    ICurveShape mShape;
    float mLevel = 0.0f;
    bool mRead = false;
};

} // namespace cindermill
