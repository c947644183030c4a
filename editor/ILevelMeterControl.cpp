/*
 * Shows the levels of one side, input or output, as bars with a falling peak-hold line, a clip
 * light and a number. Each idle tick reads the source, converts the levels to decibels and builds
 * a new mShown from the last one; the control is marked dirty only if the two differ. Drawing
 * works from mShown alone, so a repaint between ticks shows the same picture. A left click resets
 * the light and the held peaks.
 */
#include "editor/ILevelMeterControl.h"

#include "editor/IGraphics.h"
#include "editor/raster/Shapes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace cindermill {
namespace {

// The meter's colours (0xAARRGGBB): the artwork's embers.
constexpr uint32_t kPeakColour = 0xFFA8380Eu;
constexpr uint32_t kRmsColour = 0xFFFFA64Au;
constexpr uint32_t kOverColour = 0xFFFF4A2Eu;
constexpr uint32_t kHoldColour = 0xFFF2E9DCu;
constexpr uint32_t kClipOffColour = 0xFF3A1712u;
constexpr uint32_t kClipOnColour = 0xFFFF3B1Fu;
constexpr uint32_t kClipGlowColour = 0x80FFB080u;

double ToDb(float amplitude) {
    // Written as a negated comparison so that NaN takes this branch too, as zero and negative
    // input do; the logarithm then sees positive values only. An amplitude of 0.5 gives about -6
    // dB.
    if (!(amplitude > 0.0f)) {
        return -1000.0;
    }
    return 20.0 * std::log10(static_cast<double>(amplitude));
}

} // namespace

ILevelMeterControl::ILevelMeterControl(IEditorDelegate& plugin, const IRectangle& rect,
                                       std::shared_ptr<ILevelSource> source, Side side,
                                       const ITextStyle& style)
    : IControl(plugin, rect), mSource(std::move(source)), mSide(side), mNumberStyle(style) {
    mNumberStyle.size = kNumberHeight - 1;
    mNumberStyle.align = kAlignCenter;
    // The size has just changed, so a font cached for the copied style must not be reused.
    mNumberStyle.cachedFont = nullptr;
}

double ILevelMeterControl::Position(double db) {
    return std::clamp((db - kFloorDb) / (kCeilingDb - kFloorDb), 0.0, 1.0);
}

IRectangle ILevelMeterControl::BarArea() const {
    const IRectangle& r = Rect();
    return {r.left, r.top + kClipLightHeight + kGap, r.right, r.bottom - kNumberHeight - kGap};
}

void ILevelMeterControl::OnMouseDown(int /*x*/, int /*y*/, const IMouseKeys& keys) {
    if (!keys.left) {
        return;
    }
    mShown.clipped = false;
    for (int c = 0; c < 2; ++c) {
        // The hold drops to the present peak with no ticks left, so it starts falling on the next
        // tick if the level is lower by then.
        mShown.heldDb[c] = mShown.peakDb[c];
        mHoldTicks[c] = 0;
    }
    MarkDirty(false);
}

void ILevelMeterControl::OnIdleTick() {
    ILevelReading reading;
    mSource->ReadLevels(reading);
    const IChannelLevel* levels = mSide == Side::kInput ? reading.input : reading.output;
    const double frameRate = GetGraphics() != nullptr ? GetGraphics()->GetFrameRate() : 30.0;
    // Time is counted in idle ticks, rounded to the nearest: 1.5 seconds at 25 ticks a second
    // would be 38.
    const int holdTicks = static_cast<int>(kHoldSeconds * frameRate + 0.5);
    const double holdFall = kHoldFallDbPerSecond / frameRate;
    Shown next = mShown;
    // Keeps the channel count within the two entries that the arrays and the drawing handle, even
    // if the source reports none.
    next.channels = std::clamp(reading.channels, 1, 2);
    for (int c = 0; c < 2; ++c) {
        const IChannelLevel level = c < next.channels ? levels[c] : IChannelLevel{};
        next.peakDb[c] = std::max(ToDb(level.peak), kSilentDb);
        next.rmsDb[c] = std::max(ToDb(level.rms), kSilentDb);
        // Equality counts as a new peak, so a steady level keeps renewing its hold. Once the level
        // drops, the line waits for the ticks to run out, then falls by holdFall a tick, but not
        // below the present peak.
        if (next.peakDb[c] >= next.heldDb[c]) {
            next.heldDb[c] = next.peakDb[c];
            mHoldTicks[c] = holdTicks;
        } else if (mHoldTicks[c] > 0) {
            --mHoldTicks[c];
        } else {
            next.heldDb[c] = std::max(next.heldDb[c] - holdFall, next.peakDb[c]);
        }
    }
    // Once lit, the light stays on through later readings without clipping, until a click clears
    // it.
    next.clipped = mShown.clipped || (mSide == Side::kInput ? reading.inputClipped : reading.outputClipped);
    // The hold countdown is kept outside mShown, so waiting ticks alone cause no repaint.
    if (!(next == mShown)) {
        mShown = next;
        MarkDirty(false);
    }
}

