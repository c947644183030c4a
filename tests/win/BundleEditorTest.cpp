// A Windows host of ours with the built bundle: the module loaded through its entry functions, the effect
// created from its factory, its editor view attached to our parent window as "HWND" and driven with
// window messages; the host hears the gestures, shows its parameter menu on a right click, and the window
// shows the headless layer's pictures. Nothing of the effect is linked in: only the DLL's interfaces.

#include "tests/win/WindowTestSupport.h"
#include "tools/hostkit/ComponentHandler.h"
#include "tools/hostkit/EffectInstance.h"
#include "tools/hostkit/ModuleLoader.h"
#include "vst3/sdk/PlugView.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace cindermill::test {
namespace {

using namespace vst3;

using hostkit::HandlerCall;

const Uid kClassId{0xF2AEE70D, 0x00DE4F4E, 0x4B72656C, 0x31563369};

// A host frame that grants every resize.
class Frame : public ComObject<IPlugFrame> {
public:
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) noexcept override {
        ++resizes;
        return view != nullptr && newSize != nullptr ? view->onSize(newSize) : kInvalidArgument;
    }
    int resizes = 0;
};

class BundleEditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sLoader = new hostkit::ModuleLoader();
        ASSERT_TRUE(sLoader->Load(CINDERMILL_BUNDLE_PATH)) << sLoader->Error();
    }
    static void TearDownTestSuite() {
        delete sLoader;
        sLoader = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(sLoader, nullptr);
        ASSERT_EQ(mEffect.Create(*sLoader->Factory(), kClassId), kResultOk);
        ASSERT_EQ(mEffect.Initialize("Cindermill Windows Test Host"), kResultOk);
        mHandler =
            RefPtr<hostkit::RecordingComponentHandler>::adopt(new hostkit::RecordingComponentHandler());
        ASSERT_EQ(mEffect.controller->setComponentHandler(mHandler.get()), kResultOk);
        mView = RefPtr<IPlugView>::adopt(mEffect.controller->createView(ViewType::kEditor));
        ASSERT_TRUE(mView);
        mFrame = RefPtr<Frame>::adopt(new Frame());
        ASSERT_EQ(mView->setFrame(mFrame.get()), kResultOk);
    }
    void TearDown() override {
        if (mView) {
            mView->removed();
            mView->setFrame(nullptr);
        }
        mView.reset();
        mEffect.Release();
    }

    // Attaches the view and returns the editor window inside the parent.
    HWND Attach() {
        EXPECT_EQ(mView->attached(mParent.Handle(), kPlatformTypeHWND), kResultTrue);
        Pump(150);
        return FindWindowExA(mParent.Handle(), nullptr, "IEffectWndClass", "IEffect");
    }

    [[nodiscard]] HINSTANCE Module() const { return static_cast<HINSTANCE>(sLoader->LibraryHandle()); }

    // The host sets the settings of the "editor-changed" snapshots, the bypass only when asked.
    void SetChangedSettings(bool bypass) {
        auto& controller = *mEffect.controller;
        const auto set = [&controller](ParamID id, double plain) {
            controller.setParamNormalized(id, controller.plainParamToNormalized(id, plain));
        };
        set(0, -6.5);
        set(2, 60.0);
        set(4, 2.0);
        set(1, 3.0);
        if (bypass) {
            set(3, 1.0);
        }
    }

    static hostkit::ModuleLoader* sLoader;
    ParentWindow mParent;
    hostkit::EffectInstance mEffect;
    RefPtr<hostkit::RecordingComponentHandler> mHandler;
    RefPtr<IPlugView> mView;
    RefPtr<Frame> mFrame;
};

hostkit::ModuleLoader* BundleEditorTest::sLoader = nullptr;

