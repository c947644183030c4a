// The X11 child window on its own: creation inside a host parent, the run-loop registrations, the
// translation of real X input into editor calls, key forwarding and painting.

#include "editor/x11/X11Clipboard.h"
#include "editor/x11/X11EditorWindow.h"
#include "tests/support/WindowSeamCases.h"
#include "tests/x11/ClipboardOwner.h"
#include "tests/x11/EditorLoop.h"
#include "tests/x11/HostDisplay.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace cindermill::test {
namespace {

using namespace std::chrono_literals;
using WindowKeys = IMouseKeys;
using x11::X11EditorWindow;

// The held buttons and modifiers as letters in the fixed order L, R, S, C, A: left with shift and
// control gives "LSC". With nothing held the result is empty, so an event text then ends in a
// space, as in "up 100,-20 ".
std::string Flags(const WindowKeys& keys) {
    std::string flags;
    flags += keys.left ? "L" : "";
    flags += keys.right ? "R" : "";
    flags += keys.shift ? "S" : "";
    flags += keys.control ? "C" : "";
    flags += keys.alt ? "A" : "";
    return flags;
}

// Turns the window's calls into texts and counters that a test compares afterwards. Moves with
// neither the left nor the right button held are dropped, so placing the pointer before a click
// adds nothing to the expected lists.
class RecordingClient final : public IWindowClient {
public:
    void OnWindowMouseDown(int x, int y, const WindowKeys& held) override { Add("down", x, y, held); }
    void OnWindowMouseUp(int x, int y, const WindowKeys& held) override { Add("up", x, y, held); }
    void OnWindowMouseMove(int x, int y, const WindowKeys& held) override {
        if (held.left || held.right) {
            Add("drag", x, y, held);
        }
    }
    void OnWindowDoubleClick(int x, int y, const WindowKeys& held) override { Add("double", x, y, held); }
    void OnWindowWheel(int x, int y, const WindowKeys& held, int steps) override {
        Add("wheel" + std::to_string(steps), x, y, held);
    }
    bool OnWindowKeyDown(int /*x*/, int /*y*/, const IKeyInput& key) override {
        keys.push_back(key);
        // The return value tells the window whether the editor took the key. The codes expected in
        // these tests start at -1, so the initial takenCode of -2 refuses them all until a test
        // sets another.
        return EditorKeyCode(key) == takenCode;
    }
    void OnWindowFocusLost() override { ++focusLosses; }
    void OnWindowExpose(int, int, int, int) override { ++exposes; }
    void OnWindowTick() override { ++ticks; }
    void OnWindowLost() override { ++connectionLosses; }

    void Add(const std::string& what, int x, int y, const WindowKeys& held) {
        events.push_back(what + " " + std::to_string(x) + "," + std::to_string(y) + " " + Flags(held));
    }

    std::vector<std::string> events;
    std::vector<IKeyInput> keys;
    int takenCode = -2;
    int focusLosses = 0;
    int exposes = 0;
    int ticks = 0;
    int connectionLosses = 0;
};

// Holds both sides in one process: the host's own connection with its windows, and the editor
// window under test, which runs on the loop through editorLoop and reports to client.
class X11WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.IsUsable()) << "needs an X server with XTest (run under with-xvfb.sh)";
        topLevel = host.CreateTopLevel(600, 300);
        parent = host.CreateChild(topLevel, 20, 30, 460, 204);
    }

    void OpenWindow() {
        window = X11EditorWindow::Open(parent, 0, 0, 460, 204, 33, editorLoop, client);
        ASSERT_NE(window, nullptr);
        // The window maps itself only once the loop runs, and an unmapped window gets no pointer
        // input, so tests that send input have to wait here first.
        ASSERT_TRUE(loop.RunUntil([&] { return host.IsMapped(window->WindowId()); }, 2s));
    }

    // Lets both sides handle what is on the way.
    void Settle() {
        // The order matters: the loop first lets the editor window handle its input and pass keys
        // on, and only then can the host find the forwarded presses on its own connection.
        loop.RunFor(80ms);
        host.ProcessEvents();
    }

    HostDisplay host;
    PollLoop loop;
    EditorLoop editorLoop{loop};
    RecordingClient client;
    XWindow topLevel = 0;
    XWindow parent = 0;
    // Declared last and so destroyed first, while the loop, the client and the host it was opened
    // with still exist.
    std::unique_ptr<X11EditorWindow> window;
};

