#include "editor/ITransferCurveControl.h"

#include "editor/IGraphics.h"
#include "editor/raster/Shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cindermill {
namespace {

constexpr uint32_t kGridColour = 0x1CFFFFFFu;
constexpr uint32_t kUnityColour = 0x38F2E9DCu;
constexpr uint32_t kCurveGlowColour = 0x40FF6B1Fu;
constexpr uint32_t kCurveColour = 0xFFFFB354u;
constexpr uint32_t kLevelLineColour = 0x50F2E9DCu;
constexpr uint32_t kDotGlowColour = 0x60FF6B1Fu;
constexpr uint32_t kDotColour = 0xFFF7F0E6u;

// Below this the signal has no dot (about -60 dBFS).
constexpr float kSilence = 0.001f;

} // namespace

ITransferCurveControl::ITransferCurveControl(IEditorDelegate& plugin, const IRectangle& rect,
                                             std::shared_ptr<ICurveSource> curve,
                                             std::shared_ptr<ILevelSource> levels)
    : IControl(plugin, rect), mCurve(std::move(curve)), mLevels(std::move(levels)) {
    // Nothing to press: clicks reach the panel below.
    SetTargetRect({});
    for (int i = 0; i < ICurveShape::kPoints; ++i) {
        mShape.output[i] = static_cast<float>(-1.0 + 2.0 * i / (ICurveShape::kPoints - 1));
    }
}

double ITransferCurveControl::OutputAt(double input) const {
    const double position = (std::clamp(input, -1.0, 1.0) + 1.0) * 0.5 * (ICurveShape::kPoints - 1);
    const int i = std::min(static_cast<int>(position), ICurveShape::kPoints - 2);
    const double t = position - i;
    return mShape.output[i] + (mShape.output[i + 1] - mShape.output[i]) * t;
}

void ITransferCurveControl::OnIdleTick() {
    ICurveShape shape;
    mCurve->ReadCurve(shape);
    ILevelReading reading;
    mLevels->ReadLevels(reading);
    float level = 0.0f;
    for (int c = 0; c < std::clamp(reading.channels, 1, 2); ++c) {
        level = std::max(level, reading.input[c].peak);
    }
    level = level >= kSilence ? std::min(level, 1.0f) : 0.0f;
    if (!mRead || !(shape == mShape) || level != mLevel) {
        mRead = true;
        mShape = shape;
        mLevel = level;
        MarkDirty(false);
    }
}

bool ITransferCurveControl::Draw(IGraphics& graphics) {
    raster::Bitmap& target = graphics.GetDrawBitmap();
    const IRectangle box = graphics.ToWindow(Rect());
    const raster::ClipRect clip = graphics.DrawClip(box);
    const double scale = graphics.GetScale();
    const double width = box.Width();
    const double height = box.Height();
    const auto rowOf = [&](double output) {
        return box.top + (1.0 - (output / kOutputRange + 1.0) * 0.5) * height;
    };
    const auto inputOf = [&](double column) { return column / width * 2.0 - 1.0; };
    const int hairline = std::max(1, static_cast<int>(std::lround(scale)));

    // Grid: the axes and the full-scale lines.
    const int middleX = box.left + static_cast<int>(std::lround(width * 0.5));
    const int middleY = static_cast<int>(std::lround(rowOf(0.0)));
    raster::BlendRect(target, middleX, box.top, middleX + hairline, box.bottom, kGridColour, clip);
    raster::BlendRect(target, box.left, middleY, box.right, middleY + hairline, kGridColour, clip);
    for (const double level : {-1.0, 1.0}) {
        const int row = static_cast<int>(std::lround(rowOf(level)));
        raster::BlendRect(target, box.left, row, box.right, row + hairline, kGridColour, clip);
    }

    // The straight line of no saturation, and the curve, column by column: each column covers the
    // curve's span across it, widened by the line's thickness.
    const double thickness = 1.6 * scale;
    const double glow = 4.0 * scale;
    for (int x = box.left; x < box.right; ++x) {
        const double column = x - box.left;
        const double unityLeft = rowOf(inputOf(column));
        const double unityRight = rowOf(inputOf(column + 1.0));
        raster::BlendSpan(target, x, static_cast<float>(std::min(unityLeft, unityRight) - 0.5 * scale),
                          static_cast<float>(std::max(unityLeft, unityRight) + 0.5 * scale), kUnityColour,
                          clip);
        const double left = rowOf(OutputAt(inputOf(column)));
        const double right = rowOf(OutputAt(inputOf(column + 1.0)));
        const double top = std::min(left, right);
        const double bottom = std::max(left, right);
        raster::BlendSpan(target, x, static_cast<float>(top - glow * 0.5),
                          static_cast<float>(bottom + glow * 0.5), kCurveGlowColour, clip);
        raster::BlendSpan(target, x, static_cast<float>(top - thickness * 0.5),
                          static_cast<float>(bottom + thickness * 0.5), kCurveColour, clip);
    }

    // The signal's level: a faint line up to the curve and a dot on it.
    if (mLevel > 0.0f) {
        // Kept whole inside the display, at full scale as where the curve leaves it, and on the curve.
        const double glowRadius = 4.5 * scale;
        // The disc's rim is smoothed over half a pixel beyond its radius.
        const double margin = glowRadius + 0.5;
        const double dotX = std::min(box.left + (mLevel + 1.0) * 0.5 * width, box.right - margin);
        const double dotY =
            std::clamp(rowOf(OutputAt(inputOf(dotX - box.left))), box.top + margin, box.bottom - margin);
        const int lineX = static_cast<int>(std::floor(dotX));
        raster::BlendRect(target, lineX, static_cast<int>(std::lround(dotY)), lineX + hairline, middleY,
                          kLevelLineColour, clip);
        raster::BlendRect(target, lineX, middleY, lineX + hairline, static_cast<int>(std::lround(dotY)),
                          kLevelLineColour, clip);
        raster::BlendDisc(target, static_cast<float>(dotX), static_cast<float>(dotY),
                          static_cast<float>(glowRadius), kDotGlowColour, clip);
        raster::BlendDisc(target, static_cast<float>(dotX), static_cast<float>(dotY),
                          static_cast<float>(2.6 * scale), kDotColour, clip);
    }
    return true;
}

} // namespace cindermill
