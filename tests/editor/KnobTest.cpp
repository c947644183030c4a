// The knob with value text, driven through the graphics context.
#include "editor/IKnobMultiControlText.h"
#include "editor/IValueText.h"
#include "tests/editor/EditorBench.h"

#include <gtest/gtest.h>

namespace cindermill::test {
namespace {

// Frame k of the test strip is filled with colour 0xFF000000 + k, so a drawn pixel tells the frame.
std::vector<uint32_t> NumberedFrames() {
    std::vector<uint32_t> colours;
    for (uint32_t k = 1; k <= 101; ++k) {
        colours.push_back(0xFF000000u + k);
    }
    return colours;
}

ITextStyle KnobStyle() {
    ITextStyle style("Ubuntu", 16, IArgb{255, 255, 255, 255});
    return style;
}

// A knob of the editor's size, 64 x 82 at (28, 68), on "In Gain" unless told otherwise.
struct KnobBench : EditorBench {
    explicit KnobBench(int param = kInGain) : strip(64, 64, NumberedFrames()) {
        knob = Add<IKnobMultiControlText>(IRectangle{28, 68, 92, 150}, param, strip.strip, KnobStyle());
        Attach();
        graphics->RunTimerTick();
        graphics->RunTimerTick();
        effect.reported.clear();
    }

    void Drag(int dy, const IMouseKeys& modifiers) {
        IMouseKeys keys = modifiers;
        keys.left = true;
        graphics->OnMouseDown(60, 100, keys);
        graphics->OnMouseDrag(60, 100 + dy, keys);
        graphics->OnMouseUp(60, 100 + dy, keys);
    }
    void ControlClick() {
        IMouseKeys keys = Left();
        keys.control = true;
        graphics->OnMouseDown(60, 100, keys);
        graphics->OnMouseUp(60, 100, keys);
    }
    [[nodiscard]] uint32_t FrameShown() const {
        return graphics->GetDrawBitmap().Pixel(30, 70) - 0xFF000000u;
    }

