// The level meters and the transfer curve, on a level source the test sets: what they show, the clip
// light that holds until clicked, the held peak, and that a tick redraws only what changed.
#include "editor/ILevelMeterControl.h"
#include "editor/ITransferCurveControl.h"
#include "effect/Cindermill.h"
#include "tests/editor/EditorBench.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace cindermill::test {
namespace {

class FixedLevels final : public ILevelSource {
public:
    void ReadLevels(ILevelReading& out) override { out = reading; }
    void SetBoth(double peakDb, double rmsDb) {
        for (int c = 0; c < 2; ++c) {
            reading.input[c] = reading.output[c] = {Amplitude(peakDb), Amplitude(rmsDb)};
        }
        reading.inputClipped = reading.outputClipped = peakDb > 0.0;
    }
    static float Amplitude(double db) {
        return db <= -200.0 ? 0.0f : static_cast<float>(std::pow(10.0, db / 20.0));
    }

    ILevelReading reading;
};

class FixedCurve final : public ICurveSource {
public:
    void ReadCurve(ICurveShape& out) override { out = shape; }
    ICurveShape shape;
};

struct MeterBench : EditorBench {
    MeterBench() {
        levels = std::make_shared<FixedLevels>();
        curve = std::make_shared<FixedCurve>();
        for (int i = 0; i < ICurveShape::kPoints; ++i) {
            curve->shape.output[i] =
                static_cast<float>(std::tanh(2.0 * (-1.0 + 2.0 * i / (ICurveShape::kPoints - 1))));
        }
        input = Add<ILevelMeterControl>(IRectangle{300, 40, 322, 126}, levels,
                                        ILevelMeterControl::Side::kInput, ITextStyle("Ubuntu", 12, IArgb{}));
        transfer = Add<ITransferCurveControl>(IRectangle{330, 42, 420, 124}, curve, levels);
        output =
            Add<ILevelMeterControl>(IRectangle{428, 40, 450, 126}, levels, ILevelMeterControl::Side::kOutput,
                                    ITextStyle("Ubuntu", 12, IArgb{}));
        Attach();
        graphics->RunTimerTick();
    }
    // Ticks for the given seconds at the editor's frame rate.
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * graphics->GetFrameRate()); ++i) {
            graphics->RunTimerTick();
        }
    }

    std::shared_ptr<FixedLevels> levels;
    std::shared_ptr<FixedCurve> curve;
    ILevelMeterControl* input = nullptr;
    ITransferCurveControl* transfer = nullptr;
    ILevelMeterControl* output = nullptr;
};

TEST(MeterTest, TheMetersShowTheLevelsAndTheCurveMarksTheInputsPeak) {
    MeterBench bench;
    bench.levels->SetBoth(-6.0, -9.0);
    bench.graphics->RunTimerTick();
    for (ILevelMeterControl* meter : {bench.input, bench.output}) {
        EXPECT_NEAR(meter->PeakDb(0), -6.0, 1e-4);
        EXPECT_NEAR(meter->RmsDb(1), -9.0, 1e-4);
        EXPECT_NEAR(meter->HeldDb(1), -6.0, 1e-4);
        EXPECT_FALSE(meter->ClipLit());
    }
    EXPECT_NEAR(bench.transfer->MarkedLevel(), std::pow(10.0, -6.0 / 20.0), 1e-6);
    EXPECT_NEAR(bench.transfer->OutputAt(0.5), std::tanh(1.0), 1e-3);
    // The bars' tops are where the levels stand: -6 dB of -48..+6 is 7/9 of the height, in whole pixels.
    const IRectangle bars = bench.input->BarArea();
    const raster::Bitmap& drawn = bench.graphics->GetDrawBitmap();
    const int left = bars.left + 2;
    const int peakRow = bars.bottom - static_cast<int>(std::lround(7.0 / 9.0 * bars.Height()));
    EXPECT_EQ(drawn.Pixel(left, peakRow + 2), 0xFFA8380Eu) << "the peak's part of the bar";
    EXPECT_EQ(drawn.Pixel(left, bars.bottom - 1), 0xFFFFA64Au) << "the RMS part";
}

