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

struct LayoutBench {
    LayoutBench() : graphics(dynamic_cast<IGraphicsHeadless*>(effect.GetEditor())) {
        if (graphics != nullptr) {
            graphics->OpenEditorWindow(nullptr);
            graphics->RunTimerTick();
        }
    }
    void Click(int x, int y) {
        IMouseKeys keys;
        keys.left = true;
        graphics->OnMouseDown(x, y, keys);
        graphics->OnMouseUp(x, y, keys);
        graphics->RunTimerTick();
    }
    CindermillCore effect{&BuildCindermillEditor};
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
    ASSERT_EQ(g.NumControls(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < g.NumControls(); ++i) {
        EXPECT_EQ(g.GetControl(i)->Rect(), expected[i].rect) << i;
        EXPECT_EQ(g.GetControl(i)->ParamIndex(), expected[i].param) << i;
    }
    EXPECT_EQ(dynamic_cast<IBitmapControl*>(g.GetControl(0))->Blend().method, kBlendCopy);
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
    for (const int expected : {1, 2, 3, 0}) {
        bench.Click(144, 189);
        EXPECT_EQ(mode.IntValue(), expected);
    }
    // The mode switch shows the frame of its value; the bypass button its second frame when on.
    const auto* modeSwitch = dynamic_cast<ISwitchControl*>(bench.graphics->GetControl(2));
    bench.Click(144, 189);
    bench.Click(144, 189);
    EXPECT_EQ(IGraphics::FrameForValue(modeSwitch->Value(), 4), 3);
    EXPECT_EQ(bench.effect.Engine().Mode(), dsp::SaturationMode::kC);
    bench.Click(56, 189);
    EXPECT_TRUE(bench.effect.GetParam(kBypass)->BoolValue());
    EXPECT_EQ(IGraphics::FrameForValue(bench.graphics->GetControl(1)->Value(), 2), 2);
}

TEST(LayoutTest, TheTopLeftCornerOpensTheVendorsAddress) {
    LayoutBench bench;
    ASSERT_NE(bench.graphics, nullptr);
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
    ASSERT_NE(a->Strip().bitmap, nullptr);
    EXPECT_EQ(a->Strip().bitmap, b->Strip().bitmap);
    EXPECT_EQ(a->Strip().width, 600);
    EXPECT_EQ(a->Strip().height, 236);
}

} // namespace
} // namespace cindermill