TEST_F(X11WindowTest, OpensAnEmbeddableChildAndLeavesNothingWhenClosed) {
    window = X11EditorWindow::Open(parent, 0, 0, 460, 204, 33, editorLoop, client);
    ASSERT_NE(window, nullptr);
    const XWindow id = window->WindowId();
    EXPECT_EQ(host.Children(parent), std::vector<XWindow>{id});
    // The embedder finds the XEmbed information before the window is mapped, without the mapped flag.
    EXPECT_EQ(host.Property32(id, "_XEMBED_INFO"), (std::vector<long>{0, 0}));
    EXPECT_FALSE(host.IsMapped(id));
    EXPECT_EQ(loop.WatchCount(), 1);
    EXPECT_EQ(loop.TimerCount(), 1);

    // A plain parent window does not speak XEmbed: the window maps itself on its first tick.
    ASSERT_TRUE(loop.RunUntil([&] { return host.IsMapped(id); }, 2s));
    // The first value is the XEmbed protocol version, the second the flags, whose lowest bit says
    // that the window wants to be mapped.
    EXPECT_EQ(host.Property32(id, "_XEMBED_INFO"), (std::vector<long>{0, 1}));
    int x = 0, y = 0, width = 0, height = 0;
    host.Geometry(id, x, y, width, height);
    EXPECT_EQ(width, 460);
    EXPECT_EQ(height, 204);
    EXPECT_TRUE(loop.RunUntil([&] { return client.exposes > 0; }, 1s)) << "a mapped window is asked to paint";
    const long ticks = client.ticks;
    loop.RunFor(200ms);
    // 200 ms hold about six periods of 33 ms; asking for four leaves room for late timers, whose
    // delays are not made up.
    EXPECT_GE(client.ticks - ticks, 4); // 33 ms period

    // The loop does not run between the closing and the checks, so the window must be gone from
    // the server and the loop by the time reset() returns.
    window.reset();
    EXPECT_TRUE(host.Children(parent).empty());
    EXPECT_EQ(loop.WatchCount(), 0);
    EXPECT_EQ(loop.TimerCount(), 0);
}

TEST_F(X11WindowTest, RefusesAParentThatDoesNotExist) {
    // A request on an id without a window is answered with BadWindow, and Xlib's default handler
    // for that ends the process. The refusal has to come back as a null pointer instead, with no
    // watch or timer left behind.
    EXPECT_EQ(X11EditorWindow::Open(0x7FFFFFF, 0, 0, 460, 204, 33, editorLoop, client), nullptr);
    EXPECT_EQ(X11EditorWindow::Open(0, 0, 0, 460, 204, 33, editorLoop, client), nullptr);
    EXPECT_EQ(loop.WatchCount() + loop.TimerCount(), 0);
}

TEST_F(X11WindowTest, OpensAndClosesManyTimesAndTwoAtOnce) {
    for (int i = 0; i < 100; ++i) {
        auto first = X11EditorWindow::Open(parent, 0, 0, 460, 204, 33, editorLoop, client);
        ASSERT_NE(first, nullptr);
        // Much shorter than the 33 ms period, so a window is normally closed before its first
        // tick, while it is still unmapped.
        loop.RunFor(1ms);
    }
    EXPECT_TRUE(host.Children(parent).empty());

    // Each of the two windows gets its own parent and client, so that the ticks can be told apart,
    // while both share one loop.
    const XWindow otherParent = host.CreateChild(topLevel, 0, 0, 460, 204);
    RecordingClient otherClient;
    auto first = X11EditorWindow::Open(parent, 0, 0, 460, 204, 33, editorLoop, client);
    auto second = X11EditorWindow::Open(otherParent, 0, 0, 460, 204, 33, editorLoop, otherClient);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(loop.TimerCount(), 2);
    EXPECT_EQ(loop.WatchCount(), 2);
    loop.RunFor(150ms);
    EXPECT_GT(client.ticks, 0);
    EXPECT_GT(otherClient.ticks, 0);
    first.reset();
    EXPECT_EQ(loop.TimerCount(), 1);
    // Counted afresh after the first window has closed: removing its registrations must leave
    // those of the second one working.
    const int ticks = otherClient.ticks;
    loop.RunFor(100ms);
    EXPECT_GT(otherClient.ticks, ticks);
}