TEST(MeterTest, AClipLightHoldsUntilClickedAndTheHeldPeakFallsAfterItsHold) {
    MeterBench bench;
    bench.levels->SetBoth(0.1, -3.0);
    bench.graphics->RunTimerTick();
    EXPECT_TRUE(bench.input->ClipLit());
    EXPECT_TRUE(bench.output->ClipLit());
    // The level drops; the lights stay, the held peak stays for its hold time, then falls.
    bench.levels->SetBoth(-30.0, -33.0);
    bench.Run(1.0);
    EXPECT_TRUE(bench.input->ClipLit());
    EXPECT_NEAR(bench.input->HeldDb(0), 0.1, 1e-4);
    bench.Run(1.5);
    EXPECT_LT(bench.input->HeldDb(0), 0.1 - 5.0);
    EXPECT_GE(bench.input->HeldDb(0), -30.0);
    // A click on the input meter clears its light only.
    bench.graphics->OnMouseDown(311, 60, Left());
    bench.graphics->OnMouseUp(311, 60, Left());
    bench.graphics->RunTimerTick();
    EXPECT_FALSE(bench.input->ClipLit());
    EXPECT_TRUE(bench.output->ClipLit());
    // Silence: the bars fall to the floor.
    bench.levels->SetBoth(-1000.0, -1000.0);
    bench.Run(5.0);
    EXPECT_LE(bench.input->PeakDb(0), ILevelMeterControl::kFloorDb);
    EXPECT_LE(bench.input->HeldDb(0), ILevelMeterControl::kFloorDb);
    EXPECT_EQ(bench.transfer->MarkedLevel(), 0.0f);
}

TEST(MeterTest, AMonoReadingShowsOneBarAcrossTheMeter) {
    MeterBench bench;
    bench.levels->SetBoth(-6.0, -9.0);
    bench.levels->reading.channels = 1;
    bench.graphics->RunTimerTick();
    EXPECT_NEAR(bench.input->PeakDb(0), -6.0, 1e-4);
    EXPECT_EQ(bench.input->PeakDb(1), ILevelMeterControl::kSilentDb) << "no second channel";
    // The bar fills the whole width, where the two bars of a stereo reading leave a gap in the middle.
    const IRectangle bars = bench.input->BarArea();
    const int middle = (bars.left + bars.right) / 2;
    EXPECT_EQ(bench.graphics->GetDrawBitmap().Pixel(middle, bars.bottom - 1), 0xFFFFA64Au);
}

TEST(MeterTest, ATickRedrawsOnlyTheDisplayAndNothingWhenNothingMoved) {
    MeterBench bench;
    bench.graphics->ClearPaintedAreas();
    bench.graphics->RunTimerTick();
    EXPECT_TRUE(bench.graphics->PaintedAreas().empty()) << "silence that stays draws nothing";
    bench.levels->SetBoth(-12.0, -15.0);
    const IRectangle area = bench.graphics->RunTimerTick();
    EXPECT_EQ(area, (IRectangle{300, 40, 450, 126})) << "the meters and the curve, not the panel";
    // A change of the curve alone redraws the curve alone.
    bench.graphics->RunTimerTick();
    bench.curve->shape.output[0] = 0.5f;
    EXPECT_EQ(bench.graphics->RunTimerTick(), (IRectangle{330, 42, 420, 124}));
}

// The effect's levels: a block's peaks reach the publication, and while the host bypass rests the
// effect they fall as in silence.
TEST(MeterTest, TheEffectPublishesItsLevelsAndTheyFallWhileTheHostBypassRestsIt) {
    CindermillCore effect;
    effect.SetSampleRate(48000.0);
    effect.SetMaxBlockSize(512);
    effect.OnReset();
    std::vector<double> left(512), right(512);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = right[i] =
            0.5 * std::sin(2.0 * 3.14159265358979323846 * static_cast<double>(i % 48) / 48.0);
    }
    double* inputs[] = {left.data(), right.data()};
    std::vector<double> outLeft(512), outRight(512);
    double* outputs[] = {outLeft.data(), outRight.data()};
    const auto peakIn = [&] {
        dsp::LevelPublication::Side in;
        dsp::LevelPublication::Side out;
        effect.Effect().Levels().Read(in, out);
        return in.peak[0];
    };
    for (int block = 0; block < 10; ++block) {
        effect.AttachDoubleInputs(0, 2, inputs);
        effect.AttachDoubleOutputs(0, 2, outputs);
        effect.RunBlock(512, ISampleFormat::kFloat64);
    }
    EXPECT_NEAR(peakIn(), 0.5f, 1e-6);
    effect.SetBypassed(true);
    for (int block = 0; block < 94 * 3; ++block) { // three seconds
        effect.AttachDoubleInputs(0, 2, inputs);
        effect.AttachDoubleOutputs(0, 2, outputs);
        effect.RunBlock(512, ISampleFormat::kFloat64);
    }
    EXPECT_LT(peakIn(), 0.5f * std::pow(10.0f, -50.0f / 20.0f))
        << "20 dB a second, once the crossfade is over";
}

} // namespace
} // namespace cindermill::test