    TestStrip strip;
    IKnobMultiControlText* knob = nullptr;
};

TEST(KnobTest, ItsRectanglesFollowTheTextSizeAndTheFrame) {
    KnobBench bench;
    EXPECT_EQ(bench.knob->TextRect(), (IRectangle{28, 134, 92, 150}));
    EXPECT_EQ(bench.knob->ImageRect(), (IRectangle{28, 68, 92, 132}));
    EXPECT_STREQ(bench.knob->LabelSuffix(), " dB");
    EXPECT_FALSE(bench.knob->IsPromptDisabled());
}

TEST(KnobTest, AnEightyTwoPixelDragMovesAQuarterAndModifiersGearItDown) {
    struct Case {
        bool control;
        bool alt;
        bool shift;
        double change;
    };
    // Control and alt are the same fine step (alt is often the desktop's), shift the finest.
    for (const Case& c :
         {Case{false, false, false, 0.25}, Case{false, true, false, 0.025}, Case{true, false, false, 0.025},
          Case{false, false, true, 0.0025}, Case{false, true, true, 0.025}, Case{true, false, true, 0.025}}) {
        KnobBench bench;
        IMouseKeys keys;
        keys.control = c.control;
        keys.alt = c.alt;
        keys.shift = c.shift;
        bench.Drag(-82, keys);
        EXPECT_NEAR(bench.knob->Value(), 0.5 + c.change, 1e-12)
            << "control " << c.control << " alt " << c.alt << " shift " << c.shift;
        EXPECT_NEAR(bench.effect.GetParam(kInGain)->GetNormalizedValue(), 0.5 + c.change, 1e-4);
        EXPECT_EQ(bench.effect.gestures, std::vector<int>{kInGain}) << "begin and end frame the drag";
    }
    KnobBench bench;
    bench.Drag(400, {});
    EXPECT_DOUBLE_EQ(bench.knob->Value(), 0.0) << "clamped at the bottom";
}

TEST(KnobTest, TheWheelMovesTheKnobButNotOverTheText) {
    KnobBench bench;
    bench.graphics->OnMouseWheel(60, 100, {}, 3);
    EXPECT_NEAR(bench.knob->Value(), 0.56, 1e-12);
    IMouseKeys alt;
    alt.alt = true;
    bench.graphics->OnMouseWheel(60, 100, alt, -1);
    EXPECT_NEAR(bench.knob->Value(), 0.554, 1e-12);
    IMouseKeys control;
    control.control = true;
    bench.graphics->OnMouseWheel(60, 100, control, 1);
    EXPECT_NEAR(bench.knob->Value(), 0.56, 1e-12);
    IMouseKeys shift;
    shift.shift = true;
    bench.graphics->OnMouseWheel(60, 100, shift, -2);
    EXPECT_NEAR(bench.knob->Value(), 0.558, 1e-12);
    bench.graphics->OnMouseWheel(60, 100, control, -1);
    EXPECT_NEAR(bench.knob->Value(), 0.552, 1e-12);
    const std::size_t reports = bench.effect.reported.size();
    bench.graphics->OnMouseWheel(60, 140, {}, 5);
    EXPECT_NEAR(bench.knob->Value(), 0.552, 1e-12);
    EXPECT_EQ(bench.effect.reported.size(), reports + 1) << "the value is still sent";
    // Each turn reaches the host inside a gesture of its own.
    EXPECT_EQ(bench.effect.gestures, std::vector<int>(6, kInGain));
    EXPECT_TRUE(bench.effect.openGestures.empty());
}

// "Saturation Mode" takes four whole values: a pixel of drag (0.25 / 82 of the range) moves the core by
// nothing, but the pixels of one drag add up to a step; the knob shows the core's value all the while.
TEST(KnobTest, OnASteppedParameterTheKnobShowsTheCoresValueAndFineDragsAddUp) {
    KnobBench bench(kPresetSat);
    const IParameter& mode = *bench.effect.GetParam(kPresetSat);
    bench.graphics->OnMouseDown(60, 100, Left());
    int firstStepAt = 0;
    for (int pixels = 1; pixels <= 60; ++pixels) {
        bench.graphics->OnMouseDrag(60, 100 - pixels, Left());
        ASSERT_EQ(bench.knob->Value(), mode.GetNormalizedValue()) << pixels << " pixels";
        bench.graphics->RunTimerTick();
        ASSERT_EQ(bench.FrameShown(),
                  static_cast<uint32_t>(IGraphics::FrameForValue(mode.GetNormalizedValue(), 101)))
            << pixels << " pixels: the frame shows the core's value";
        if (firstStepAt == 0 && mode.IntValue() == 1) {
            firstStepAt = pixels;
        }
    }
    // Half a step (1/6 of the range) is 54.67 pixels away.
    EXPECT_EQ(firstStepAt, 55);
    char text[IKnobMultiControlText::kValueTextSize];
    bench.knob->FormatValueText(text);
    EXPECT_STREQ(text, "1");
    // The host heard each value as the control sent it, unstepped, inside the press's gesture.
    ASSERT_FALSE(bench.effect.reported.empty());
    EXPECT_NEAR(bench.effect.reported.back().normalized, 60 * 0.25 / 82, 1e-12);
    bench.graphics->OnMouseUp(60, 40, Left());
    EXPECT_EQ(bench.effect.gestures, std::vector<int>{kPresetSat});

    // A new press starts from the core's value, not from the last drag's remainder: 50 pixels down from
    // 1/3 stay within half a step of it.
    bench.graphics->OnMouseDown(60, 100, Left());
    bench.graphics->OnMouseDrag(60, 150, Left());
    bench.graphics->OnMouseUp(60, 150, Left());
    EXPECT_EQ(mode.IntValue(), 1);
    EXPECT_EQ(bench.knob->Value(), mode.GetNormalizedValue());
}

TEST(KnobTest, TheWheelDuringAPressStaysInsideThePressGesture) {
    KnobBench bench;
    bench.graphics->OnMouseDown(60, 100, Left());
    bench.graphics->OnMouseWheel(60, 100, {}, 1);
    bench.graphics->OnMouseUp(60, 100, Left());
    EXPECT_EQ(bench.effect.gestures, std::vector<int>{kInGain});
    EXPECT_TRUE(bench.effect.openGestures.empty());
}

TEST(KnobTest, ControlClickTogglesBetweenTheDefaultAndTheLastGesture) {
    KnobBench bench;
    bench.ControlClick();
    EXPECT_DOUBLE_EQ(bench.knob->Value(), 0.5) << "at the default the return value is the default itself";

    bench.Drag(-82, {});
    EXPECT_DOUBLE_EQ(bench.knob->Value(), 0.75);
    bench.ControlClick();
    EXPECT_DOUBLE_EQ(bench.knob->Value(), 0.5);
    bench.ControlClick();
    EXPECT_DOUBLE_EQ(bench.knob->Value(), 0.75);

    // Automation moves the knob; the toggle still returns to where the user left it.
    bench.effect.ChangeParameter(kInGain, 0.2, IChangeOrigin::kHostAutomation);
    bench.graphics->RunTimerTick();
    EXPECT_DOUBLE_EQ(bench.knob->Value(), 0.2);
    bench.ControlClick();
    EXPECT_DOUBLE_EQ(bench.knob->Value(), 0.5);
    // A double-click on the body (press, release, double-click) toggles the same way.
    bench.graphics->OnMouseDown(60, 100, Left());
    bench.graphics->OnMouseUp(60, 100, Left());
    bench.graphics->OnMouseDoubleClick(60, 100, Left());
    EXPECT_DOUBLE_EQ(bench.knob->Value(), 0.75);
    EXPECT_NEAR(bench.effect.GetParam(kInGain)->Value(), 12.0, 1e-9);

    // A control-press that drags is a fine drag, and its release toggles nothing; the toggle, when it
    // comes, is inside the press's gesture.
    IMouseKeys control = Left();
    control.control = true;
    bench.effect.gestures.clear();
    bench.Drag(-82, control);
    EXPECT_NEAR(bench.knob->Value(), 0.775, 1e-12);
    bench.effect.gestures.clear();
    bench.ControlClick();
    EXPECT_DOUBLE_EQ(bench.knob->Value(), 0.5);
    EXPECT_EQ(bench.effect.gestures, std::vector<int>{kInGain});
    EXPECT_TRUE(bench.effect.openGestures.empty());
}

TEST(KnobTest, APressOrDoubleClickOnTheTextOpensAFieldOverIt) {
    KnobBench bench;
    bench.effect.ChangeParameter(kInGain, -6.04, IChangeOrigin::kPresetText);
    bench.graphics->OnMouseDown(40, 140, Left());
    ASSERT_EQ(bench.graphics->TextEntries().size(), 1u);
    EXPECT_EQ(bench.graphics->TextEntries()[0].rect, bench.knob->TextRect());
    EXPECT_EQ(bench.graphics->TextEntries()[0].initialText, "-6.04");
    bench.graphics->TypeIntoTextEntry("-1.5");
    EXPECT_DOUBLE_EQ(bench.effect.GetParam(kInGain)->Value(), -1.5);

    bench.graphics->OnMouseDoubleClick(40, 140, Left());
    EXPECT_EQ(bench.graphics->TextEntries().size(), 2u);
}

TEST(KnobTest, DrawingShowsTheFrameAndTheValueText) {
    KnobBench bench;
    char text[IKnobMultiControlText::kValueTextSize];
    bench.effect.ChangeParameter(kInGain, -6.04, IChangeOrigin::kPresetText);
    EXPECT_EQ(bench.FrameShown(), 51u);
    bench.graphics->RunTimerTick();
    EXPECT_EQ(bench.FrameShown(), 38u) << "0.374 of the range";
    bench.knob->FormatValueText(text);
    EXPECT_STREQ(text, "-6.04");

    bench.knob->SetValue(0.999);
    bench.knob->MarkDirty(false);
    bench.graphics->RunTimerTick();
    EXPECT_EQ(bench.FrameShown(), 101u);

    // The text is white on the frame's near-black colour: a greyed knob draws the image but no text.
    const auto whiteInText = [&bench] {
        int white = 0;
        for (int y = 134; y < 150; ++y) {
            for (int x = 28; x < 92; ++x) {
                white += (bench.graphics->GetDrawBitmap().Pixel(x, y) & 0xFF00) != 0 ? 1 : 0;
            }
        }
        return white;
    };
    bench.graphics->DrawArea(bench.knob->Rect());
    EXPECT_GT(whiteInText(), 20);
    bench.graphics->GetDrawBitmap().Fill(0xFF000000u);
    bench.knob->SetGreyed(true);
    bench.graphics->DrawArea(bench.knob->Rect());
    EXPECT_EQ(whiteInText(), 0);
    EXPECT_NE(bench.graphics->GetDrawBitmap().Pixel(30, 70), 0xFF000000u) << "the image is still drawn";
}

TEST(KnobTest, AValueFromThePluginSideIsShownButNeverSentBack) {
    KnobBench bench;
    bench.effect.ChangeParameter(kInGain, 0.3, IChangeOrigin::kHostAutomation);
    bench.graphics->RunTimerTick();
    EXPECT_EQ(bench.knob->Value(), 0.3);
    EXPECT_EQ(bench.FrameShown(), 31u);
    bench.graphics->RunTimerTick();
    EXPECT_TRUE(bench.effect.reported.empty()) << "the host must not hear its own change as an edit";
}

TEST(KnobTest, TheFirstDrawSendsNothingTheEffectAlreadyHolds) {
    EditorBench bench;
    TestStrip strip(64, 64, NumberedFrames());
    bench.Add<IKnobMultiControlText>(IRectangle{28, 68, 92, 150}, kOutGain, strip.strip, KnobStyle());
    bench.Add<IKnobMultiControlText>(IRectangle{198, 68, 262, 150}, kSaturation, strip.strip, KnobStyle());
    bench.Attach();
    bench.graphics->RunTimerTick();
    EXPECT_TRUE(bench.effect.reported.empty());
}

TEST(KnobTest, AValueHandedOverIsNotSentBackAfterTheParameterMovedOn) {
    // Automation hands 0.3 to the knob, then moves the parameter on before the knob is drawn (the audio
    // thread between a tick's hand-over and its draw).
    KnobBench bench;
    bench.effect.ChangeParameter(kInGain, 0.3, IChangeOrigin::kHostAutomation);
    bench.effect.UpdateEditorControls();
    bench.effect.ChangeParameter(kInGain, 0.6, IChangeOrigin::kHostAutomation);
    bench.graphics->DrawArea(bench.knob->Rect());
    EXPECT_TRUE(bench.effect.reported.empty()) << "the older value must not go back to the host";
    EXPECT_DOUBLE_EQ(bench.effect.GetParam(kInGain)->GetNormalizedValue(), 0.6);
    bench.graphics->RunTimerTick();
    EXPECT_DOUBLE_EQ(bench.knob->Value(), 0.6) << "the newer value still reaches the knob";
}

// Only a user's action sends a value: a draw pass sends nothing, and the frame and the text show one value.
TEST(KnobTest, ADrawPassSendsNothingAndShowsOneValue) {
    KnobBench bench;
    bench.knob->SetValue(0.75);
    bench.knob->MarkDirty(false);
    bench.graphics->RunTimerTick();
    EXPECT_TRUE(bench.effect.reported.empty());
    char text[IKnobMultiControlText::kValueTextSize];
    bench.knob->FormatValueText(text);
    const IParameter& param = *bench.effect.GetParam(kInGain);
    char expected[IKnobMultiControlText::kValueTextSize];
    FormatPlainValueText(param, param.AppliedValueOfNormalized(0.75), expected, sizeof expected);
    EXPECT_STREQ(text, expected);
    EXPECT_EQ(bench.FrameShown(), 76u);
}

} // namespace
} // namespace cindermill::test
