// Defaults of the view base and its frame and window bookkeeping.

#include "vst3/sdk/CPluginView.h"

#include <gtest/gtest.h>

namespace vst3 {
namespace {

// Accepts a resize request without acting on it; the tests need it just for the reference count
// that ComObject keeps.
class TestFrame : public ComObject<IPlugFrame> {
public:
    tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) noexcept override { return kResultTrue; }
};

// Counts the calls of the two protected hooks, so that the test can see attached() and removed()
// reach them once each.
class HookedView : public CPluginView {
public:
    int attachedCalls = 0;
    int removedCalls = 0;

protected:
    void attachedToParent() noexcept override { ++attachedCalls; }
    void removedFromParent() noexcept override { ++removedCalls; }
};

TEST(PluginViewTest, Defaults) {
    auto* view = new HookedView;
    ViewRect rect{1, 2, 3, 4};
    struct Case {
        const char* name;
        tresult actual;
        tresult expected;
    };
    // The calls run in order while the table is built, before the loop compares anything. The null
    // onSize comes last and must leave the stored rectangle alone, which the getSize check below
    // confirms.
    const Case cases[] = {
        {"isPlatformTypeSupported", view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID),
         kNotImplemented},
        {"onWheel", view->onWheel(1.0f), kResultFalse},
        {"onKeyDown", view->onKeyDown(u'a', 0, 0), kResultFalse},
        {"onKeyUp", view->onKeyUp(u'a', 0, 0), kResultFalse},
        {"onFocus", view->onFocus(1), kResultFalse},
        {"canResize", view->canResize(), kResultFalse},
        {"checkSizeConstraint", view->checkSizeConstraint(&rect), kResultFalse},
        {"getSize null", view->getSize(nullptr), kInvalidArgument},
        {"onSize null", view->onSize(nullptr), kResultTrue},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }

    // Starts at 9 so that the zeros written by getSize are visible.
    ViewRect size{9, 9, 9, 9};
    EXPECT_EQ(view->getSize(&size), kResultTrue);
    EXPECT_EQ(size.right, 0) << "zero rectangle at creation";
    ViewRect newSize{0, 0, 460, 204};
    EXPECT_EQ(view->onSize(&newSize), kResultTrue);
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 460);
    EXPECT_EQ(size.getHeight(), 204);

    // The address of a local stands in for a window handle; the view hands it back from
    // getSystemWindow unchanged.
    int parent = 0;
    EXPECT_FALSE(view->isAttached());
    EXPECT_EQ(view->attached(&parent, kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(view->getSystemWindow(), &parent);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_FALSE(view->isAttached());
    EXPECT_EQ(view->attachedCalls, 1);
    EXPECT_EQ(view->removedCalls, 1);

    void* face = nullptr;
    EXPECT_EQ(view->queryInterface(IPlugView::iid, &face), kResultOk);
    EXPECT_EQ(face, static_cast<IPlugView*>(view));
    EXPECT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, &face), kNoInterface);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(view->queryInterface(IPlugView::iid, nullptr), kInvalidArgument);
    // The successful query added a second reference, while the refused query and the null result
    // pointer added none.
    EXPECT_EQ(view->release(), 1u);
    EXPECT_EQ(view->release(), 0u);
}

TEST(PluginViewTest, FrameIsKeptWithAReference) {
    const ViewRect start{0, 0, 10, 20};
    auto* view = new CPluginView(&start);
    auto* frame = new TestFrame;
    EXPECT_EQ(view->setFrame(frame), kResultTrue);
    EXPECT_EQ(view->getFrame(), frame);
    // One reference is the test's and one the view's; setting a null frame gives the latter back.
    EXPECT_EQ(frame->getRefCount(), 2u);
    EXPECT_EQ(view->setFrame(nullptr), kResultTrue);
    EXPECT_EQ(frame->getRefCount(), 1u);
    view->setFrame(frame);
    view->release(); // the view's destruction drops the frame
    EXPECT_EQ(frame->getRefCount(), 1u);
    // The test's own reference has to outlast the view, as the count is read after the view is
    // gone.
    frame->release();
}

} // namespace
} // namespace vst3