TEST_F(X11WindowTest, TurnsButtonsIntoEditorPresses) {
    OpenWindow();
    const XWindow id = window->WindowId();

    host.MoveTo(id, 100, 50);
    host.Button(1, true);
    host.MoveTo(id, 100, 40); // the implicit grab keeps the pointer ours while the button is held
    // Above the window's top edge, so the drag and the release are reported with a negative y
    // rather than clipped or lost.
    host.MoveTo(id, 100, -20);
    host.Button(1, false);
    host.Click(id, 10, 20, 3);
    host.Click(id, 30, 40, 2);
    // X reports the wheel as buttons: 4 is a step up and 5 a step down. A click is a press and a
    // release but gives one wheel event.
    host.Click(id, 5, 6, 4);
    host.Click(id, 5, 6, 5);
    host.Click(id, 5, 6, 6); // horizontal wheel: ignored
    host.Click(id, 5, 6, 7);
    host.Key(XK_Alt_L, true);
    host.Click(id, 7, 8, 4);
    host.Key(XK_Alt_L, false);
    host.Key(XK_Shift_L, true);
    host.Key(XK_Control_L, true);
    host.Click(id, 9, 9, 1);
    host.Key(XK_Control_L, false);
    host.Key(XK_Shift_L, false);
    Settle();

    // A press lists its own button among those held and a release no longer does, hence "down 9,9
    // LSC" and then "up 9,9 SC". The middle button has no letter. The two left presses are 91
    // pixels apart in x, so the second is no double click.
    const std::vector<std::string> expected = {
        "down 100,50 L", "drag 100,40 L", "drag 100,-20 L", "up 100,-20 ", "down 10,20 R",
        "up 10,20 ",     "down 30,40 ",   "up 30,40 ",      "wheel1 5,6 ", "wheel-1 5,6 ",
        "wheel1 7,8 A",  "down 9,9 LSC",  "up 9,9 SC",
    };
    EXPECT_EQ(client.events, expected);
}

TEST_F(X11WindowTest, TwoQuickLeftPressesBecomeADoubleClick) {
    OpenWindow();
    const XWindow id = window->WindowId();
    struct Case {
        const char* name;
        int secondX;
        std::chrono::milliseconds pause;
        std::vector<std::string> expected;
    };
    // One pixel of distance still pairs the presses, while six pixels or a pause of 600 ms make
    // the second one a plain press. In every case the releases stay "up".
    const std::vector<Case> cases = {
        {"close together", 51, 0ms, {"down 50,50 L", "up 50,50 ", "double 51,50 L", "up 51,50 "}},
        {"too far apart", 56, 0ms, {"down 50,50 L", "up 50,50 ", "down 56,50 L", "up 56,50 "}},
        {"too slow", 50, 600ms, {"down 50,50 L", "up 50,50 ", "down 50,50 L", "up 50,50 "}},
    };
    for (const Case& c : cases) {
        client.events.clear();
        loop.RunFor(600ms); // no click before counts
        host.Click(id, 50, 50);
        loop.RunFor(c.pause);
        host.Click(id, c.secondX, 50);
        Settle();
        EXPECT_EQ(client.events, c.expected) << c.name;
    }
    // A third quick press starts a new click.
    client.events.clear();
    loop.RunFor(600ms);
    host.Click(id, 50, 50);
    host.Click(id, 50, 50);
    host.Click(id, 50, 50);
    Settle();
    // The second press uses up the pair. Were it also taken as the first of another, the third
    // would be reported as "double" too.
    EXPECT_EQ(client.events, (std::vector<std::string>{"down 50,50 L", "up 50,50 ", "double 50,50 L",
                                                       "up 50,50 ", "down 50,50 L", "up 50,50 "}));
}

// The cases every window layer shares (the Windows tests run the same table).
TEST_F(X11WindowTest, ReportsTheSharedCasesOfPressesAndKeys) {
    OpenWindow();
    const XWindow id = window->WindowId();
    for (const SecondPressCase& c : kSecondPressCases) {
        client.events.clear();
        loop.RunFor(std::chrono::milliseconds(IDoubleClickRule::kTimeMs + 100)); // no press before counts
        host.Click(id, 50, 50);
        loop.RunFor(std::chrono::milliseconds(c.gapMs));
        host.Click(id, 50 + c.dx, 50 + c.dy);
        Settle();
        // Down, up, second press, up: the third entry is the one in question. Stopping here on a
        // wrong count keeps the index below within the list.
        ASSERT_EQ(client.events.size(), 4u) << c.name;
        // rfind() from position 0 can match only at the start, so this compares the kind of event
        // and leaves the coordinates out.
        EXPECT_EQ(client.events[2].rfind(c.isDoubleClick ? "double " : "down ", 0), 0u) << c.name;
    }
    // Simulated keys go to whichever window has the focus, as typed ones do, so the editor window
    // needs it before the first tap.
    window->TakeFocus();
    Settle();
    for (const KeyCase& c : kKeyCases) {
        client.keys.clear();
        host.Tap(c.keysym);
        Settle();
        // One entry for a whole tap: the release is not reported as a second key.
        ASSERT_EQ(client.keys.size(), 1u) << c.name;
        EXPECT_EQ(EditorKeyCode(client.keys[0]), c.code) << c.name;
        EXPECT_EQ(client.keys[0].edit, c.edit) << c.name;
    }
}