TEST_F(BundleEditorTest, TheViewOpensTheEditorInTheHostsWindowAsHwnd) {
    EXPECT_EQ(mView->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
    EXPECT_EQ(mView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultFalse);
    ViewRect size{};
    ASSERT_EQ(mView->getSize(&size), kResultTrue);
    EXPECT_EQ(size.right - size.left, kEditorWidth);
    EXPECT_EQ(size.bottom - size.top, kEditorHeight);
    EXPECT_EQ(mView->canResize(), kResultTrue);

    EXPECT_FALSE(ClassRegistered(Module()));
    HWND editor = Attach();
    ASSERT_NE(editor, nullptr);
    // The module registered the class with its own instance: the images are its resources.
    EXPECT_TRUE(ClassRegistered(Module()));
    const std::vector<uint32_t> shown = ReadWindow(editor);
    EXPECT_EQ(DifferenceFromSnapshot(shown, "editor-defaults.png"), 0);
    SavePicture(shown, "bundle-editor.png");

    EXPECT_EQ(mView->removed(), kResultOk);
    Pump(50);
    EXPECT_EQ(FindWindowExA(mParent.Handle(), nullptr, "IEffectWndClass", nullptr), nullptr);
    EXPECT_FALSE(ClassRegistered(Module()));
}

TEST_F(BundleEditorTest, GesturesReachTheHostAndTheWindowFollows) {
    HWND editor = Attach();
    ASSERT_NE(editor, nullptr);
    mHandler->ClearEvents();

    // Drag the Saturation knob up: one gesture, values rising.
    DragUp(editor, kSaturationImage.x, kSaturationImage.y, 40);
    // beginEdit, the drag's performEdits, endEdit.
    std::vector<hostkit::HandlerEvent> events = mHandler->Events();
    const auto end = std::find_if(events.begin(), events.end(), [](const hostkit::HandlerEvent& event) {
        return event.call == HandlerCall::kEndEdit;
    });
    ASSERT_NE(end, events.end());
    events.erase(end + 1, events.end());
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().call, HandlerCall::kBeginEdit);
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].call, HandlerCall::kPerformEdit);
        EXPECT_EQ(events[i].id, 2u);
    }
    EXPECT_GT(events[events.size() - 2].value, events[1].value);
    EXPECT_GT(mEffect.controller->getParamNormalized(2), 0.0);

    // Typed values and switch clicks, as the headless picture of these settings has them.
    EXPECT_TRUE(TypeValue(editor, kInGainText.x, kInGainText.y, "-6.5"));
    EXPECT_TRUE(TypeValue(editor, kSaturationText.x, kSaturationText.y, "60"));
    EXPECT_TRUE(TypeValue(editor, kOutGainText.x, kOutGainText.y, "3"));
    Click(editor, places::kBypass.x, places::kBypass.y);
    Click(editor, places::kMode.x, places::kMode.y);
    Pump(450); // two separate clicks, not a double-click
    Click(editor, places::kMode.x, places::kMode.y);
    Pump(150);
    ParamValue plain =
        mEffect.controller->normalizedParamToPlain(0, mEffect.controller->getParamNormalized(0));
    EXPECT_NEAR(plain, -6.5, 1e-9);
    EXPECT_EQ(mEffect.controller->getParamNormalized(3), 1.0);
    EXPECT_NEAR(mEffect.controller->getParamNormalized(4), 2.0 / 3.0, 1e-12);
    events = mHandler->Events();
    const auto edits = std::count_if(events.begin(), events.end(), [](const hostkit::HandlerEvent& event) {
        return event.call == HandlerCall::kPerformEdit && event.id == 4;
    });
    EXPECT_EQ(edits, 2);
    const std::vector<uint32_t> shown = ReadWindow(editor);
    EXPECT_EQ(DifferenceFromSnapshot(shown, "editor-changed.png"), 0);
    SavePicture(shown, "bundle-editor-changed.png");

    // A right click on a knob asks the host for its parameter menu instead of moving the knob.
    mHandler->ClearEvents();
    Click(editor, kSaturationImage.x, kSaturationImage.y, true);
    events = mHandler->Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().call, HandlerCall::kCreateContextMenu);
    EXPECT_EQ(events.front().id, 2u);
    EXPECT_EQ(mHandler->Count(HandlerCall::kPerformEdit), 0);
    EXPECT_EQ(mHandler->Count(HandlerCall::kEndEdit), 0) << "the host menu's press began no gesture";

    // Closing the editor while the button is still held ends the press's gesture.
    mHandler->ClearEvents();
    PostMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kSaturationImage.x, kSaturationImage.y));
    PostMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(kSaturationImage.x, kSaturationImage.y - 10));
    Pump(60);
    EXPECT_EQ(mView->removed(), kResultOk);
    EXPECT_EQ(mHandler->Count(HandlerCall::kBeginEdit), 1);
    EXPECT_EQ(mHandler->Count(HandlerCall::kEndEdit), 1);
}

