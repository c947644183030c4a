// The editor of the built bundle in a host of ours: the view is created through the controller, attached
// to a parent window on the test's X server, run on the host's loop and driven with real X input.

#include "tests/support/EditorPlaces.h"
#include "tests/x11/ClipboardOwner.h"
#include "tests/x11/EditorHost.h"

#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace cindermill::test {
namespace {

using namespace std::chrono_literals;
using hostkit::HandlerCall;
using vst3::kResultFalse;
using vst3::kResultTrue;

// Places of the editor's controls (editor pixels).
constexpr int kSaturationX = places::KnobImage(layout::kSaturationParam).x;
constexpr int kSaturationY = places::KnobImage(layout::kSaturationParam).y - 2; // the knob's image
constexpr int kOutGainTextX = places::KnobText(layout::kOutGainParam).x;        // the knob's value text
constexpr int kOutGainTextY = places::KnobText(layout::kOutGainParam).y;
constexpr int kModeX = places::kMode.x, kModeY = places::kMode.y;
constexpr int kBypassX = places::kBypass.x, kBypassY = places::kBypass.y;
constexpr int kInGainX = places::KnobImage(layout::kInGainParam).x;
constexpr int kInGainY = places::KnobImage(layout::kInGainParam).y;
constexpr int kInGainTextX = places::KnobText(layout::kInGainParam).x;
constexpr int kInGainTextY = places::KnobText(layout::kInGainParam).y;
constexpr int kBackgroundX = places::kBackground.x, kBackgroundY = places::kBackground.y;
constexpr int kPresetButtonX = places::kPresetButton.x, kPresetButtonY = places::kPresetButton.y;
constexpr int kWebLinkX = places::kWebLink.x, kWebLinkY = places::kWebLink.y;

class EditorViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.IsUsable()) << "needs an X server with XTest (with-xvfb.sh)";
    }

    // A session whose editor is open and drawn, with the host's records cleared.
    std::unique_ptr<EditorSession> Open(int parentX = 0) {
        auto session = std::make_unique<EditorSession>(display, loop, true, parentX);
        EXPECT_TRUE(session->view);
        EXPECT_EQ(session->Attach(), kResultTrue);
        EXPECT_TRUE(session->WaitUntilShown());
        session->handler->ClearEvents();
        return session;
    }

    // Lets the editor handle the input sent and run a few ticks.
    void Settle() { loop.RunFor(150ms); }

    bool WaitFor(const std::function<bool()>& done) { return loop.RunUntil(done, 3s); }

    HostDisplay display;
    PollLoop loop;
};

