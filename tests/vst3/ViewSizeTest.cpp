// The editor view's size: the host's content scale factor, the size constraint and the host's resize,
// as a host drives them through the view's interfaces (no window is opened).
#include "tests/vst3/EffectHost.h"
#include "vst3/sdk/PlugView.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace cindermill::test {
namespace {

using namespace vst3;

struct Size {
    int32 width, height;
    bool operator==(const Size&) const = default;
};

Size SizeOf(const ViewRect& rect) {
    return {rect.right - rect.left, rect.bottom - rect.top};
}

Size ViewSize(IPlugView& view) {
    ViewRect rect{};
    EXPECT_EQ(view.getSize(&rect), kResultTrue);
    return SizeOf(rect);
}

// A frame that resizes at once and calls onSize in the same call, as hosts do; it records the sizes asked
// for and what getSize answered meanwhile.
class ResizingFrame : public ComObject<IPlugFrame> {
public:
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) noexcept override {
        asked.push_back(SizeOf(*newSize));
        sizeDuringResize.push_back(ViewSize(*view));
        view->onSize(newSize);
        return kResultTrue;
    }
    std::vector<Size> asked;
    std::vector<Size> sizeDuringResize;
};

struct ViewBench {
    ViewBench() {
#if !defined(_WIN32)
        // The desktop's scale stays out of these cases: no display to read Xft.dpi from.
        unsetenv("DISPLAY");
#endif
        EXPECT_TRUE(effect.CreateInitialized());
        view = RefPtr<IPlugView>::adopt(effect.controller->createView("editor"));
        scale = queryFace<IPlugViewContentScaleSupport>(view.get());
        frame = RefPtr<ResizingFrame>::adopt(new ResizingFrame);
    }
    EffectInstance effect;
    RefPtr<IPlugView> view;
    RefPtr<IPlugViewContentScaleSupport> scale;
    RefPtr<ResizingFrame> frame;
};

TEST(ViewSizeTest, TheHostsScaleFactorSizesTheViewBeforeAndAfterItHasAFrame) {
    ViewBench bench;
    ASSERT_TRUE(bench.view);
    ASSERT_TRUE(bench.scale);
    EXPECT_EQ(bench.view->canResize(), kResultTrue);

    // Before setFrame: kept, and the next getSize reports the scaled size.
    EXPECT_EQ(bench.scale->setContentScaleFactor(2.0f), kResultTrue);
    EXPECT_EQ(ViewSize(*bench.view), (Size{1200, 472}));
    EXPECT_EQ(bench.view->setFrame(bench.frame.get()), kResultTrue);

    // With a frame the host is asked; while it resizes, getSize still answers the size before.
    EXPECT_EQ(bench.scale->setContentScaleFactor(1.5f), kResultTrue);
    EXPECT_EQ(bench.frame->asked, (std::vector<Size>{{900, 354}}));
    EXPECT_EQ(bench.frame->sizeDuringResize, (std::vector<Size>{{1200, 472}}));
    EXPECT_EQ(ViewSize(*bench.view), (Size{900, 354}));
    // The same factor again asks nothing.
    EXPECT_EQ(bench.scale->setContentScaleFactor(1.5f), kResultTrue);
    EXPECT_EQ(bench.frame->asked.size(), 1u);

    for (const float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(bench.scale->setContentScaleFactor(bad), kResultFalse) << bad;
    }
    EXPECT_EQ(ViewSize(*bench.view), (Size{900, 354}));
    bench.view->setFrame(nullptr);
}

TEST(ViewSizeTest, TheSizeConstraintKeepsTheAspectRatioBetweenThreeQuartersAndThreeTimes) {
    ViewBench bench;
    ASSERT_EQ(bench.scale->setContentScaleFactor(1.0f), kResultTrue);
    struct Case {
        ViewRect offered;
        ViewRect constrained;
    };
    const Case cases[] = {
        {{0, 0, 1200, 236}, {0, 0, 1200, 472}},   // wider: the width decides
        {{0, 0, 600, 354}, {0, 0, 900, 354}},     // taller: the height decides
        {{0, 0, 1000, 300}, {0, 0, 1000, 393}},   // both: the one that changed more
        {{10, 20, 110, 120}, {10, 20, 460, 197}}, // too small: 0.75 times, the corner kept
        {{0, 0, 5000, 5000}, {0, 0, 1800, 708}},  // too large: 3 times
        {{0, 0, 600, 236}, {0, 0, 600, 236}},
        // Any numbers a host may send: no overflow, the far edges held to what they can take.
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
         {INT32_MIN, INT32_MIN, INT32_MIN + 1800, INT32_MIN + 708}},
        {{INT32_MAX - 10, 0, INT32_MAX, 5}, {INT32_MAX - 10, 0, INT32_MAX, 177}},
        {{50, 50, 10, 10}, {50, 50, 500, 227}}, // inverted: the smallest size
    };
    for (const Case& c : cases) {
        ViewRect rect = c.offered;
        EXPECT_EQ(bench.view->checkSizeConstraint(&rect), kResultTrue);
        EXPECT_EQ(rect.left, c.constrained.left);
        EXPECT_EQ(rect.top, c.constrained.top);
        EXPECT_EQ(rect.right, c.constrained.right) << c.offered.right << "x" << c.offered.bottom;
        EXPECT_EQ(rect.bottom, c.constrained.bottom) << c.offered.right << "x" << c.offered.bottom;
    }
    EXPECT_EQ(bench.view->checkSizeConstraint(nullptr), kInvalidArgument);
    // Checking changes nothing.
    EXPECT_EQ(ViewSize(*bench.view), (Size{600, 236}));
}

TEST(ViewSizeTest, AHostResizeIsTheUsersChoiceAndHoldsAgainstTheHostsFactor) {
    ViewBench bench;
    ASSERT_EQ(bench.scale->setContentScaleFactor(1.0f), kResultTrue);
    ASSERT_EQ(bench.view->setFrame(bench.frame.get()), kResultTrue);
    ViewRect rect{0, 0, 1000, 300};
    ASSERT_EQ(bench.view->checkSizeConstraint(&rect), kResultTrue);
    EXPECT_EQ(bench.view->onSize(&rect), kResultTrue);
    EXPECT_EQ(ViewSize(*bench.view), (Size{1000, 393}));
    // A size of another shape: the largest editor that fits in it.
    ViewRect wide{0, 0, 1600, 472};
    EXPECT_EQ(bench.view->onSize(&wide), kResultTrue);
    EXPECT_EQ(ViewSize(*bench.view), (Size{1200, 472}));
    // An empty or inverted size, or one beyond any number, changes nothing or at most reaches 3x.
    for (ViewRect bad : {ViewRect{0, 0, 0, 0}, ViewRect{100, 100, 0, 0}}) {
        EXPECT_EQ(bench.view->onSize(&bad), kResultTrue);
        EXPECT_EQ(ViewSize(*bench.view), (Size{1200, 472}));
    }
    ViewRect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_EQ(bench.view->onSize(&huge), kResultTrue);
    EXPECT_EQ(ViewSize(*bench.view), (Size{1800, 708}));
    EXPECT_EQ(bench.view->onSize(&wide), kResultTrue);
    // The user's size holds when the host's factor changes later; the host is not asked to resize.
    EXPECT_EQ(bench.scale->setContentScaleFactor(2.5f), kResultTrue);
    EXPECT_EQ(ViewSize(*bench.view), (Size{1200, 472}));
    EXPECT_TRUE(bench.frame->asked.empty());
    bench.view->setFrame(nullptr);
}

} // namespace
} // namespace cindermill::test
