// The Cindermill editor as the effect builds it: the controls, their images, and how they act on the
// effect's parameters.
#include "editor/IBitmapControl.h"
#include "editor/IChoiceBoxControl.h"
#include "editor/IKnobMultiControlText.h"
#include "editor/ILevelMeterControl.h"
#include "editor/IPresetSaveButtonControl.h"
#include "editor/ITextControl.h"
#include "editor/ITransferCurveControl.h"
#include "editor/IURLControl.h"
#include "editor/headless/IGraphicsHeadless.h"
#include "effect/Cindermill.h"
#include "effect/CindermillEditor.h"
#include "effect/CindermillIdentity.h"

#include <cstring>
#include <gtest/gtest.h>

namespace cindermill {
namespace {

// Puts a whole core and the editor it builds behind each test, so a click travels through the real
// controls into the real parameters. When the editor is not a headless one the cast leaves
// `graphics` null and the constructor opens nothing; each test therefore asserts on the pointer
// before using it, as a fatal gtest assertion cannot stand in a constructor.
struct LayoutBench {
    LayoutBench() : graphics(dynamic_cast<IGraphicsHeadless*>(effect.GetEditor())) {
        if (graphics != nullptr) {
            graphics->OpenEditorWindow(nullptr);
            graphics->RunTimerTick();
        }
    }
    // Presses and releases at one point, then ticks, so that a control showing a parameter changed
    // by another control has caught up before the test looks. Needs a non-null `graphics`.
    void Click(int x, int y) {
        IMouseKeys keys;
        keys.left = true;
        graphics->OnMouseDown(x, y, keys);
        graphics->OnMouseUp(x, y, keys);
        graphics->RunTimerTick();
    }
    CindermillCore effect{&BuildCindermillEditor};
    // Must stay declared after `effect`: members are initialised in declaration order, and this
    // pointer is taken from effect.GetEditor().
    IGraphicsHeadless* graphics;
};

TEST(LayoutTest, TheControlsAreBuiltInDrawingOrderWhereTheArtworkExpectsThem) {
    LayoutBench bench;
    ASSERT_NE(bench.graphics, nullptr);
    IGraphics& g = *bench.graphics;
    EXPECT_EQ(g.Width(), 600);
    EXPECT_EQ(g.Height(), 236);
    struct Expected {
        IRectangle rect;
        int param;
    };
    // The position in this table is the control's index, which the other tests use as a bare
    // number: 1 is the bypass, 2 the mode switch, 7 the mode's text. A control added in the middle
    // shifts them all. -1 stands for a control bound to no parameter, and kPresetSat appears twice
    // because the switch sets it and the text describes it.
    const Expected expected[] = {
        {{0, 0, 600, 236}, -1},
        {{47, 180, 65, 198}, kBypass},
        {{135, 180, 153, 198}, kPresetSat},
        {{24, 70, 88, 152}, kInGain},
        {{112, 70, 176, 152}, kSaturation},
        {{288, 70, 352, 152}, kOutGain},
        {{200, 70, 264, 152}, kMix},
        {{165, 180, 275, 198}, kPresetSat}, // what the mode does
        {{300, 180, 340, 198}, kAutoGain},
        {{398, 180, 446, 198}, kOversampling},
        {{478, 180, 550, 198}, kLatency},
        {{380, 70, 402, 156}, -1}, // input meter
        {{410, 72, 546, 154}, -1}, // transfer curve
        {{554, 70, 576, 156}, -1}, // output meter
        {{32, 214, 300, 229}, -1},
        {{5, 214, 20, 229}, -1},
        {{2, 2, 96, 26}, -1},
    };
    // Fatal, because the loop below indexes the table by control number and a surplus control
    // would read past its end.
    ASSERT_EQ(g.NumControls(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < g.NumControls(); ++i) {
        EXPECT_EQ(g.GetControl(i)->Rect(), expected[i].rect) << i;
        EXPECT_EQ(g.GetControl(i)->ParamIndex(), expected[i].param) << i;
    }
    EXPECT_EQ(dynamic_cast<IBitmapControl*>(g.GetControl(0))->Blend().method, kBlendCopy);
    // One frame for each of the mode's four values, 0 to 3.
    EXPECT_EQ(dynamic_cast<ISwitchControl*>(g.GetControl(2))->Strip().frameCount, 4);
    EXPECT_NE(dynamic_cast<IValueDescriptionControl*>(g.GetControl(7)), nullptr);
    for (int i = 8; i <= 10; ++i) {
        EXPECT_NE(dynamic_cast<IChoiceBoxControl*>(g.GetControl(i)), nullptr) << i;
    }
    EXPECT_NE(dynamic_cast<ILevelMeterControl*>(g.GetControl(11)), nullptr);
    EXPECT_NE(dynamic_cast<ITransferCurveControl*>(g.GetControl(12)), nullptr);
    EXPECT_NE(dynamic_cast<ILevelMeterControl*>(g.GetControl(13)), nullptr);
    EXPECT_NE(dynamic_cast<ITextControl*>(g.GetControl(14)), nullptr);
    EXPECT_NE(dynamic_cast<IPresetSaveButtonControl*>(g.GetControl(15)), nullptr);
    for (int i = 3; i <= 6; ++i) {
        auto* knob = dynamic_cast<IKnobMultiControlText*>(g.GetControl(i));
        ASSERT_NE(knob, nullptr);
        EXPECT_STREQ(knob->TextStyle().face, "Ubuntu");
        EXPECT_EQ(knob->TextStyle().size, 16);
        EXPECT_EQ(knob->TextStyle().colour, (IArgb{255, 255, 255, 255}));
        EXPECT_EQ(knob->TextStyle().align, kAlignCenter);
        EXPECT_EQ(knob->TextRect().Height(), 16);
    }
}

TEST(LayoutTest, TheSwitchesStepTheirParameters) {
    LayoutBench bench;
    ASSERT_NE(bench.graphics, nullptr);
    const IParameter& mode = *bench.effect.GetParam(kPresetSat);
    // The mode starts at 0, so three clicks climb to 3 and the fourth wraps round to 0. The point
    // is the middle of the switch at 135..153 by 180..198.
    for (const int expected : {1, 2, 3, 0}) {
        bench.Click(144, 189);
        EXPECT_EQ(mode.IntValue(), expected);
    }
    // The mode switch shows the frame of its value; the bypass button its second frame when on.
    const auto* modeSwitch = dynamic_cast<ISwitchControl*>(bench.graphics->GetControl(2));
    // The loop above left the mode at 0, so two clicks make it 2, which is 2/3 of the range.
    // Frames count from 1: 1 + 2/3 * 3 gives frame 3 of 4.
    bench.Click(144, 189);
    bench.Click(144, 189);
    EXPECT_EQ(IGraphics::FrameForValue(modeSwitch->Value(), 4), 3);
    // Reads the engine, not the parameter, to show that the click got as far as the processing.
    EXPECT_EQ(bench.effect.Engine().Mode(), dsp::SaturationMode::kC);
    bench.Click(56, 189);
    EXPECT_TRUE(bench.effect.GetParam(kBypass)->BoolValue());
    EXPECT_EQ(IGraphics::FrameForValue(bench.graphics->GetControl(1)->Value(), 2), 2);
}

TEST(LayoutTest, TheChoiceBoxesFlipASwitchOrOfferTheirListAndTheModeSaysWhatItDoes) {
    LayoutBench bench;
    ASSERT_NE(bench.graphics, nullptr);
    auto* autoGain = dynamic_cast<IChoiceBoxControl*>(bench.graphics->GetControl(8));
    auto* oversampling = dynamic_cast<IChoiceBoxControl*>(bench.graphics->GetControl(9));
    const auto* modeText = dynamic_cast<IValueDescriptionControl*>(bench.graphics->GetControl(7));
    ASSERT_NE(autoGain, nullptr);
    ASSERT_NE(oversampling, nullptr);
    ASSERT_NE(modeText, nullptr);
    EXPECT_EQ(autoGain->Text(), "off");
    bench.Click(320, 189);
    EXPECT_TRUE(bench.effect.GetParam(kAutoGain)->BoolValue());
    EXPECT_EQ(autoGain->Text(), "on");
    // A list opens the menu of its values, the current one checked; the choice applies.
    EXPECT_EQ(oversampling->Text(), "4x");
    // Set before the click, since the menu is answered while the click is handled. The answer is a
    // position counted from 0, so 2 picks "8x".
    bench.graphics->SetMenuAnswer(2);
    bench.Click(422, 189);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(bench.graphics->Menus().empty());
    EXPECT_EQ(bench.graphics->Menus().back().labels, (std::vector<std::string>{"2x", "4x", "8x"}));
    // The check mark shows the value before the choice: "4x" was current when the menu opened.
    EXPECT_EQ(bench.graphics->Menus().back().checked, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(bench.effect.GetParam(kOversampling)->IntValue(), 2);
    EXPECT_EQ(oversampling->Text(), "8x");
    // The mode's text follows the mode, whichever control or host changed it.
    EXPECT_EQ(modeText->Text(), "lows < 170 Hz");
    bench.Click(144, 189);
    EXPECT_EQ(modeText->Text(), "highs > 2 kHz");
    // ChangeParameter takes a normalized value, so the plain mode 2 is converted first, to 2/3.
    bench.effect.ChangeParameter(kPresetSat, bench.effect.GetParam(kPresetSat)->NormalizeValue(2.0),
                                 IChangeOrigin::kHostAutomation);
    // Click() ticks by itself, but a change from the host side needs this tick to reach the text.
    bench.graphics->RunTimerTick();
    EXPECT_EQ(modeText->Text(), "highs > 4 kHz");
}

TEST(LayoutTest, TheTopLeftCornerOpensTheVendorsAddress) {
    LayoutBench bench;
    ASSERT_NE(bench.graphics, nullptr);
    // The first and the last pixel of the area 2..96 by 2..26, whose right and bottom edges are
    // exclusive. These two clicks make the two recorded addresses; the third adds none.
    bench.Click(2, 2);
    bench.Click(95, 25);
    bench.Click(96, 26); // just outside
    EXPECT_EQ(bench.graphics->WebAddresses(), (std::vector<std::string>(2, identity::kVendorWebAddress)));
}

TEST(LayoutTest, TheImagesAreSharedBetweenEditorsOfTheModule) {
    LayoutBench first;
    LayoutBench second;
    ASSERT_NE(first.graphics, nullptr);
    ASSERT_NE(second.graphics, nullptr);
    const auto* a = dynamic_cast<IBitmapControl*>(first.graphics->GetControl(0));
    const auto* b = dynamic_cast<IBitmapControl*>(second.graphics->GetControl(0));
    // Without this, two images that both failed to load would compare equal below and pass as
    // shared.
    ASSERT_NE(a->Strip().bitmap, nullptr);
    // Compares pointers, not pixels: the two editors, each from its own effect, must hold the very
    // same bitmap.
    EXPECT_EQ(a->Strip().bitmap, b->Strip().bitmap);
    EXPECT_EQ(a->Strip().width, 600);
    EXPECT_EQ(a->Strip().height, 236);
}

} // namespace
} // namespace cindermill