TEST_F(EditorViewTest, AViewIsOnlyForTheEditorName) {
    EffectInstance effect;
    ASSERT_TRUE(effect.CreateInitialized());
    for (const char* name : {"Editor", "editor2", "edit", ""}) {
        EXPECT_EQ(effect.controller->createView(name), nullptr) << name;
    }
    EXPECT_EQ(effect.controller->createView(nullptr), nullptr);
    vst3::RefPtr<vst3::IPlugView> view =
        vst3::RefPtr<vst3::IPlugView>::adopt(effect.controller->createView("editor"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->isPlatformTypeSupported(vst3::kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(vst3::kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(vst3::kPlatformTypeNSView), kResultFalse);
    vst3::ViewRect rect{};
    EXPECT_EQ(view->getSize(&rect), kResultTrue);
    EXPECT_EQ(rect.right - rect.left, places::kWidth);
    EXPECT_EQ(rect.bottom - rect.top, places::kHeight);
    EXPECT_EQ(view->getSize(nullptr), vst3::kInvalidArgument);
    EXPECT_EQ(view->canResize(), kResultTrue);
    // Another platform's type opens nothing and is not refused.
    EXPECT_EQ(view->attached(nullptr, vst3::kPlatformTypeHWND), kResultTrue);
    EXPECT_EQ(view->removed(), kResultTrue);
}

TEST_F(EditorViewTest, WithoutARunLoopFromTheHostNothingOpens) {
    EditorSession session(display, loop, /*offerRunLoop=*/false);
    ASSERT_TRUE(session.view);
    EXPECT_EQ(session.Attach(), kResultFalse);
    loop.RunFor(100ms);
    EXPECT_EQ(session.EditorWindow(), 0u);
    EXPECT_EQ(session.runLoop->Registrations(), 0);
}

TEST_F(EditorViewTest, OpensAsAnEmbeddedChildOnTheHostLoopAndLeavesNothingWhenRemoved) {
    EditorSession session(display, loop);
    ASSERT_EQ(session.Attach(), kResultTrue);
    const XWindow window = session.EditorWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(display.Property32(window, "_XEMBED_INFO").size(), 2u);
    EXPECT_EQ(session.runLoop->Registrations(), 2); // the connection and the timer
    EXPECT_EQ(session.runLoop->LastInterval(), 33u);
    ASSERT_TRUE(session.WaitUntilShown());
    int x = 0, y = 0, width = 0, height = 0;
    display.Geometry(window, x, y, width, height);
    EXPECT_EQ(width, places::kWidth);
    EXPECT_EQ(height, places::kHeight);

    session.Remove();
    EXPECT_EQ(session.EditorWindow(), 0u);
    EXPECT_EQ(session.runLoop->Registrations(), 0);

    // Attached again, the same view opens a new window.
    ASSERT_EQ(session.Attach(), kResultTrue);
    EXPECT_TRUE(session.WaitUntilShown());
    session.Remove();
    EXPECT_EQ(session.runLoop->Registrations(), 0);

    // A host that releases the view without removed still gets its window back.
    ASSERT_EQ(session.Attach(), kResultTrue);
    EXPECT_TRUE(session.WaitUntilShown());
    session.view.reset();
    EXPECT_EQ(session.EditorWindow(), 0u);
    EXPECT_EQ(session.runLoop->Registrations(), 0);
}

TEST_F(EditorViewTest, OpensAndClosesAHundredTimesAndTwoEditorsAtOnce) {
    EditorSession session(display, loop);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(session.Attach(), kResultTrue) << i;
        loop.RunFor(i % 10 == 0 ? 50ms : 1ms);
        session.Remove();
        ASSERT_EQ(session.runLoop->Registrations(), 0) << i;
    }
    EXPECT_TRUE(display.Children(session.parent).empty());

    auto first = Open();
    auto second = Open(places::kWidth + 40);
    EXPECT_NE(first->EditorWindow(), 0u);
    EXPECT_NE(second->EditorWindow(), 0u);
    display.Click(second->EditorWindow(), kModeX, kModeY);
    EXPECT_TRUE(WaitFor([&] { return second->Plain(kModeId) == 1.0; }));
    EXPECT_EQ(first->Plain(kModeId), 0.0);
    first.reset();
    display.Click(second->EditorWindow(), kModeX, kModeY);
    EXPECT_TRUE(WaitFor([&] { return second->Plain(kModeId) == 2.0; }));
}

TEST_F(EditorViewTest, ASecondViewOfTheSameEffectTakesTheWindowAndKeepsIt) {
    auto session = Open();
    vst3::RefPtr<vst3::IPlugView> second =
        vst3::RefPtr<vst3::IPlugView>::adopt(session->effect.controller->createView("editor"));
    ASSERT_TRUE(second);
    const XWindow otherParent = display.CreateChild(session->topLevel, 0, 0, places::kWidth, places::kHeight);
    second->setFrame(session->frame.get());
    ASSERT_EQ(second->attached(reinterpret_cast<void*>(otherParent), vst3::kPlatformTypeX11EmbedWindowID),
              kResultTrue);
    // One editor, one window: it moved to the second view's parent.
    EXPECT_EQ(session->EditorWindow(), 0u);
    EXPECT_EQ(display.Children(otherParent).size(), 1u);
    EXPECT_EQ(session->runLoop->Registrations(), 2);

    // Removing the first view leaves the second one's window alone.
    session->Remove();
    EXPECT_EQ(display.Children(otherParent).size(), 1u);
    EXPECT_EQ(session->runLoop->Registrations(), 2);
    second->setFrame(nullptr);
    second->removed();
    EXPECT_TRUE(display.Children(otherParent).empty());
    EXPECT_EQ(session->runLoop->Registrations(), 0);
}

TEST_F(EditorViewTest, ADragOnSaturationIsOneGestureForTheHost) {
    auto session = Open();
    const XWindow window = session->EditorWindow();
    const double before = session->Normalized(kSaturationId);
    display.MoveTo(window, kSaturationX, kSaturationY);
    display.Button(1, true);
    for (int step = 1; step <= 41; step += 8) {
        display.MoveTo(window, kSaturationX, kSaturationY - step);
        loop.RunFor(10ms);
    }
    display.MoveTo(window, kSaturationX, kSaturationY - 41);
    display.Button(1, false);
    Settle();
    // 41 pixels up over a control 82 pixels high at gearing 4.
    EXPECT_NEAR(session->Normalized(kSaturationId), before + 41.0 / 82.0 / 4.0, 1e-9);

    // beginEdit, the performEdits of the drag, endEdit.
    std::vector<hostkit::HandlerEvent> events = session->handler->Events();
    const auto end = std::find_if(events.begin(), events.end(), [](const hostkit::HandlerEvent& e) {
        return e.call == HandlerCall::kEndEdit;
    });
    ASSERT_NE(end, events.end());
    events.erase(end + 1, events.end());
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().call, HandlerCall::kBeginEdit);
    EXPECT_EQ(events.back().id, kSaturationId);
    int performs = 0;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].call, HandlerCall::kPerformEdit);
        EXPECT_EQ(events[i].id, kSaturationId);
        ++performs;
    }
    EXPECT_GT(performs, 1);
    EXPECT_NEAR(events[events.size() - 2].value, session->Normalized(kSaturationId), 1e-9);
}