void ILevelMeterControl::DrawBar(IGraphics& graphics, const IRectangle& bar, int channel) {
    // Whole window pixels for every edge, so that the bars stay sharp at any scale.
    raster::Bitmap& target = graphics.GetDrawBitmap();
    const IRectangle box = graphics.ToWindow(bar);
    const raster::ClipRect clip = graphics.DrawClip(box);
    const auto rowOf = [&box](double db) {
        // Rows count downwards: with the bottom at 210 and a height of 200, position 0.25 is row
        // 160.
        return box.bottom - static_cast<int>(std::lround(Position(db) * box.Height()));
    };
    const int zeroRow = rowOf(0.0);
    const auto fill = [&](int top, uint32_t colour) {
        if (top >= box.bottom) {
            return;
        }
        // Above 0 dBFS the bar turns red.
        raster::BlendRect(target, box.left, std::max(top, zeroRow), box.right, box.bottom, colour, clip);
        // With zeroRow at 40 and top at 25, the given colour fills from row 40 down and the over
        // colour fills rows 25 to 39.
        if (top < zeroRow) {
            raster::BlendRect(target, box.left, top, box.right, zeroRow, kOverColour, clip);
        }
    };
    // The order matters: the RMS bar is painted over the peak bar, which stays visible only above
    // it.
    fill(rowOf(mShown.peakDb[channel]), kPeakColour);
    fill(rowOf(mShown.rmsDb[channel]), kRmsColour);
    if (mShown.heldDb[channel] > kFloorDb) {
        const int line = std::max(1, static_cast<int>(std::lround(graphics.GetScale())));
        // Centres the line on its row, but keeps it from starting above the bar when the hold is
        // at the ceiling.
        const int top = std::max(box.top, rowOf(mShown.heldDb[channel]) - line / 2);
        raster::BlendRect(target, box.left, top, box.right, top + line, kHoldColour, clip);
    }
}

bool ILevelMeterControl::Draw(IGraphics& graphics) {
    const IRectangle& r = Rect();
    raster::Bitmap& target = graphics.GetDrawBitmap();
    // The clip light.
    const IRectangle light = graphics.ToWindow({r.left, r.top, r.right, r.top + kClipLightHeight});
    const raster::ClipRect lightClip = graphics.DrawClip(light);
    raster::BlendRect(target, light.left, light.top, light.right, light.bottom,
                      mShown.clipped ? kClipOnColour : kClipOffColour, lightClip);
    if (mShown.clipped) {
        const int inset = std::max(1, static_cast<int>(std::lround(graphics.GetScale())));
        raster::BlendRect(target, light.left + inset, light.top + inset, light.right - inset,
                          light.top + 2 * inset, kClipGlowColour, lightClip);
    }
    // The bars, one per channel with a gap of a third of a bar between them.
    const IRectangle area = BarArea();
    if (mShown.channels == 1) {
        DrawBar(graphics, area, 0);
    } else {
        const int width = area.Width();
        // Three sevenths each leave one seventh for the gap: a width of 35 gives bars of 15 and a
        // gap of 5. The second bar is placed from the right edge, so rounding only widens the gap.
        const int bar = (width * 3) / 7;
        DrawBar(graphics, {area.left, area.top, area.left + bar, area.bottom}, 0);
        DrawBar(graphics, {area.right - bar, area.top, area.right, area.bottom}, 1);
    }
    // The held peak of the louder channel, in dB.
    double held = mShown.heldDb[0];
    if (mShown.channels > 1) {
        held = std::max(held, mShown.heldDb[1]);
    }
    char text[16] = "-inf";
    if (held > kFloorDb) {
        // Rounding comes before the choice of decimals, so 9.96 prints as "10", not "10.0". The
        // zero test turns a negative zero, as from -0.04, into plain "0.0".
        const double rounded = std::round(held * 10.0) / 10.0;
        const auto result = std::to_chars(text, text + sizeof(text) - 1, rounded == 0.0 ? 0.0 : rounded,
                                          std::chars_format::fixed, std::fabs(rounded) < 10.0 ? 1 : 0);
        *result.ptr = '\0';
    }
    // The test uses the unrounded peak, so 0.04 dB prints as "0.0" but already takes the warning
    // colour.
    mNumberStyle.colour = mShown.clipped || held > 0.0 ? IArgb{255, 255, 96, 64} : IArgb{255, 236, 229, 219};
    graphics.DrawText(mNumberStyle, text, {r.left, r.bottom - kNumberHeight, r.right, r.bottom});
    return true;
}

} // namespace cindermill