TEST_F(X11WindowTest, MapsKeysAndPassesUnhandledOnesToTheHostWindow) {
    OpenWindow();
    const XWindow id = window->WindowId();
    host.Click(id, 200, 100); // takes the focus
    window->TakeFocus();
    Settle();

    struct Case {
        unsigned long keysym;
        int code;
        IEditKey edit;
        const char* text;
    };
    // The codes run from 0 for space through 5 to 14 for the digits to 15 to 40 for the letters: q
    // is the 17th letter, so 15 + 16 = 31. Keys without a code give -1, yet they still arrive with
    // their edit key or text.
    const std::vector<Case> cases = {
        {XK_space, 0, IEditKey::kNone, " "},
        {XK_Up, 1, IEditKey::kUp, ""},
        {XK_Right, 4, IEditKey::kRight, ""},
        {XK_0, 5, IEditKey::kNone, "0"},
        {XK_9, 14, IEditKey::kNone, "9"},
        {XK_a, 15, IEditKey::kNone, "a"},
        {XK_q, 31, IEditKey::kNone, "q"},
        {XK_z, 40, IEditKey::kNone, "z"},
        {XK_Return, -1, IEditKey::kReturn, ""},
        {XK_Escape, -1, IEditKey::kEscape, ""},
        {XK_BackSpace, -1, IEditKey::kBackSpace, ""},
        {XK_minus, -1, IEditKey::kNone, "-"},
        {XK_F5, -1, IEditKey::kNone, ""},
    };
    for (const Case& c : cases) {
        client.keys.clear();
        // The host's counter runs on over all cases, so each one compares with the value just
        // before its tap.
        const int forwarded = host.ForwardedKeyPresses();
        host.Tap(c.keysym);
        Settle();
        ASSERT_EQ(client.keys.size(), 1u) << c.keysym;
        EXPECT_EQ(EditorKeyCode(client.keys[0]), c.code) << c.keysym;
        EXPECT_EQ(client.keys[0].edit, c.edit) << c.keysym;
        EXPECT_STREQ(client.keys[0].text, c.text) << c.keysym;
        EXPECT_EQ(host.ForwardedKeyPresses(), forwarded + 1) << "unhandled keys reach the top-level window";
    }
    // Shift gives the capital letter and still the letter's code.
    client.keys.clear();
    host.TapWith(XK_Shift_L, XK_q);
    Settle();
    ASSERT_FALSE(client.keys.empty());
    // The last key is examined because the shift press may be reported as a key of its own before
    // it.
    EXPECT_EQ(EditorKeyCode(client.keys.back()), 31);
    EXPECT_STREQ(client.keys.back().text, "Q");

    // A key an embedder passed on to us is not passed back to it (it would come back again, without end).
    client.keys.clear();
    int forwarded = host.ForwardedKeyPresses();
    // The server marks an event sent with XSendEvent as such, which lets a key passed on by an
    // embedder be told from a typed one.
    host.SendKey(id, XK_F5);
    Settle();
    EXPECT_EQ(client.keys.size(), 1u);
    EXPECT_EQ(host.ForwardedKeyPresses(), forwarded);

    // 31 is the code of q, so the client now answers that it took the key, and the host's count
    // must stand still.
    client.takenCode = 31;
    forwarded = host.ForwardedKeyPresses();
    host.Tap(XK_q);
    Settle();
    EXPECT_EQ(host.ForwardedKeyPresses(), forwarded) << "a key the editor took stays with it";
}

// The server going away is seen by the window as its connection's end: shutting the socket down makes
// Xlib meet exactly that, without taking the test's server away.
TEST_F(X11WindowTest, ABrokenConnectionEndsTheWindowAndNotTheProcess) {
    OpenWindow();
    int windowFd = -1; // the window's own connection: the one descriptor it watches on the loop
    // The loop can only be asked about a given descriptor, so they are tried in turn, from 3
    // because 0 to 2 are the standard streams. The search stops at the first hit and leaves -1 if
    // there is none.
    for (int fd = 3; fd < 1024 && windowFd < 0; ++fd) {
        windowFd = loop.HasWatch(fd) ? fd : -1;
    }
    ASSERT_GE(windowFd, 0);
    ::shutdown(windowFd, SHUT_RDWR);
    // Xlib's default answer to a broken connection is to exit the process, so getting past this
    // wait is part of what is tested.
    EXPECT_TRUE(loop.RunUntil([&] { return client.connectionLosses > 0; }, 2s));
    // Time for a second report to show up, if there were one: the loss must be told exactly once.
    loop.RunFor(100ms);
    EXPECT_EQ(client.connectionLosses, 1);
    EXPECT_TRUE(window->IsConnectionLost());
    EXPECT_EQ(loop.WatchCount() + loop.TimerCount(), 0) << "the window left the run loop";
    // What the client may still call on it does nothing, and closing frees it.
    std::vector<std::uint32_t> pixels(460 * 204, 0xFF000000u);
    window->Paint(pixels.data(), 460, 0, 0, 460, 204);
    window->TakeFocus();
    window->ReturnFocus();
    window.reset();
    EXPECT_TRUE(host.IsUsable());
}