TEST_F(EditorViewTest, WheelDefaultToggleAndDoubleClickOnAKnob) {
    auto session = Open();
    const XWindow window = session->EditorWindow();
    const double defaultValue = session->Normalized(kSaturationId); // nothing has moved it yet

    display.MoveTo(window, kSaturationX, kSaturationY);
    display.Button(4, true);
    display.Button(4, false);
    Settle();
    const double raised = defaultValue + 0.02;
    EXPECT_NEAR(session->Normalized(kSaturationId), raised, 1e-9) << "one wheel step up";

    // Control-click jumps to the default and back to where the user was.
    display.Key(XK_Control_L, true);
    display.Click(window, kSaturationX, kSaturationY);
    display.Key(XK_Control_L, false);
    Settle();
    EXPECT_NEAR(session->Normalized(kSaturationId), defaultValue, 1e-9);
    loop.RunFor(500ms); // no double-click
    display.Key(XK_Control_L, true);
    display.Click(window, kSaturationX, kSaturationY);
    display.Key(XK_Control_L, false);
    Settle();
    EXPECT_NEAR(session->Normalized(kSaturationId), raised, 1e-9);

    // A double-click on the knob's body is the same toggle.
    loop.RunFor(500ms);
    display.Click(window, kSaturationX, kSaturationY);
    display.Click(window, kSaturationX, kSaturationY);
    Settle();
    EXPECT_NEAR(session->Normalized(kSaturationId), defaultValue, 1e-9);
}

