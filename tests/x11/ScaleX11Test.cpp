// The editor of the built bundle on an X server whose desktop asks for twice the size (Xft.dpi 192): the
// window opens at twice the layout's size and shows what the headless snapshot draws at 2x; input lands on
// the same controls; a resize through the host redraws the window whole at the new size.
#include "tests/support/EditorPlaces.h"
#include "tests/x11/EditorHost.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace cindermill::test {
namespace {

using namespace std::chrono_literals;
using vst3::kResultTrue;

constexpr places::Point kSaturation = places::KnobImage(layout::kSaturationParam);
constexpr int kWidth15 = places::kWidth * 3 / 2;
constexpr int kHeight15 = places::kHeight * 3 / 2;

// The headless snapshot of the default settings at a scale, as the snapshot tool writes it.
bool Snapshot(const std::string& scale, const std::string& path, Picture& picture) {
    const std::string command = std::string("'") + CINDERMILL_SNAPSHOT_TOOL + "' -o '" + path + "' --scale " +
                                scale + " --plugin '" CINDERMILL_BUNDLE_PATH "'";
    return std::system(command.c_str()) == 0 && ReadPng(path, picture);
}

class ScaleX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.IsUsable()) << "needs an X server with XTest (with-xvfb.sh)";
        display.SetResources("Xft.dpi:\t192\nXft.antialias:\t1\n");
    }
    void TearDown() override { display.SetResources(""); }

    // The session's parent window made the size the view asks for, as a host does before attaching.
    void SizeParent(EditorSession& session) {
        vst3::ViewRect rect{};
        ASSERT_EQ(session.view->getSize(&rect), kResultTrue);
        display.Resize(session.topLevel, 2 * places::kWidth + 80, 2 * places::kHeight + 80);
        display.Resize(session.parent, rect.right - rect.left, rect.bottom - rect.top);
    }

    HostDisplay display;
    PollLoop loop;
};

TEST_F(ScaleX11Test, WithXftDpi192TheEditorOpensAtTwiceItsSizeAndDrawsTheTwiceSizeSnapshot) {
    EditorSession session(display, loop);
    ASSERT_TRUE(session.view);
    vst3::ViewRect rect{};
    ASSERT_EQ(session.view->getSize(&rect), kResultTrue);
    EXPECT_EQ(rect.right - rect.left, 2 * places::kWidth);
    EXPECT_EQ(rect.bottom - rect.top, 2 * places::kHeight);
    SizeParent(session);
    ASSERT_EQ(session.Attach(), kResultTrue);
    ASSERT_TRUE(session.WaitUntilShown());
    int x = 0, y = 0, width = 0, height = 0;
    display.Geometry(session.EditorWindow(), x, y, width, height);
    EXPECT_EQ(width, 2 * places::kWidth);
    EXPECT_EQ(height, 2 * places::kHeight);

    const Picture window = display.Capture(session.EditorWindow());
    ASSERT_TRUE(WritePng("editor-window-2x.png", window)); // kept beside the test for a look
    Picture snapshot;
    ASSERT_TRUE(Snapshot("2", "editor-snapshot-2x.png", snapshot));
    ASSERT_EQ(window.width, snapshot.width);
    ASSERT_EQ(window.height, snapshot.height);
    EXPECT_LE(LargestChannelDifference(window, snapshot), kSnapshotChannelTolerance);

    // The bypass button is at twice its place in the layout in the window.
    display.Click(session.EditorWindow(), 2 * places::kBypass.x, 2 * places::kBypass.y);
    loop.RunFor(150ms);
    EXPECT_EQ(session.Plain(kBypassId), 1.0);
    // A drag of 40 window pixels is 20 units of the layout: a quarter of the knob's 82-unit height of
    // travel over four heights gives 20 / 328 of the range.
    const double before = session.Normalized(kSaturationId);
    display.MoveTo(session.EditorWindow(), 2 * kSaturation.x, 2 * kSaturation.y);
    display.Button(1, true);
    loop.RunFor(50ms);
    for (int step = 1; step <= 40; ++step) {
        display.MoveTo(session.EditorWindow(), 2 * kSaturation.x, 2 * kSaturation.y - step);
        loop.RunFor(2ms);
    }
    display.Button(1, false);
    loop.RunFor(100ms);
    EXPECT_NEAR(session.Normalized(kSaturationId) - before, 20.0 / 328.0, 1e-9);
}

TEST_F(ScaleX11Test, AResizeThroughTheHostRedrawsTheWholeWindowAtTheNewSize) {
    EditorSession session(display, loop);
    ASSERT_TRUE(session.view);
    SizeParent(session);
    ASSERT_EQ(session.Attach(), kResultTrue);
    ASSERT_TRUE(session.WaitUntilShown());

    // The user drags the host's window a little wider than 1.5 times: the constraint keeps the shape, the
    // host resizes
    // its window and tells the view.
    vst3::ViewRect rect{0, 0, kWidth15 + 10, kHeight15};
    ASSERT_EQ(session.view->checkSizeConstraint(&rect), kResultTrue);
    EXPECT_EQ(rect.right, kWidth15);
    EXPECT_EQ(rect.bottom, kHeight15);
    display.Resize(session.parent, kWidth15, kHeight15);
    ASSERT_EQ(session.view->onSize(&rect), kResultTrue);
    // Nothing of the loop has run: the window is already the new size, drawn whole.
    int x = 0, y = 0, width = 0, height = 0;
    display.Geometry(session.EditorWindow(), x, y, width, height);
    EXPECT_EQ(width, kWidth15);
    EXPECT_EQ(height, kHeight15);
    const Picture window = display.Capture(session.EditorWindow());
    ASSERT_TRUE(WritePng("editor-window-1.5x.png", window));
    Picture snapshot;
    ASSERT_TRUE(Snapshot("1.5", "editor-snapshot-1.5x.png", snapshot));
    ASSERT_EQ(window.width, snapshot.width);
    ASSERT_EQ(window.height, snapshot.height);
    EXPECT_LE(LargestChannelDifference(window, snapshot), kSnapshotChannelTolerance);
    // The size holds when the window is opened again.
    session.Remove();
    ASSERT_EQ(session.Attach(), kResultTrue);
    ASSERT_TRUE(session.WaitUntilShown());
    display.Geometry(session.EditorWindow(), x, y, width, height);
    EXPECT_EQ(width, kWidth15);
    EXPECT_EQ(height, kHeight15);
}

} // namespace
} // namespace cindermill::test