TEST_F(X11WindowTest, PaintsOnlyTheAreaAsked) {
    OpenWindow();
    std::vector<std::uint32_t> red(460 * 204, 0xFFFF0000u);
    std::vector<std::uint32_t> blue(460 * 204, 0x000000FFu); // alpha 0 is drawn opaque
    // The arguments after the row length of 460 are left, top, right and bottom, with the last two
    // excluded: the next call colours x 100 to 109 and y 50 to 59. The buffer covers the whole
    // window even when a small area is painted.
    window->Paint(red.data(), 460, 0, 0, 460, 204);
    window->Paint(blue.data(), 460, 100, 50, 110, 60);
    window->Paint(blue.data(), 460, 450, 200, 999, 999); // clipped to the window
    window->ProcessPendingEvents();                      // waits for the server
    // The picture is read over the host's connection, and X keeps requests in order only within
    // one connection. Without the wait before it, the capture could overtake the painting.
    const Picture picture = host.Capture(window->WindowId());
    ASSERT_EQ(picture.width, 460);
    EXPECT_EQ(picture.At(0, 0), 0xFF0000u);
    EXPECT_EQ(picture.At(99, 50), 0xFF0000u);
    EXPECT_EQ(picture.At(100, 50), 0x0000FFu);
    EXPECT_EQ(picture.At(109, 59), 0x0000FFu);
    EXPECT_EQ(picture.At(110, 59), 0xFF0000u);
    EXPECT_EQ(picture.At(109, 60), 0xFF0000u);
    // The area asked for ran to 999 but ends at the window's last pixel, 459,203, and starts at x
    // 450, so 449 keeps the red.
    EXPECT_EQ(picture.At(459, 203), 0x0000FFu);
    EXPECT_EQ(picture.At(449, 203), 0xFF0000u);
}

TEST_F(X11WindowTest, AHiddenPointerComesBackWhereItWas) {
    OpenWindow();
    const XWindow id = window->WindowId();
    host.MoveTo(id, 50, 60);
    window->HidePointer();
    host.MoveTo(id, 300, 100);
    window->ShowPointer();
    // The pointer is asked for over another connection, so its return must have reached the server
    // first.
    window->ProcessPendingEvents();
    int x = 0, y = 0;
    host.PointerPosition(id, x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
}

TEST_F(X11WindowTest, ReadsTheClipboardAsUtf8OrLatin1AndGivesUpOnASilentOwner) {
    OpenWindow();
    struct Case {
        ClipboardOffer offer;
        std::optional<std::string> expected;
    };
    // The text begins with two spaces to show that nothing is trimmed. A silent owner gives no
    // value at all, which differs from an empty text.
    const std::vector<Case> cases = {
        {ClipboardOffer::kUtf8, "  preset line"},
        {ClipboardOffer::kLatin1, "  preset line"},
        {ClipboardOffer::kSilent, std::nullopt}, // the wait ends by itself
    };
    for (const Case& c : cases) {
        ClipboardOwner owner("  preset line", c.offer);
        ASSERT_TRUE(owner.Owns());
        // The test's loop is not run during the read, so the call has to do its own waiting for
        // the owner's answer.
        EXPECT_EQ(x11::ReadClipboardText(window->GetDisplay(), window->WindowId(), 300), c.expected)
            << static_cast<int>(c.offer);
    }
}

TEST_F(X11WindowTest, SurvivesTheHostDestroyingItsParentFirst) {
    OpenWindow();
    // The server destroys a window's children along with it, so the editor window's id is already
    // gone when the object is closed. Closing must cope with that and still take its watch and
    // timer off the loop.
    host.Destroy(parent);
    loop.RunFor(100ms);
    window.reset();
    EXPECT_EQ(loop.WatchCount() + loop.TimerCount(), 0);
}

} // namespace
} // namespace cindermill::test