TEST_F(EditorViewTest, TypingIntoTheOutGainTextSetsTheValue) {
    auto session = Open();
    const XWindow window = session->EditorWindow();
    const Picture before = display.Capture(window);
    display.Click(window, kOutGainTextX, kOutGainTextY);
    Settle();
    const Picture withField = display.Capture(window);
    // The field's white background covers the text strip.
    EXPECT_EQ(withField.At(kOutGainTextX - 25, kOutGainTextY + 6), 0xFFFFFFu);
    EXPECT_NE(before.At(kOutGainTextX - 25, kOutGainTextY + 6), 0xFFFFFFu);

    display.Type("-6x."); // letters never enter; a point does for a continuous parameter
    display.Tap(XK_BackSpace);
    display.Tap(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return std::abs(session->Plain(kOutGainId) + 6.0) < 1e-9; }))
        << session->Plain(kOutGainId);
    // The typed value reaches the host inside a gesture of its own.
    const std::vector<hostkit::HandlerEvent> events = session->handler->Events();
    const double typed = session->Normalized(kOutGainId);
    const auto perform = std::find_if(events.begin(), events.end(), [typed](const hostkit::HandlerEvent& e) {
        return e.call == HandlerCall::kPerformEdit && e.value == typed;
    });
    ASSERT_NE(perform, events.begin());
    ASSERT_NE(perform, events.end());
    EXPECT_EQ((perform - 1)->call, HandlerCall::kBeginEdit);
    ASSERT_NE(perform + 1, events.end());
    EXPECT_EQ((perform + 1)->call, HandlerCall::kEndEdit);
    Settle();
    EXPECT_NE(display.Capture(window).At(kOutGainTextX - 25, kOutGainTextY + 6), 0xFFFFFFu)
        << "the field is gone";
}

TEST_F(EditorViewTest, ATypedDecimalCommaIsAPointAndUnreadableTextChangesNothing) {
    auto session = Open();
    const XWindow window = session->EditorWindow();
    display.Click(window, kInGainTextX, kInGainTextY);
    Settle();
    display.Type("3,5");
    display.Tap(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return std::abs(session->Plain(kInGainId) - 3.5) < 1e-9; }))
        << session->Plain(kInGainId);
    loop.RunFor(450ms); // no double-click
    session->handler->ClearEvents();
    display.Click(window, kInGainTextX, kInGainTextY);
    Settle();
    display.Type("1,2,3");
    display.Tap(XK_Return);
    Settle();
    EXPECT_NEAR(session->Plain(kInGainId), 3.5, 1e-9);
    for (const hostkit::HandlerEvent& event : session->handler->Events()) {
        EXPECT_NE(event.call, HandlerCall::kPerformEdit) << "nothing reaches the host";
    }
}

// A drag of 41 pixels up: a knob's 82-pixel height over four heights of travel gives an eighth of the
// range, ten times less with control or alt, a hundred times less with shift.
TEST_F(EditorViewTest, ControlAndShiftGiveFinerStepsOnADrag) {
    struct Case {
        const char* name;
        unsigned long modifier; // 0: none
        double change;
    };
    const Case cases[] = {
        {"no modifier", 0, 41.0 / 328.0},
        {"control", XK_Control_L, 41.0 / 3280.0},
        {"shift", XK_Shift_L, 41.0 / 32800.0},
    };
    for (const Case& c : cases) {
        auto session = Open();
        const XWindow window = session->EditorWindow();
        const double before = session->Normalized(kSaturationId);
        if (c.modifier != 0) {
            display.Key(c.modifier, true);
        }
        display.MoveTo(window, kSaturationX, kSaturationY);
        display.Button(1, true);
        loop.RunFor(50ms);
        for (int step = 1; step <= 41; ++step) {
            display.MoveTo(window, kSaturationX, kSaturationY - step);
            loop.RunFor(2ms);
        }
        display.Button(1, false);
        if (c.modifier != 0) {
            display.Key(c.modifier, false);
        }
        Settle();
        EXPECT_NEAR(session->Normalized(kSaturationId) - before, c.change, 1e-9) << c.name;
    }
}

