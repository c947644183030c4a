// The editor drawn at a scale: window pixels against logical units for drawing, the dirty areas, the
// pointer and the prompts; the images and fonts made for a scale, shared and let go; no allocation per
// frame.
#include "editor/IBitmapCache.h"
#include "editor/IKnobMultiControlText.h"
#include "editor/headless/IGraphicsHeadless.h"
#include "effect/Cindermill.h"
#include "effect/CindermillEditor.h"
#include "tests/editor/EditorBench.h"
#include "tests/support/AllocationCounter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace cindermill::test {
namespace {

// For effects built with an editor that is an IGraphics: the result of the cast is dereferenced
// unchecked. The reference lasts only as long as that editor.
IGraphics& EditorOf(CindermillCore& effect) {
    return *dynamic_cast<IGraphics*>(effect.GetEditor());
}

// Rounds to the nearest pixel with halves going up: 10 units at 1.25 are 12.5 and become 13.
int Pixel(double logical, double scale) {
    return static_cast<int>(std::floor(logical * scale + 0.5));
}

TEST(ScaleTest, TheScaleIsHeldToItsRangeAndSizesTheWindow) {
    EditorBench bench;
    bench.Attach();
    IGraphics& g = *bench.graphics;
    struct Case {
        double asked;
        double scale;
        int width, height;
    };
    // Sizes are 460 x 204 times the scale held to 0.75 to 3.0, so 0.1 gives 345 x 153. The order
    // matters twice: the NaN row expects the 3.0 already set by the row before it, and the last
    // row leaves 1.0 for the check after the loop.
    const Case cases[] = {
        {2.0, 2.0, 920, 408},   {1.5, 1.5, 690, 306},
        {1.25, 1.25, 575, 255}, {0.1, 0.75, 345, 153},
        {5.0, 3.0, 1380, 612},  {std::numeric_limits<double>::quiet_NaN(), 3.0, 1380, 612},
        {1.0, 1.0, 460, 204},
    };
    for (const Case& c : cases) {
        g.SetScale(c.asked);
        // Exact comparison works because every expected scale is a binary fraction, such as 1.25
        // or 0.75.
        EXPECT_EQ(g.GetScale(), c.scale) << c.asked;
        EXPECT_EQ(g.WindowWidth(), c.width) << c.asked;
        EXPECT_EQ(g.WindowHeight(), c.height) << c.asked;
        // The draw bitmap is always the window's size, never larger.
        EXPECT_EQ(g.GetDrawBitmap().Width(), c.width) << c.asked;
        EXPECT_EQ(g.GetDrawBitmap().Height(), c.height) << c.asked;
        // The layout stays in logical units.
        EXPECT_EQ(g.Width(), 460);
        EXPECT_EQ(g.Height(), 204);
    }
    // Asking for the scale already in force reports that nothing changed.
    EXPECT_FALSE(g.SetScale(1.0));
}

TEST(ScaleTest, PointerPositionsAndDragDistancesReachTheControlsInLogicalUnits) {
    for (const double scale : {1.25, 1.5, 2.0, 3.0}) {
        EditorBench bench;
        auto* probe = bench.Add<ProbeControl>(IRectangle{100, 50, 140, 90}, kSaturation);
        bench.Attach();
        IGraphics& g = *bench.graphics;
        g.SetScale(scale);

        // Just left of the control misses it; its first logical column hits it.
        g.OnMouseDown(Pixel(99.5, scale) - 1, Pixel(60, scale), Left());
        g.OnMouseUp(Pixel(99.5, scale) - 1, Pixel(60, scale), Left());
        EXPECT_TRUE(probe->log.empty()) << scale;
        g.OnMouseDown(Pixel(100, scale), Pixel(60, scale), Left());
        // Ten logical units down, as many window pixels as that takes, in single-pixel steps.
        for (int step = 1; step <= Pixel(10, scale); ++step) {
            g.OnMouseDrag(Pixel(100, scale), Pixel(60, scale) + step, Left());
        }
        g.OnMouseUp(Pixel(100, scale), Pixel(70, scale), Left());
        int dragged = 0;
        for (const std::string& entry : probe->log) {
            // The prefix is seven characters long and fixes the sideways distance at 0; what
            // follows it is the vertical distance.
            if (entry.rfind("drag 0,", 0) == 0) {
                dragged += std::stoi(entry.substr(7));
            }
        }
        EXPECT_EQ(probe->log.front(), "down 100,60") << scale;
        EXPECT_EQ(dragged, 10) << scale;
        EXPECT_EQ(probe->log.back(), "up") << scale;

        // The host's menu opens where the pointer is in the window.
        g.OnMouseDown(Pixel(120, scale), Pixel(80, scale), Right());
        ASSERT_EQ(bench.effect.hostMenus.size(), 1u);
        EXPECT_EQ(bench.effect.hostMenus[0].x, Pixel(120, scale));
        EXPECT_EQ(bench.effect.hostMenus[0].y, Pixel(80, scale));
    }
}

TEST(ScaleTest, DirtyAreasAndPaintingAreInWindowPixels) {
    EditorBench bench;
    auto* probe = bench.Add<ProbeControl>(IRectangle{100, 50, 140, 90});
    bench.Add<ProbeControl>(IRectangle{300, 50, 340, 90});
    bench.Attach();
    IGraphicsHeadless& g = *bench.graphics;
    g.SetScale(1.5);
    // The first tick covers both controls in one rectangle: 100 * 1.5 = 150 on the left to 340 *
    // 1.5 = 510 on the right.
    EXPECT_EQ(g.RunTimerTick(), (IRectangle{150, 75, 510, 135}));
    probe->MarkDirty(false);
    EXPECT_EQ(g.RunTimerTick(), (IRectangle{150, 75, 210, 135}));
    EXPECT_EQ(g.PaintedAreas().back(), (IRectangle{150, 75, 210, 135}));
    // One draw for each of the two ticks.
    EXPECT_EQ(probe->draws, 2);
    // Equal sizes stay equal wherever they sit: 18 units are 23 pixels at 1.25 on any corner.
    g.SetScale(1.25);
    // Rounding each edge alone would fail here: 147 and 165 become 184 and 206, a width of 22,
    // although the heights come out as 23. The size has to be rounded on its own, 22.5 to 23.
    for (const IRectangle& r : {IRectangle{147, 136, 165, 154}, IRectangle{318, 136, 336, 154}}) {
        EXPECT_EQ(g.ToWindow(r).Width(), 23);
        EXPECT_EQ(g.ToWindow(r).Height(), 23);
    }
}

TEST(ScaleTest, TheTextFieldAndTheMenuOpenOverTheControlAtTheWindowsScale) {
    EditorBench bench;
    TestStrip strip(64, 64, {0xFF000000u});
    ITextStyle style("Ubuntu", 16, IArgb{255, 255, 255, 255});
    auto* knob = bench.Add<IKnobMultiControlText>(IRectangle{28, 68, 92, 150}, kInGain, strip.strip, style);
    bench.Attach();
    IGraphicsHeadless& g = *bench.graphics;
    g.SetScale(2.0);

    g.OnMouseDown(120, 280, Left()); // the value text, logical (60, 140)
    g.OnMouseUp(120, 280, Left());
    ASSERT_EQ(g.TextEntries().size(), 1u);
    // Half of this is logical (28, 134) to (92, 150), the lowest 16 units of the knob's rectangle,
    // where its value text stands.
    EXPECT_EQ(g.TextEntries()[0].rect, (IRectangle{56, 268, 184, 300}));
    // The font grows with the window, from 16 to 32, or the typed text would look half as large as
    // the text it covers.
    EXPECT_EQ(g.TextEntries()[0].style.size, 32);
    g.TypeIntoTextEntry("-6");
    EXPECT_DOUBLE_EQ(bench.effect.GetParam(kInGain)->Value(), -6.0);

    // Bypass is asked for here with the knob's rectangle, and this parameter gets a menu instead
    // of a text field. The rectangle is passed in logical units and arrives doubled.
    g.PromptForParameterValue(knob, bench.effect.GetParam(kBypass), knob->Rect());
    ASSERT_EQ(g.Menus().size(), 1u);
    EXPECT_EQ(g.Menus()[0].rect, (IRectangle{56, 136, 184, 300}));
}

TEST(ScaleTest, TheUsersSizeHoldsOverTheLargerOfTheHostsAndTheDesktopsScale) {
    EditorBench bench;
    bench.Attach();
    IGraphics& g = *bench.graphics;
    struct Step {
        const char* what;
        // A plain function pointer is enough since none of the lambdas captures anything.
        void (*apply)(IGraphics&);
        double scale;
    };
    // The steps build on each other and cannot be reordered. The host's 3.0 changes nothing while
    // the user's 1.25 holds, but it is remembered and takes effect once 0.0 clears the user's
    // choice. A host factor of -1.0 counts as none, which leaves the desktop's 2.0.
    const Step steps[] = {
        {"desktop", [](IGraphics& graphics) { graphics.SetDesktopScale(2.0); }, 2.0},
        {"a smaller host factor", [](IGraphics& graphics) { graphics.SetHostScale(1.0); }, 2.0},
        {"a larger host factor", [](IGraphics& graphics) { graphics.SetHostScale(2.5); }, 2.5},
        {"user over both", [](IGraphics& graphics) { graphics.SetUserScale(1.25); }, 1.25},
        {"host changes later", [](IGraphics& graphics) { graphics.SetHostScale(3.0); }, 1.25},
        {"user back to automatic", [](IGraphics& graphics) { graphics.SetUserScale(0.0); }, 3.0},
        {"host gone", [](IGraphics& graphics) { graphics.SetHostScale(-1.0); }, 2.0},
        {"desktop queried once only", [](IGraphics& graphics) { graphics.DetectDesktopScale(); }, 2.0},
    };
    for (const Step& step : steps) {
        step.apply(g);
        EXPECT_EQ(g.GetScale(), step.scale) << step.what;
    }
}

TEST(ScaleTest, TheBackgroundsSizeMenuSetsTheUsersSize) {
    CindermillCore effect{&BuildCindermillEditor};
    auto* g = dynamic_cast<IGraphicsHeadless*>(effect.GetEditor());
    ASSERT_NE(g, nullptr);
    g->OpenEditorWindow(nullptr);
    g->SetHostScale(2.0);
    IMouseKeys right;
    right.right = true;
    // The answer is an index into the labels, with the empty separator at 1 counted, and has to be
    // set before the press that opens the menu.
    g->SetMenuAnswer(5); // "150 %"
    g->OnMouseDown(Pixel(300, 2.0), Pixel(40, 2.0), right);
    g->OnMouseUp(Pixel(300, 2.0), Pixel(40, 2.0), right);
    ASSERT_EQ(g->Menus().size(), 1u);
    EXPECT_EQ(g->Menus()[0].labels, (std::vector<std::string>{"Automatic size (200 %)", "", "75 %", "100 %",
                                                              "125 %", "150 %", "200 %", "250 %", "300 %"}));
    EXPECT_TRUE(g->Menus()[0].checked[0]);
    // The menu opens at the press, given as a rectangle of one pixel in window pixels: (300, 40)
    // at 2.0 is (600, 80).
    EXPECT_EQ(g->Menus()[0].rect, (IRectangle{600, 80, 601, 81}));
    EXPECT_EQ(g->GetScale(), 1.5);
    EXPECT_TRUE(g->HasUserScale());

    g->SetMenuAnswer(0); // back to automatic
    // The window is at 1.5 by now, so this is about logical (6.7, 80), still on the background.
    g->OnMouseDown(10, 120, right);
    ASSERT_EQ(g->Menus().size(), 2u);
    EXPECT_TRUE(g->Menus()[1].checked[5]);
    // The host's factor was kept while the user's size was in force.
    EXPECT_EQ(g->GetScale(), 2.0);
    EXPECT_FALSE(g->HasUserScale());

    // A right press on a control is not the background's.
    g->OnMouseDown(Pixel(60, 2.0), Pixel(100, 2.0), right);
    EXPECT_EQ(g->Menus().size(), 2u);
}

TEST(ScaleTest, ImagesMadeForAScaleAreSharedAndFreedWithTheLastEditorAtIt) {
    // Made anew only when no editor holds the image for that size.
    int made = 0;
    // Counts its calls and makes an image of 1 x 1, which cannot be mistaken for a real strip.
    const auto make = [&made] {
        ++made;
        return std::make_unique<raster::Bitmap>(1, 1);
    };
    auto& cache = IScaledBitmapCache::Instance();
    {
        // The inner block ends both editors before the last checks.
        CindermillCore first{&BuildCindermillEditor};
        CindermillCore second{&BuildCindermillEditor};
        EditorOf(first).SetScale(2.5);
        EditorOf(second).SetScale(2.5);
        // The knob strip's frames at 2.5 are 160 x 160 pixels, made once for both editors.
        const auto held = cache.Get(101, 160, 160, make);
        EXPECT_EQ(made, 0);
        EXPECT_EQ(held->Width(), 160);
        EXPECT_EQ(held->Height(), 160 * 101);
        // The first editor lets go of its images at 2.5 while the second still needs them.
        EditorOf(first).SetScale(1.0);
        EXPECT_EQ(cache.Get(101, 160, 160, make), held);
        EXPECT_EQ(made, 0);
    }
    // The last editor at 2.5 is gone, and the image with it.
    EXPECT_EQ(cache.Get(101, 160, 160, make)->Width(), 1);
    EXPECT_EQ(made, 1);
}

TEST(ScaleTest, DrawingAFrameAtThreeTimesTheSizeAllocatesNothingAfterTheFirst) {
    CindermillCore effect{&BuildCindermillEditor};
    auto* g = dynamic_cast<IGraphicsHeadless*>(effect.GetEditor());
    ASSERT_NE(g, nullptr);
    g->SetScale(3.0);
    g->OpenEditorWindow(nullptr);
    // Images and fonts for the scale are made with this first frame, before counting starts.
    g->RunTimerTick();
    const double values[] = {0.0, 0.137, 0.5, 0.861, 1.0, 0.333};
    AllocationCounter counter;
    for (const double value : values) {
        for (int index = 0; index < 3; ++index) {
            effect.GetParam(index)->SetFromNormalized(value);
            g->SetControlsFromParameter(index, value, true);
        }
        // The recorded areas are dropped before each tick so that the record itself does not grow
        // while allocations are counted.
        g->ClearPaintedAreas();
        // A tick that painted nothing would make the count meaningless.
        EXPECT_FALSE(g->RunTimerTick().Empty());
        g->ClearPaintedAreas();
        // The first tick draws what the parameters changed; this second one redraws every control.
        g->MarkAllControlsDirty();
        g->RunTimerTick();
    }
    EXPECT_EQ(counter.Count(), 0);
}

} // namespace
} // namespace cindermill::test