TEST_F(BundleEditorTest, FiftyAttachAndRemoveCyclesLeaveNoWindowClassAndTwoEditorsShareIt) {
    for (int cycle = 0; cycle < 50; ++cycle) {
        ASSERT_EQ(mView->attached(mParent.Handle(), kPlatformTypeHWND), kResultTrue) << cycle;
        Pump(cycle % 10 == 0 ? 80 : 10);
        ASSERT_TRUE(ClassRegistered(Module())) << cycle;
        ASSERT_EQ(mView->removed(), kResultOk) << cycle;
        ASSERT_FALSE(ClassRegistered(Module())) << cycle;
    }
    // Two effects' editors open at once share the class; closing one keeps it registered.
    hostkit::EffectInstance other;
    ASSERT_EQ(other.Create(*sLoader->Factory(), kClassId), kResultOk);
    ASSERT_EQ(other.Initialize(), kResultOk);
    auto otherView = RefPtr<IPlugView>::adopt(other.controller->createView(ViewType::kEditor));
    ASSERT_TRUE(otherView);
    ParentWindow otherParent;
    ASSERT_EQ(mView->attached(mParent.Handle(), kPlatformTypeHWND), kResultTrue);
    ASSERT_EQ(otherView->attached(otherParent.Handle(), kPlatformTypeHWND), kResultTrue);
    Pump(50);
    EXPECT_EQ(mView->removed(), kResultOk);
    EXPECT_TRUE(ClassRegistered(Module()));
    EXPECT_NE(FindWindowExA(otherParent.Handle(), nullptr, "IEffectWndClass", "IEffect"), nullptr);
    EXPECT_EQ(otherView->removed(), kResultOk);
    EXPECT_FALSE(ClassRegistered(Module()));
    otherView.reset();
    other.Release();
}

TEST_F(BundleEditorTest, TheHostsScaleFactorOfTwoOpensTheEditorAtTwiceItsSize) {
    auto scale = queryFace<IPlugViewContentScaleSupport>(mView.get());
    ASSERT_TRUE(scale);
    // As a host on a 200 % monitor calls it, before the view is attached.
    ASSERT_EQ(scale->setContentScaleFactor(2.0f), kResultTrue);
    ViewRect size{};
    ASSERT_EQ(mView->getSize(&size), kResultTrue);
    ASSERT_EQ(size.right - size.left, 2 * kEditorWidth);
    ASSERT_EQ(size.bottom - size.top, 2 * kEditorHeight);
    mParent.FitClientArea(2 * kEditorWidth, 2 * kEditorHeight);
    HWND editor = Attach();
    ASSERT_NE(editor, nullptr);
    RECT client{};
    GetClientRect(editor, &client);
    EXPECT_EQ(client.right, 2 * kEditorWidth);
    EXPECT_EQ(client.bottom, 2 * kEditorHeight);
    const std::vector<uint32_t> shown = ReadWindow(editor, 2 * kEditorWidth, 2 * kEditorHeight);
    SavePicture(shown, "bundle-editor-2x.png", 2 * kEditorWidth, 2 * kEditorHeight);

    // The host sets the settings of the 2x snapshot; a click on the bypass button lands at twice its place.
    SetChangedSettings(false);
    Click(editor, 2 * places::kBypass.x, 2 * places::kBypass.y);
    Pump(150);
    EXPECT_EQ(mEffect.controller->getParamNormalized(3), 1.0);
    const std::vector<uint32_t> changed = ReadWindow(editor, 2 * kEditorWidth, 2 * kEditorHeight);
    EXPECT_EQ(DifferenceFromSnapshot(changed, "editor-changed-2x.png", 2 * kEditorWidth, 2 * kEditorHeight),
              0);
    SavePicture(changed, "bundle-editor-changed-2x.png", 2 * kEditorWidth, 2 * kEditorHeight);
}

TEST_F(BundleEditorTest, AResizeThroughTheSizeConstraintAndOnSizeRedrawsTheWindowAtTheNewSize) {
    mParent.FitClientArea(k15Width + 10, k15Height + 14);
    HWND editor = Attach();
    ASSERT_NE(editor, nullptr);
    SetChangedSettings(true);
    Pump(150);
    // The user drags the host's window to 1.5 times the width and a little less height: the view keeps
    // the shape, then hears the size.
    ViewRect rect{0, 0, k15Width, k15Height - 4};
    ASSERT_EQ(mView->checkSizeConstraint(&rect), kResultTrue);
    EXPECT_EQ(rect.right, k15Width);
    EXPECT_EQ(rect.bottom, k15Height);
    ASSERT_EQ(mView->onSize(&rect), kResultTrue);
    // Nothing of the message loop has run: the window has its new size and shows it whole already.
    RECT client{};
    GetClientRect(editor, &client);
    EXPECT_EQ(client.right, k15Width);
    EXPECT_EQ(client.bottom, k15Height);
    const std::vector<uint32_t> shown = ReadWindow(editor, k15Width, k15Height);
    SavePicture(shown, "bundle-editor-1.5x.png", k15Width, k15Height);
    EXPECT_EQ(DifferenceFromSnapshot(shown, "editor-changed-1.5x.png", k15Width, k15Height), 0);
    ViewRect size{};
    ASSERT_EQ(mView->getSize(&size), kResultTrue);
    EXPECT_EQ(size.right, k15Width);
    EXPECT_EQ(size.bottom, k15Height);
}

} // namespace
} // namespace cindermill::test