TEST_F(EditorViewTest, ARightPressOnTheBackgroundOpensTheSizeMenuAndPicksASize) {
    auto session = Open();
    // Room for the larger editor, as a host's window grows.
    display.Resize(session->topLevel, places::kWidth * 3 / 2 + 40, places::kHeight * 3 / 2 + 40);
    display.Click(session->EditorWindow(), kBackgroundX, kBackgroundY, 3);
    ASSERT_TRUE(WaitFor([&] { return display.Popups().size() == 1; })) << "the size menu opens";
    const XWindow popup = display.Popups().front();
    int x = 0, y = 0, width = 0, height = 0;
    display.Geometry(popup, x, y, width, height);
    EXPECT_GT(height, 22 * 8) << "automatic, a separator and the sizes from 75 % to 300 %";
    ASSERT_TRUE(WritePng("size-menu.png", display.Capture(popup))); // kept beside the test for a look
    EXPECT_TRUE(session->handler->Events().empty()) << "the background has no host menu";
    // Automatic, 75 %, 100 %, 125 %, 150 % (the separator is skipped).
    for (int i = 0; i < 5; ++i) {
        display.Tap(XK_Down);
        loop.RunFor(20ms);
    }
    display.Tap(XK_Return);
    EXPECT_TRUE(WaitFor([&] {
        display.Geometry(session->EditorWindow(), x, y, width, height);
        return width == places::kWidth * 3 / 2 && height == places::kHeight * 3 / 2;
    })) << width
        << " x " << height;
    EXPECT_TRUE(display.Popups().empty());
    EXPECT_EQ(session->frame->resizeRequests, 1);
    // The window is the headless picture at 150 %.
    Settle();
    Picture snapshot;
    ASSERT_TRUE(TakeSnapshot({"--scale", "1.5"}, "editor-snapshot-size-menu.png", snapshot));
    const Picture shown = display.Capture(session->EditorWindow());
    ASSERT_TRUE(WritePng("editor-window-size-menu.png", shown));
    ASSERT_EQ(shown.width, snapshot.width);
    EXPECT_LE(LargestChannelDifference(shown, snapshot), kSnapshotChannelTolerance);
}

TEST_F(EditorViewTest, TheTextFieldIsCancelledByEscapeAndTheWheel) {
    auto session = Open();
    const XWindow window = session->EditorWindow();
    const double before = session->Plain(kOutGainId);
    display.Click(window, kOutGainTextX, kOutGainTextY);
    Settle();
    display.Type("12");
    display.Tap(XK_Escape);
    Settle();
    display.Click(window, kOutGainTextX, kOutGainTextY);
    Settle();
    display.Type("9");
    display.MoveTo(window, kSaturationX, kSaturationY);
    display.Button(5, true);
    display.Button(5, false);
    Settle();
    EXPECT_EQ(session->Plain(kOutGainId), before);
    // A press elsewhere applies what was typed, and the press goes no further.
    const double saturation = session->Normalized(kSaturationId);
    display.Click(window, kOutGainTextX, kOutGainTextY);
    Settle();
    display.Type("3");
    display.Click(window, kSaturationX, kSaturationY);
    EXPECT_TRUE(WaitFor([&] { return std::abs(session->Plain(kOutGainId) - 3.0) < 1e-9; }));
    EXPECT_EQ(session->Normalized(kSaturationId), saturation);
}

TEST_F(EditorViewTest, SwitchesStepAndWrap) {
    auto session = Open();
    const XWindow window = session->EditorWindow();
    for (const double expected : {1.0, 2.0, 3.0, 0.0}) {
        loop.RunFor(450ms); // separate clicks
        display.Click(window, kModeX, kModeY);
        EXPECT_TRUE(WaitFor([&] { return session->Plain(kModeId) == expected; })) << expected;
    }
    for (const double expected : {1.0, 0.0}) {
        loop.RunFor(450ms);
        display.Click(window, kBypassX, kBypassY);
        EXPECT_TRUE(WaitFor([&] { return session->Plain(kBypassId) == expected; })) << expected;
    }
}

