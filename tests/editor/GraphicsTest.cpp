// The graphics context: rectangles, pointer and key routing, the hand-over of values, dirty collection,
// the draw pass and bitmap drawing.
#include "editor/IBitmapControl.h"
#include "editor/IEditorAttachment.h"
#include "editor/IKnobMultiControlText.h"
#include "tests/editor/EditorBench.h"

#include <gtest/gtest.h>

namespace cindermill::test {
namespace {

TEST(RectangleTest, EdgesFollowTheExclusiveAndTouchingRules) {
    const IRectangle r{10, 10, 20, 20};
    EXPECT_TRUE(r.Contains(10, 10));
    EXPECT_FALSE(r.Contains(20, 15));
    EXPECT_FALSE(r.Contains(15, 20));
    EXPECT_FALSE(IRectangle{}.Contains(0, 0));

    struct Case {
        IRectangle other;
        bool intersects;
    };
    const Case cases[] = {
        {{20, 12, 30, 18}, true}, // touches this one's right edge
        {{12, 20, 18, 30}, true}, // touches its bottom edge
        {{0, 12, 10, 18}, false}, // touches its left edge from outside
        {{12, 0, 18, 10}, false}, // touches its top edge from outside
        {{0, 0, 0, 0}, false},    // empty
        {{15, 15, 16, 16}, true}, // inside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Intersects(c.other), c.intersects) << c.other.left << "," << c.other.top;
    }
    EXPECT_EQ(r.Intersection({15, 5, 30, 12}), (IRectangle{15, 10, 20, 12}));
    EXPECT_TRUE(r.Intersection({40, 40, 50, 50}).Empty());
    EXPECT_EQ(IRectangle{}.Union(r), r);
    EXPECT_EQ(r.Union({0, 30, 5, 40}), (IRectangle{0, 10, 20, 40}));
}

// Each opening belongs to the attachment that made it: a later one (a second view) takes the window over, and
// then only its own end closes it.
TEST(EditorAttachmentTest, OwnsTheWindowItOpenedUntilALaterOpeningTakesItOver) {
    EditorBench bench;
    bench.Add<ProbeControl>(IRectangle{0, 0, 460, 204});
    bench.effect.AttachEditor(std::move(bench.pending));
    int parent = 0;
    EXPECT_EQ(IEditorAttachment::Open(bench.graphics, nullptr, nullptr), nullptr) << "no parent";
    EXPECT_EQ(IEditorAttachment::Open(static_cast<IGraphics*>(nullptr), &parent, nullptr), nullptr);

    auto first = IEditorAttachment::Open(bench.effect.GetEditor(), &parent, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsOpen());
    EXPECT_EQ(first->Window(), bench.graphics->GetEditorWindow());
    auto second = IEditorAttachment::Open(bench.graphics, &parent, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first->IsOpen());
    EXPECT_EQ(first->Window(), nullptr);
    first.reset();
    EXPECT_TRUE(second->IsOpen()) << "the first one's end closes nothing of the second";
    second.reset();
    EXPECT_EQ(bench.graphics->GetEditorWindow(), nullptr);
}

// Two controls far apart change in one tick: the tick's area joins them, but only they are drawn again
// (the control between them keeps its pixels); an area the window asks for (an expose) is drawn whole.
TEST(GraphicsDrawingTest, ATicksAreaRedrawsOnlyTheDirtyControlsInIt) {
    EditorBench bench;
    auto* left = bench.Add<ProbeControl>(IRectangle{0, 0, 40, 40});
    auto* between = bench.Add<ProbeControl>(IRectangle{100, 0, 140, 40});
    auto* right = bench.Add<ProbeControl>(IRectangle{300, 0, 340, 40});
    bench.Attach();
    bench.graphics->RunTimerTick();
    const int drawn[] = {left->draws, between->draws, right->draws};
    left->MarkDirty(false);
    right->MarkDirty(false);
    EXPECT_EQ(bench.graphics->RunTimerTick(), (IRectangle{0, 0, 340, 40}));
    EXPECT_EQ(left->draws, drawn[0] + 1);
    EXPECT_EQ(between->draws, drawn[1]) << "inside the area, but nothing of it changed";
    EXPECT_EQ(right->draws, drawn[2] + 1);
    EXPECT_EQ(bench.graphics->PaintedAreas().back(), (IRectangle{0, 0, 340, 40}));
    bench.graphics->DrawArea({0, 0, 340, 40});
    EXPECT_EQ(between->draws, drawn[1] + 1);
}

TEST(GraphicsRoutingTest, HitTestingTakesTheTopmostControlThatIsNeitherHiddenNorGreyed) {
    EditorBench bench;
    bench.Add<ProbeControl>(IRectangle{0, 0, 460, 204});
    auto* middle = bench.Add<ProbeControl>(IRectangle{10, 10, 50, 50});
    auto* top = bench.Add<ProbeControl>(IRectangle{20, 20, 40, 40});
    bench.Attach();
    IGraphics& g = *bench.graphics;

    EXPECT_EQ(g.HitTest(30, 30), 2);
    top->SetHidden(true);
    EXPECT_EQ(g.HitTest(30, 30), 1);
    middle->SetGreyed(true);
    EXPECT_EQ(g.HitTest(30, 30), 0);
    EXPECT_EQ(g.HitTest(460, 10), -1);

    // While a gesture is captured, its control is hit wherever the pointer goes.
    middle->SetGreyed(false);
    g.OnMouseDown(15, 15, Left());
    EXPECT_EQ(g.HitTest(400, 200), 1);
    g.OnMouseUp(400, 200, Left());
    EXPECT_EQ(g.GetMouseCapture(), -1);
}

TEST(GraphicsRoutingTest, APressFramesAGestureWithDragsInBetween) {
    EditorBench bench;
    auto* probe = bench.Add<ProbeControl>(IRectangle{10, 10, 50, 50}, kSaturation);
    bench.Attach();
    IGraphics& g = *bench.graphics;

    g.OnMouseDrag(20, 20, Left()); // nothing is captured yet
    g.OnMouseDown(20, 20, Left());
    EXPECT_EQ(bench.effect.openGestures, std::vector<int>{kSaturation});
    g.OnMouseDrag(20, 20, Left()); // no movement
    g.OnMouseDrag(23, 16, Left());
    g.OnMouseDrag(100, 100, Left()); // outside, still the captured control
    g.OnMouseUp(100, 100, Left());
    EXPECT_EQ(probe->log, (std::vector<std::string>{"down 20,20", "drag 3,-4", "drag 77,84", "up"}));
    EXPECT_EQ(bench.effect.gestures, std::vector<int>{kSaturation});
    EXPECT_TRUE(bench.effect.openGestures.empty());
}

TEST(GraphicsRoutingTest, TheReleaseEndsThePressGestureWhateverIsUnderThePointer) {
    // A menu opened during the press takes the pointer capture; the release then lands on another control.
    EditorBench bench;
    bench.Add<ProbeControl>(IRectangle{10, 10, 50, 50}, kSaturation);
    bench.Add<ProbeControl>(IRectangle{100, 10, 150, 50}, kInGain);
    bench.Attach();
    bench.graphics->OnMouseDown(20, 20, Left());
    bench.graphics->ReleasePointerCapture();
    bench.graphics->OnMouseUp(120, 20, Left());
    EXPECT_EQ(bench.effect.gestures, std::vector<int>{kSaturation});
    EXPECT_TRUE(bench.effect.openGestures.empty());
    EXPECT_EQ(bench.effect.unmatchedEnds, 0);

    // A second button pressed during a press: the first press's gesture ends before the host's menu.
    bench.graphics->OnMouseDown(20, 20, Left());
    bench.graphics->OnMouseDown(20, 20, Right());
    bench.graphics->OnMouseUp(20, 20, Right());
    bench.graphics->OnMouseUp(20, 20, Left());
    EXPECT_EQ(bench.effect.gestures, (std::vector<int>{kSaturation, kSaturation}));
    EXPECT_TRUE(bench.effect.openGestures.empty());
    EXPECT_EQ(bench.effect.unmatchedEnds, 0);
}

TEST(GraphicsRoutingTest, TheRightButtonOpensTheHostMenuForBoundControlsOnly) {
    EditorBench bench;
    auto* bound = bench.Add<ProbeControl>(IRectangle{0, 0, 50, 50}, kInGain);
    auto* unbound = bench.Add<ProbeControl>(IRectangle{100, 0, 150, 50});
    bench.Attach();

    bench.graphics->OnMouseDown(10, 12, Right());
    ASSERT_EQ(bench.effect.hostMenus.size(), 1u);
    EXPECT_EQ(bench.effect.hostMenus[0].paramIndex, kInGain);
    EXPECT_EQ(bench.effect.hostMenus[0].x, 10);
    EXPECT_EQ(bench.effect.hostMenus[0].y, 12);
    EXPECT_TRUE(bound->log.empty());
    EXPECT_TRUE(bench.effect.openGestures.empty());
    EXPECT_EQ(bench.graphics->GetMouseCapture(), -1);
    bench.graphics->OnMouseUp(10, 12, Right()); // its release ends no gesture
    EXPECT_EQ(bench.effect.unmatchedEnds, 0);

    bench.graphics->OnMouseDown(110, 10, Right());
    EXPECT_EQ(unbound->log, std::vector<std::string>{"down 110,10"});
    EXPECT_EQ(bench.effect.hostMenus.size(), 1u);
}

TEST(GraphicsRoutingTest, DoubleClicksAndKeysReachTheRightControl) {
    EditorBench bench;
    auto* background = bench.Add<ProbeControl>(IRectangle{0, 0, 460, 204});
    auto* plain = bench.Add<ProbeControl>(IRectangle{0, 0, 50, 50});
    auto* single = bench.Add<ProbeControl>(IRectangle{100, 0, 150, 50});
    single->SetDoubleClickAsSingle(true);
    auto* bound = bench.Add<ProbeControl>(IRectangle{200, 0, 250, 50}, kInGain);
    bench.Attach();
    IGraphics& g = *bench.graphics;

    EXPECT_FALSE(g.OnMouseDoubleClick(10, 10, Left()));
    EXPECT_EQ(plain->log, std::vector<std::string>{"double"});
    EXPECT_TRUE(g.OnMouseDoubleClick(110, 10, Left()));
    EXPECT_EQ(single->log, std::vector<std::string>{"down 110,10"});
    EXPECT_EQ(g.GetMouseCapture(), 2);
    g.ReleasePointerCapture();

    // With a parameter, the double-click's change reaches the host inside a gesture: one of its own, or
    // the press's when the control takes it as a press.
    EXPECT_FALSE(g.OnMouseDoubleClick(210, 10, Left()));
    g.OnMouseUp(210, 10, Left()); // the double-click's release ends no gesture of its own
    EXPECT_EQ(bench.effect.gestures, std::vector<int>{kInGain});
    bound->SetDoubleClickAsSingle(true);
    EXPECT_TRUE(g.OnMouseDoubleClick(210, 10, Left()));
    EXPECT_EQ(bench.effect.openGestures, std::vector<int>{kInGain});
    g.OnMouseUp(210, 10, Left());
    EXPECT_EQ(bench.effect.gestures, (std::vector<int>{kInGain, kInGain}));
    EXPECT_TRUE(bench.effect.openGestures.empty());
    EXPECT_EQ(bench.effect.unmatchedEnds, 0);

    EXPECT_TRUE(g.OnKeyDown(10, 10, kKeyLetterA));
    EXPECT_EQ(plain->log.back(), "key 15");
    // The background never takes keys, and there is no key catcher.
    EXPECT_FALSE(g.OnKeyDown(300, 150, kKeySpace));
    EXPECT_TRUE(background->log.empty());
}

TEST(GraphicsDrawTest, TheDrawPassRepaintsEveryControlTouchingTheDirtyArea) {
    EditorBench bench;
    auto* lower = bench.Add<ProbeControl>(IRectangle{10, 10, 50, 50});
    auto* upper = bench.Add<ProbeControl>(IRectangle{40, 40, 80, 80});
    auto* hidden = bench.Add<ProbeControl>(IRectangle{0, 0, 460, 204});
    auto* rightOfArea = bench.Add<ProbeControl>(IRectangle{50, 20, 60, 30}); // touches the area's right edge
    auto* leftOfArea = bench.Add<ProbeControl>(IRectangle{0, 20, 10, 30});   // touches its left edge
    hidden->SetHidden(true);
    bench.Attach();
    IGraphicsHeadless& g = *bench.graphics;

    g.RunTimerTick(); // the first tick draws everything that is visible
    EXPECT_EQ(lower->draws, 1);
    g.RunTimerTick(); // and once more what asked for a second draw (the hidden control)
    EXPECT_EQ(hidden->draws, 0);
    EXPECT_TRUE(g.RunTimerTick().Empty()) << "an idle editor draws nothing";
    for (int i = 0; i < g.NumControls(); ++i) {
        EXPECT_FALSE(g.GetControl(i)->IsDirty()) << i;
    }
    const int lowerDraws = lower->draws;
    const int upperDraws = upper->draws;
    const int leftDraws = leftOfArea->draws;
    const int rightDraws = rightOfArea->draws;

    g.ClearPaintedAreas();
    lower->MarkDirty(false);
    IRectangle area;
    EXPECT_TRUE(g.CollectDirtyArea(area));
    EXPECT_EQ(area, lower->Rect());
    g.DrawArea(area);
    EXPECT_EQ(lower->draws, lowerDraws + 1);
    EXPECT_EQ(upper->draws, upperDraws + 1) << "the overlapping control above is redrawn";
    EXPECT_EQ(rightOfArea->draws, rightDraws + 1);
    EXPECT_EQ(leftOfArea->draws, leftDraws);
    EXPECT_EQ(hidden->draws, 0);
    EXPECT_EQ(g.PaintedAreas(), std::vector<IRectangle>{area});

    // A hidden control that asks to be drawn is still cleaned by the pass.
    hidden->MarkDirty(false);
    g.DrawArea({0, 0, 1, 1});
    EXPECT_FALSE(hidden->IsDirty());
}

TEST(GraphicsDrawTest, ValuesChangedElsewhereReachTheControlsOnTheNextTick) {
    EditorBench bench;
    auto* gain = bench.Add<ProbeControl>(IRectangle{10, 10, 50, 50}, kInGain);
    auto* other = bench.Add<ProbeControl>(IRectangle{60, 10, 90, 50}, kOutGain);
    bench.Attach();
    bench.graphics->RunTimerTick();
    bench.graphics->RunTimerTick();
    EXPECT_DOUBLE_EQ(gain->Value(), 0.5); // attached with the parameter's normalised value

    bench.effect.ChangeParameter(kInGain, 0.75, IChangeOrigin::kHostAutomation);
    EXPECT_DOUBLE_EQ(gain->Value(), 0.5) << "controls change on the UI thread only";
    const IRectangle area = bench.graphics->RunTimerTick();
    EXPECT_DOUBLE_EQ(gain->Value(), 0.75);
    EXPECT_EQ(area, gain->Rect());
    EXPECT_DOUBLE_EQ(other->Value(), 0.5);

    bench.graphics->RunTimerTick(); // the second draw a changed value asks for

    // A plain value for a parameter no control shows changes nothing.
    bench.graphics->SetControlsFromParameter(kSaturation, 50.0, false);
    bench.graphics->SetControlsFromParameter(99, 1.0, true);
    EXPECT_TRUE(bench.graphics->RunTimerTick().Empty());
    // A plain value is clamped and normalised.
    bench.graphics->SetControlsFromParameter(kOutGain, 48.0, false);
    EXPECT_DOUBLE_EQ(other->Value(), 1.0);
}

TEST(GraphicsDrawTest, FramesAreChosenByRoundingTheValue) {
    struct Case {
        double value;
        int frames;
        int frame;
    };
    const Case cases[] = {{0.5, 101, 51}, {0.999, 101, 101}, {-0.2, 101, 1}, {1.7, 101, 101},
                          {0.49, 2, 1},   {0.5, 2, 2},       {0.9, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(IGraphics::FrameForValue(c.value, c.frames), c.frame) << c.value << " of " << c.frames;
    }
}

TEST(GraphicsDrawTest, BitmapFramesAreDrawnClippedToTheDrawArea) {
    EditorBench bench;
    TestStrip strip(4, 4, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
    bench.Attach();
    IGraphicsHeadless& g = *bench.graphics;
    auto* control = static_cast<IBitmapControl*>(
        g.AddControl(std::make_unique<IBitmapControl>(bench.effect, 10, 10, -1, strip.strip)));
    EXPECT_EQ(control->Rect(), (IRectangle{10, 10, 14, 14}));

    control->SetValue(0.5); // frame 2 of 3
    g.DrawArea({12, 12, 30, 30});
    const raster::Bitmap& out = g.GetDrawBitmap();
    EXPECT_EQ(out.Pixel(12, 12), 0xFF00FF00u);
    EXPECT_EQ(out.Pixel(13, 13), 0xFF00FF00u);
    EXPECT_EQ(out.Pixel(11, 11), 0xFF000000u) << "outside the draw area";
    EXPECT_EQ(out.Pixel(14, 14), 0xFF000000u) << "outside the control";

    // A strip without a bitmap (a missing image) draws nothing and does not fail.
    IBitmapStrip missing;
    EXPECT_TRUE(g.DrawBitmapFrame(missing, {0, 0, 10, 10}, 3, nullptr));
}

TEST(GraphicsDrawTest, AMissingImageGivesAStripThatDrawsNothing) {
    EditorBench bench;
    const IBitmapStrip strip = bench.graphics->LoadImageStrip(999, "resources/img/missing.png", 101);
    EXPECT_EQ(strip.bitmap, nullptr);
    EXPECT_EQ(strip.width, 0);
    bench.graphics->SetBackgroundImage(998, "resources/img/missing.png");
    bench.Add<IKnobMultiControlText>(IRectangle{28, 68, 92, 150}, kInGain, strip,
                                     ITextStyle("Ubuntu", 16, IArgb{255, 255, 255, 255}));
    bench.Attach();
    EXPECT_FALSE(bench.graphics->RunTimerTick().Empty());
    EXPECT_EQ(bench.graphics->GetDrawBitmap().Pixel(40, 80), 0xFF000000u) << "no knob image";
    bool text = false;
    for (int x = 28; x < 92; ++x) {
        text = text || bench.graphics->GetDrawBitmap().Pixel(x, 142) != 0xFF000000u;
    }
    EXPECT_TRUE(text) << "the value text is still drawn";
}

TEST(GraphicsDrawTest, EmptyTextDrawsNothingAndSucceeds) {
    EditorBench bench;
    bench.Attach();
    ITextStyle style;
    EXPECT_TRUE(bench.graphics->DrawText(style, "", {0, 0, 100, 20}));
    for (const uint32_t pixel : bench.graphics->GetDrawBitmap().Pixels()) {
        ASSERT_EQ(pixel, 0xFF000000u);
    }
}

} // namespace
} // namespace cindermill::test
