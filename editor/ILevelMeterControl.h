#pragma once
// A level meter of one side (input or output): a bar per channel with the RMS level bright inside the
// peak, a line at the held peak, a clip light above that holds until clicked, and the held peak in dB
// below. It reads its level source on the editor's timer and asks for a redraw only when what it shows
// changed.

#include "editor/IControl.h"
#include "editor/IMeterSources.h"

#include <memory>

namespace cindermill {

class ILevelMeterControl : public IControl {
public:
    enum class Side { kInput, kOutput };

    static constexpr double kFloorDb = -48.0;
    static constexpr double kCeilingDb = 6.0;
    // What the meter shows for silence (below the floor).
    static constexpr double kSilentDb = kFloorDb - 1.0;
    // The held peak stays this long, then falls.
    static constexpr double kHoldSeconds = 1.5;
    static constexpr double kHoldFallDbPerSecond = 20.0;
    // Logical units of the clip light at the top and of the number at the bottom.
    static constexpr int kClipLightHeight = 6;
    static constexpr int kGap = 3;
    static constexpr int kNumberHeight = 11;

    // rect holds the light, the bars and the number; style is the number's (its size is ignored: the
    // number is drawn at kNumberHeight - 1).
    ILevelMeterControl(IEditorDelegate& plugin, const IRectangle& rect, std::shared_ptr<ILevelSource> source,
                       Side side, const ITextStyle& style);

    // A click anywhere on the meter clears its clip light and held peaks.
    void OnMouseDown(int x, int y, const IMouseKeys& keys) override;
    // Reads the source; marks the meter for redrawing when what it shows changed.
    void OnIdleTick() override;
    bool Draw(IGraphics& graphics) override;

    [[nodiscard]] bool ClipLit() const { return mShown.clipped; }
    // What the bars show, in dB (kSilentDb for silence).
    [[nodiscard]] double PeakDb(int channel) const { return mShown.peakDb[Index(channel)]; }
    [[nodiscard]] double RmsDb(int channel) const { return mShown.rmsDb[Index(channel)]; }
    [[nodiscard]] double HeldDb(int channel) const { return mShown.heldDb[Index(channel)]; }
    // The bars' area (logical units).
    [[nodiscard]] IRectangle BarArea() const;
    // Where a level in dB stands in the bars (0 at the floor, 1 at the ceiling).
    [[nodiscard]] static double Position(double db);

private:
    struct Shown {
        int channels = 2;
        double peakDb[2] = {kSilentDb, kSilentDb};
        double rmsDb[2] = {kSilentDb, kSilentDb};
        double heldDb[2] = {kSilentDb, kSilentDb};
        bool clipped = false;
        bool operator==(const Shown&) const = default;
    };
    static int Index(int channel) { return channel == 1 ? 1 : 0; }
    void DrawBar(IGraphics& graphics, const IRectangle& bar, int channel);

    std::shared_ptr<ILevelSource> mSource;
    Side mSide;
    Shown mShown;
    // Ticks left before each held peak starts falling.
    int mHoldTicks[2] = {};
    ITextStyle mNumberStyle;
};

} // namespace cindermill