TEST_F(EditorViewTest, ARightPressOpensTheHostMenuForTheParameter) {
    auto session = Open();
    display.Click(session->EditorWindow(), kInGainX, kInGainY, 3);
    Settle();
    const std::vector<hostkit::HandlerEvent> events = session->handler->Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].call, HandlerCall::kCreateContextMenu);
    EXPECT_EQ(events[0].id, kInGainId);
}

// Without a focus given by the host (the server's default: keys go to the window under the pointer), keys
// typed over the editor still reach the host's window, from the keyboard and not sent on by the editor.
TEST_F(EditorViewTest, UnhandledKeysReachTheHostWindow) {
    auto session = Open();
    display.Click(session->EditorWindow(), kSaturationX, kSaturationY);
    Settle();
    display.ProcessEvents();
    const int before = display.DirectKeyPresses();
    const int forwarded = display.ForwardedKeyPresses();
    display.Tap(XK_q);
    display.Tap(XK_F2);
    Settle();
    display.ProcessEvents();
    EXPECT_EQ(display.DirectKeyPresses(), before + 2);
    EXPECT_EQ(display.ForwardedKeyPresses(), forwarded);
}

// Hosts keep the keyboard focus in their own window for their shortcuts (space starts the transport). A
// click in the editor leaves it there; only the text field takes it, and gives it back when it closes.
TEST_F(EditorViewTest, AClickLeavesTheKeyboardWithTheHostAndTheTextFieldGivesItBack) {
    auto session = Open();
    const XWindow window = session->EditorWindow();
    display.Focus(session->topLevel);
    Settle();
    display.ProcessEvents();
    for (const auto& [x, y] : {std::pair{200, 30}, std::pair{kSaturationX, kSaturationY}}) {
        display.Click(window, x, y);
        Settle();
        EXPECT_EQ(display.FocusWindow(), session->topLevel) << x << "," << y;
        const int before = display.DirectKeyPresses();
        display.Tap(XK_space);
        Settle();
        display.ProcessEvents();
        EXPECT_EQ(display.DirectKeyPresses(), before + 1)
            << "the key after a click reaches the host's window";
    }

    display.Click(window, kOutGainTextX, kOutGainTextY);
    Settle();
    EXPECT_EQ(display.FocusWindow(), window) << "the open text field has the keys";
    display.Type("2");
    display.Tap(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return std::abs(session->Plain(kOutGainId) - 2.0) < 1e-9; }));
    Settle();
    EXPECT_EQ(display.FocusWindow(), session->topLevel) << "the closed field gave the focus back";
    display.ProcessEvents();
    const int before = display.DirectKeyPresses();
    display.Tap(XK_space);
    Settle();
    display.ProcessEvents();
    EXPECT_EQ(display.DirectKeyPresses(), before + 1);
}

// The X server going away while the editor is open (seen through the editor's own connection) closes the
// editor; the host goes on, and removing the view afterwards is as usual.
TEST_F(EditorViewTest, ABrokenConnectionClosesTheEditorAndTheHostGoesOn) {
    auto session = Open();
    const XWindow window = session->EditorWindow();
    ASSERT_NE(window, 0u);
    const int registrations = session->runLoop->Registrations();
    ASSERT_GT(registrations, 0);
    // The descriptor the editor watches on the host's loop is its own connection to the server.
    int editorFd = -1;
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != display.Fd() && loop.HasWatch(fd)) {
            editorFd = fd;
        }
    }
    ASSERT_GE(editorFd, 0);
    ::shutdown(editorFd, SHUT_RDWR);
    EXPECT_TRUE(WaitFor([&] { return session->runLoop->Registrations() == 0; }));
    Settle();
    session->Remove();
    EXPECT_EQ(session->runLoop->Registrations(), 0);
    EXPECT_TRUE(display.IsUsable());
}

