// The Cindermill editor as the effect builds it: the controls, their images, and how they act on the
// effect's parameters.
#include "editor/IBitmapControl.h"
#include "editor/IKnobMultiControlText.h"
#include "editor/IPresetSaveButtonControl.h"
#include "editor/ITextControl.h"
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
    EXPECT_EQ(g.Width(), 460);
    EXPECT_EQ(g.Height(), 204);
    struct Expected {
        IRectangle rect;
        int param;
    };
    const Expected expected[] = {
        {{0, 0, 460, 204}, -1},
        {{147, 136, 165, 154}, kBypass},
        {{318, 136, 336, 154}, kPresetSat},
        {{28, 68, 92, 150}, kInGain},
        {{198, 68, 262, 150}, kSaturation},
        {{356, 68, 420, 150}, kOutGain},
        {{32, 184, 250, 199}, -1},
        {{5, 184, 20, 199}, -1},
        {{2, 2, 96, 26}, -1},
    };
    ASSERT_EQ(g.NumControls(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < g.NumControls(); ++i) {
        EXPECT_EQ(g.GetControl(i)->Rect(), expected[i].rect) << i;
        EXPECT_EQ(g.GetControl(i)->ParamIndex(), expected[i].param) << i;
    }
    EXPECT_EQ(dynamic_cast<IBitmapControl*>(g.GetControl(0))->Blend().method, kBlendCopy);
    EXPECT_EQ(dynamic_cast<ISwitchControl*>(g.GetControl(2))->Strip().frameCount, 4);
    EXPECT_NE(dynamic_cast<ITextControl*>(g.GetControl(6)), nullptr);
    EXPECT_NE(dynamic_cast<IPresetSaveButtonControl*>(g.GetControl(7)), nullptr);
    for (int i = 3; i <= 5; ++i) {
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
        bench.Click(320, 140);
        EXPECT_EQ(mode.IntValue(), expected);
    }
    // The mode switch shows the frame of its value; the bypass button its second frame when on.
    const auto* modeSwitch = dynamic_cast<ISwitchControl*>(bench.graphics->GetControl(2));
    bench.Click(320, 140);
    bench.Click(320, 140);
    EXPECT_EQ(IGraphics::FrameForValue(modeSwitch->Value(), 4), 3);
    EXPECT_EQ(bench.effect.Engine().Mode(), dsp::SaturationMode::kC);
    bench.Click(150, 140);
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
    EXPECT_EQ(a->Strip().width, 460);
    EXPECT_EQ(a->Strip().height, 204);
}

} // namespace
} // namespace cindermill