TEST_F(EditorViewTest, TheClipboardLoadAppliesAPresetLine) {
    ClipboardOwner clipboard(
        "  MakePresetFromNamedParams(\"preset\",5,  kInGain, -3.000000,  kOutGain, 2.500000,  "
        "kSaturation, 40.000000,  kBypass, false,  kPresetSat, 2);");
    ASSERT_TRUE(clipboard.Owns());
    auto session = Open();
    display.Click(session->EditorWindow(), kPresetButtonX, kPresetButtonY, 3);
    EXPECT_TRUE(WaitFor([&] { return std::abs(session->Plain(kInGainId) + 3.0) < 1e-9; }))
        << session->Plain(kInGainId);
    EXPECT_NEAR(session->Plain(kOutGainId), 2.5, 1e-9);
    EXPECT_NEAR(session->Plain(kSaturationId), 40.0, 1e-6);
    EXPECT_EQ(session->Plain(kModeId), 2.0);
}

TEST_F(EditorViewTest, TheWebLinkStartsTheBrowserWithTheVendorsAddress) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cindermill-xdg-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path record = folder / "arguments";
    {
        std::ofstream stub(folder / "xdg-open");
        stub << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.string() << ".tmp'\nmv '" << record.string()
             << ".tmp' '" << record.string() << "'\n";
    }
    std::filesystem::permissions(folder / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = folder.string() + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);

    auto session = Open();
    display.Click(session->EditorWindow(), kWebLinkX, kWebLinkY);
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(record); }));
    std::ifstream arguments(record);
    std::string line;
    std::getline(arguments, line);
    EXPECT_EQ(line, "https://marrowline.example/cindermill");
    EXPECT_FALSE(std::getline(arguments, line)) << "one argument: the address";
    std::filesystem::remove_all(folder);
}

TEST_F(EditorViewTest, ClosingWhileTheTextFieldIsOpenLeavesNothing) {
    auto session = Open();
    display.Click(session->EditorWindow(), kOutGainTextX, kOutGainTextY);
    Settle();
    display.Type("5");
    session->Remove();
    EXPECT_EQ(session->runLoop->Registrations(), 0);
    EXPECT_EQ(session->EditorWindow(), 0u);
    // Opened again, nothing of the old field is applied or shown.
    ASSERT_EQ(session->Attach(), kResultTrue);
    EXPECT_TRUE(session->WaitUntilShown());
    display.Tap(XK_Return);
    Settle();
    EXPECT_EQ(session->Plain(kOutGainId), 0.0);
    // Releasing everything while a field is open.
    display.Click(session->EditorWindow(), kOutGainTextX, kOutGainTextY);
    Settle();
    session.reset();
    EXPECT_EQ(loop.WatchCount() + loop.TimerCount(), 0);
}

// A sine of 1 kHz at 48 kHz (its peak on a sample), the same on both channels, at a peak of db dBFS.
Stereo Sine(double db, std::size_t frames, std::size_t& phase) {
    Stereo signal(frames);
    const double amplitude = std::pow(10.0, db / 20.0);
    for (std::size_t i = 0; i < frames; ++i, ++phase) {
        signal.left[i] = signal.right[i] =
            amplitude * std::sin(2.0 * 3.14159265358979323846 * static_cast<double>(phase % 48) / 48.0);
    }
    return signal;
}

// The host plays blocks of 512 through the effect for the given seconds (as fast as it can: the editor
// reads the levels the last block left on its own timer afterwards).
void Play(EditorSession& session, double db, double seconds, std::size_t& phase) {
    for (int block = 0; block < static_cast<int>(seconds * 48000.0 / 512.0); ++block) {
        RunBlock(*session.effect.processor, Sine(db, 512, phase));
    }
}

// The effect's own bypass is on, so its output is its input, delayed: both meters show the input's level.
TEST_F(EditorViewTest, ASineOfMinusSixDbfsShowsItsLevelsSilenceLetsThemFallAndAClipLightHolds) {
    auto session = Open();
    ASSERT_EQ(session->effect.Prepare(48000.0, 512), vst3::kResultOk);
    display.Click(session->EditorWindow(), kBypassX, kBypassY);
    ASSERT_TRUE(WaitFor([&] { return session->Plain(kBypassId) == 1.0; }));
    std::size_t phase = 0;
    const auto compare = [&](const char* name, const std::vector<std::string>& settings) {
        const Picture window = display.Capture(session->EditorWindow());
        ASSERT_TRUE(WritePng(std::string("editor-window-") + name + ".png", window));
        Picture snapshot;
        std::vector<std::string> arguments{"--set", "Bypass=on"};
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        ASSERT_TRUE(TakeSnapshot(arguments, std::string("editor-snapshot-") + name + ".png", snapshot));
        ASSERT_EQ(window.width, snapshot.width);
        EXPECT_LE(LargestChannelDifference(window, snapshot), kSnapshotChannelTolerance) << name;
    };

    Play(*session, -6.0, 3.0, phase); // long enough for the RMS level to settle
    loop.RunFor(300ms);
    compare("playing", {"--levels", "-6"});

    // Silence: the peaks fall at once, the held peaks after their hold, and the dot leaves the curve.
    Play(*session, -1000.0, 3.0, phase);
    loop.RunFor(4s);
    compare("silent", {});

    // A sine at +0.1 dBFS lights both clip lights, which stay lit in silence until clicked.
    Play(*session, 0.1, 0.2, phase);
    loop.RunFor(200ms);
    Play(*session, -1000.0, 2.0, phase);
    loop.RunFor(2s);
    const auto red = [&](places::Point light) {
        const std::uint32_t pixel = display.Capture(session->EditorWindow()).At(light.x, light.y);
        return (pixel >> 16) > 0xC0u && ((pixel >> 8) & 0xFFu) < 0x80u;
    };
    EXPECT_TRUE(red(places::kInputClipLight));
    EXPECT_TRUE(red(places::kOutputClipLight));
    display.Click(session->EditorWindow(), places::kInputClipLight.x, places::kInputClipLight.y);
    loop.RunFor(150ms);
    EXPECT_FALSE(red(places::kInputClipLight)) << "the click cleared the input's light";
    EXPECT_TRUE(red(places::kOutputClipLight)) << "and only that one";
    session->effect.Deactivate();
}

} // namespace
} // namespace cindermill::test

namespace cindermill::test {
namespace {

TEST_F(EditorViewTest, TheWindowShowsWhatTheHeadlessSnapshotDraws) {
    auto session = Open();
    // The host changes the settings; the editor follows on its next ticks.
    auto& controller = *session->effect.controller;
    controller.setParamNormalized(kSaturationId, controller.plainParamToNormalized(kSaturationId, 40.0));
    controller.setParamNormalized(kModeId, controller.plainParamToNormalized(kModeId, 2.0));
    controller.setParamNormalized(kOutGainId, controller.plainParamToNormalized(kOutGainId, -6.0));
    controller.setParamNormalized(kInGainId, controller.plainParamToNormalized(kInGainId, 3.0));
    loop.RunFor(300ms);
    const Picture window = display.Capture(session->EditorWindow());
    ASSERT_TRUE(WritePng("editor-window.png", window)); // kept beside the test for a look

    const std::string command = std::string("'") + CINDERMILL_SNAPSHOT_TOOL +
                                "' -o editor-snapshot.png --set Saturation=40 --set 'Saturation Mode=2' "
                                "--set 'Out Gain=-6' --set 'In Gain=3' --plugin '" CINDERMILL_BUNDLE_PATH "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Picture snapshot;
    ASSERT_TRUE(ReadPng("editor-snapshot.png", snapshot));
    ASSERT_EQ(window.width, snapshot.width);
    ASSERT_EQ(window.height, snapshot.height);
    EXPECT_LE(LargestChannelDifference(window, snapshot), kSnapshotChannelTolerance);
}

} // namespace
} // namespace cindermill::test
