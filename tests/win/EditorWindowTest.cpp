// The Windows editor window of the real effect, inside a parent window of ours, driven by window messages
// as the system delivers them: it registers and releases its window class, paints what the graphics
// context drew, turns a drag into a knob change, applies a typed value on Return, and leaves no window
// class and no GDI object behind after many open and close cycles.

#include "core/IParameter.h"
#include "editor/IControl.h"
#include "editor/win/IGraphicsWin.h"
#include "effect/Cindermill.h"
#include "effect/CindermillEditor.h"
#include "tests/support/WindowSeamCases.h"
#include "tests/win/WindowTestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

namespace cindermill {
namespace {

using namespace test;

// The effect in a core with its Windows editor.
class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        mEffect = std::make_unique<CindermillCore>(&BuildCindermillEditor);
        mGraphics = dynamic_cast<IGraphicsWin*>(mEffect->GetEditor());
        ASSERT_NE(mGraphics, nullptr);
        ASSERT_NE(mParent.Handle(), nullptr);
    }
    void TearDown() override {
        if (mGraphics != nullptr) {
            mGraphics->CloseEditorWindow();
        }
        mEffect.reset();
    }

    HWND Open() {
        auto* window = static_cast<HWND>(mGraphics->OpenEditorWindow(mParent.Handle()));
        Pump(150);
        return window;
    }

    ParentWindow mParent;
    std::unique_ptr<CindermillCore> mEffect;
    IGraphicsWin* mGraphics = nullptr;
};

TEST_F(EditorWindowTest, OpensAChildWindowOfTheClassAndPaintsTheDrawBitmap) {
    EXPECT_FALSE(ClassRegistered(mGraphics->GetModuleInstance()));
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ClassRegistered(mGraphics->GetModuleInstance()));
    EXPECT_EQ(GetParent(window), mParent.Handle());
    char title[32] = {};
    GetWindowTextA(window, title, sizeof(title));
    EXPECT_STREQ(title, "IEffect");
    char className[64] = {};
    GetClassNameA(window, className, sizeof(className));
    EXPECT_STREQ(className, "IEffectWndClass");
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, kEditorWidth);
    EXPECT_EQ(client.bottom, kEditorHeight);
    EXPECT_STREQ(mGraphics->GetDrawingApiName(), "Windows GDI");

    // What the screen shows is what the graphics context drew.
    const std::vector<uint32_t> shown = ReadWindow(window, kEditorWidth, kEditorHeight);
    const raster::Bitmap& drawn = mGraphics->GetDrawBitmap();
    int differing = 0;
    for (int y = 0; y < kEditorHeight; ++y) {
        for (int x = 0; x < kEditorWidth; ++x) {
            differing +=
                (drawn.Pixel(x, y) & 0x00FFFFFFu) != shown[static_cast<std::size_t>(y) * kEditorWidth + x]
                    ? 1
                    : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    // And it is the picture of the Linux build's headless snapshot, pixel for pixel.
    EXPECT_EQ(DifferenceFromSnapshot(shown, "editor-defaults.png"), 0);
    SavePicture(shown, "windows-editor.png");

    // Opening again keeps the window's place in the parent and its size.
    SetWindowPos(window, nullptr, 12, 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND again = Open();
    ASSERT_NE(again, nullptr);
    RECT parentRect{};
    RECT rect{};
    GetWindowRect(mParent.Handle(), &parentRect);
    GetWindowRect(again, &rect);
    POINT corner{rect.left, rect.top};
    ScreenToClient(mParent.Handle(), &corner);
    EXPECT_EQ(corner.x, 12);
    EXPECT_EQ(corner.y, 7);
    EXPECT_EQ(IGraphicsWin::WindowClassUseCount(), 1);
    EXPECT_EQ(rect.right - rect.left, kEditorWidth);
}

TEST_F(EditorWindowTest, DraggingAKnobUpRaisesItsParameter) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    const double before = mEffect->GetParam(kSaturation)->Value();
    // The Saturation knob's image, above its value text.
    DragUp(window, kSaturationImage.x, kSaturationImage.y, 40);
    EXPECT_GT(mEffect->GetParam(kSaturation)->Value(), before);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(EditorWindowTest, TypedValueIsAppliedOnReturnAndLettersAreRefused) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    // A press on the In Gain knob's value text opens the field over it, drawn by the editor itself.
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kInGainText.x, kInGainText.y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(kInGainText.x, kInGainText.y));
    Pump(100);
    ASSERT_TRUE(mGraphics->HasOpenTextEntry());
    EXPECT_TRUE(FieldShownAt(window, kInGainText.x, kInGainText.y));
    EXPECT_EQ(FindWindowExA(window, nullptr, nullptr, nullptr), nullptr) << "no child window";

    // Typing replaces the selected text; letters do not get in. Keys as the keyboard sends them: the
    // loop turns them into characters.
    for (const WPARAM key :
         {WPARAM{VK_SUBTRACT}, WPARAM{'7'}, WPARAM{'X'}, WPARAM{VK_DECIMAL}, WPARAM{'5'}}) {
        PostMessageA(window, WM_KEYDOWN, key, 1);
    }
    Pump(60);
    ASSERT_TRUE(mGraphics->HasOpenTextEntry());
    EXPECT_EQ(mGraphics->GetTextEntry()->Field().Text(), "-7.5");
    SavePicture(ReadWindow(window, kEditorWidth, kEditorHeight), "windows-text-field.png");
    PostMessageA(window, WM_KEYDOWN, VK_RETURN, 1);
    Pump(150);
    EXPECT_FALSE(mGraphics->HasOpenTextEntry());
    EXPECT_FALSE(FieldShownAt(window, kInGainText.x, kInGainText.y));
    EXPECT_DOUBLE_EQ(mEffect->GetParam(kInGain)->Value(), -7.5);

    // A press elsewhere in the editor applies the field instead of pressing the control there; a wheel
    // turn cancels it.
    Click(window, kOutGainText.x, kOutGainText.y);
    ASSERT_TRUE(mGraphics->HasOpenTextEntry());
    PostMessageA(window, WM_CHAR, '4', 1);
    Pump(40);
    const double saturation = mEffect->GetParam(kSaturation)->Value();
    DragUp(window, kSaturationImage.x, kSaturationImage.y, 40);
    EXPECT_FALSE(mGraphics->HasOpenTextEntry());
    EXPECT_DOUBLE_EQ(mEffect->GetParam(kOutGain)->Value(), 4.0);
    EXPECT_EQ(mEffect->GetParam(kSaturation)->Value(), saturation);

    Pump(450); // a click of its own, not the second of a double-click
    Click(window, kOutGainText.x, kOutGainText.y);
    ASSERT_TRUE(mGraphics->HasOpenTextEntry());
    PostMessageA(window, WM_CHAR, '9', 1);
    PostMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(100, 100));
    Pump(120);
    EXPECT_FALSE(mGraphics->HasOpenTextEntry());
    EXPECT_DOUBLE_EQ(mEffect->GetParam(kOutGain)->Value(), 4.0);
}

TEST_F(EditorWindowTest, ATypedDecimalCommaIsAPointAndUnreadableTextChangesNothing) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(TypeValue(window, kInGainText.x, kInGainText.y, "3,5"));
    EXPECT_DOUBLE_EQ(mEffect->GetParam(kInGain)->Value(), 3.5);
    ASSERT_TRUE(TypeValue(window, kInGainText.x, kInGainText.y, "1,2,3"));
    EXPECT_DOUBLE_EQ(mEffect->GetParam(kInGain)->Value(), 3.5);
}

// A drag of 40 pixels up on the Saturation knob (82 pixels high, four heights of travel), ten times finer
// with control, a hundred times with shift.
TEST_F(EditorWindowTest, ControlAndShiftGiveFinerStepsOnADrag) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* name;
        WPARAM modifiers;
        double change;
    };
    for (const Case& c : {Case{"no modifier", 0, 40.0 / 328.0}, Case{"control", MK_CONTROL, 40.0 / 3280.0},
                          Case{"shift", MK_SHIFT, 40.0 / 32800.0}}) {
        Pump(450); // no double-click with the drag before
        const double before = mEffect->GetParam(kSaturation)->GetNormalizedValue();
        DragUp(window, kSaturationImage.x, kSaturationImage.y, 40, c.modifiers);
        EXPECT_NEAR(mEffect->GetParam(kSaturation)->GetNormalizedValue() - before, c.change, 1e-9) << c.name;
    }
}

TEST_F(EditorWindowTest, DrivenByInputItShowsTheHeadlessPictureOfTheSameSettings) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(TypeValue(window, kInGainText.x, kInGainText.y, "-6.5"));
    EXPECT_TRUE(TypeValue(window, kSaturationText.x, kSaturationText.y, "60"));
    EXPECT_TRUE(TypeValue(window, kOutGainText.x, kOutGainText.y, "3"));
    Click(window, places::kBypass.x, places::kBypass.y); // bypass: on
    Click(window, places::kMode.x, places::kMode.y);     // mode: B
    Pump(450);                                           // two separate clicks, not a double-click
    Click(window, places::kMode.x, places::kMode.y);     // mode: C
    Pump(150);
    EXPECT_DOUBLE_EQ(mEffect->GetParam(kInGain)->Value(), -6.5);
    EXPECT_DOUBLE_EQ(mEffect->GetParam(kOutGain)->Value(), 3.0);
    EXPECT_DOUBLE_EQ(mEffect->GetParam(kSaturation)->Value(), 60.0);
    EXPECT_EQ(mEffect->GetParam(kBypass)->Value(), 1.0);
    EXPECT_EQ(mEffect->GetParam(kPresetSat)->Value(), 2.0);
    const std::vector<uint32_t> shown = ReadWindow(window, kEditorWidth, kEditorHeight);
    EXPECT_EQ(DifferenceFromSnapshot(shown, "editor-changed.png"), 0);
    SavePicture(shown, "windows-editor-changed.png");
}

// A control that keeps the text typed into a field opened without a parameter.
class TextReceiver : public IControl {
public:
    using IControl::IControl;
    bool Draw(IGraphics& /*graphics*/) override { return true; }
    void OnTextEntered(std::string_view text) override { received = text; }
    std::string received = "(nothing)";
};

TEST_F(EditorWindowTest, AFieldWithoutParameterTakesAnyCharacterButNotTheReturnLineBreak) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    auto* receiver = static_cast<TextReceiver*>(
        mGraphics->AddControl(std::make_unique<TextReceiver>(*mEffect, IRectangle{100, 10, 200, 30})));
    mGraphics->OpenTextEntry(*receiver, ITextStyle(), receiver->Rect(), "old", nullptr);
    ASSERT_TRUE(mGraphics->HasOpenTextEntry());
    // Keys as the keyboard sends them: the loop turns them into characters. The selected text is replaced.
    for (const WPARAM key : {WPARAM{'N'}, WPARAM{'E'}, WPARAM{'W'}}) {
        PostMessageA(window, WM_KEYDOWN, key, 1);
    }
    // Return, and the line break character the keyboard sends with it.
    PostMessageA(window, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(window, WM_CHAR, '\r', 1);
    Pump(150);
    EXPECT_FALSE(mGraphics->HasOpenTextEntry());
    EXPECT_EQ(receiver->received, "new");
}

// What the window reports through the seam, recorded.
class RecordingClient final : public IWindowClient {
public:
    void OnWindowMouseDown(int, int, const IMouseKeys&) override { events.push_back("down"); }
    void OnWindowMouseUp(int, int, const IMouseKeys&) override { events.push_back("up"); }
    void OnWindowMouseMove(int, int, const IMouseKeys&) override {}
    void OnWindowDoubleClick(int, int, const IMouseKeys&) override { events.push_back("double"); }
    void OnWindowWheel(int, int, const IMouseKeys&, int) override {}
    bool OnWindowKeyDown(int, int, const IKeyInput& key) override {
        if (key.text[0] == '\0') {
            keys.push_back(key); // the key itself, not the character it types
        }
        return true;
    }
    void OnWindowFocusLost() override {}
    void OnWindowExpose(int, int, int, int) override {}
    void OnWindowTick() override {}
    void OnWindowLost() override {}

    std::vector<std::string> events;
    std::vector<IKeyInput> keys;
};

// The cases every window layer shares (the X11 tests run the same table).
TEST_F(EditorWindowTest, TheWindowReportsTheSharedCasesOfPressesAndKeys) {
    RecordingClient client;
    auto window = win::WinEditorWindow::Open(GetModuleHandleA(nullptr), mParent.Handle(), 0, 0, kEditorWidth,
                                             kEditorHeight, 33, client);
    ASSERT_NE(window, nullptr);
    HWND handle = window->Handle();
    for (const SecondPressCase& c : kSecondPressCases) {
        client.events.clear();
        Pump(static_cast<int>(IDoubleClickRule::kTimeMs) + 100); // no press before counts
        Click(handle, 50, 50);
        Pump(c.gapMs);
        Click(handle, 50 + c.dx, 50 + c.dy);
        ASSERT_EQ(client.events.size(), 4u) << c.name;
        EXPECT_EQ(client.events[2], c.isDoubleClick ? "double" : "down") << c.name;
    }
    for (const KeyCase& c : kKeyCases) {
        client.keys.clear();
        PostMessageA(handle, WM_KEYDOWN, c.virtualKey, 1);
        Pump(20);
        ASSERT_EQ(client.keys.size(), 1u) << c.name;
        EXPECT_EQ(EditorKeyCode(client.keys[0]), c.code) << c.name;
        EXPECT_EQ(client.keys[0].edit, c.edit) << c.name;
    }
}

TEST_F(EditorWindowTest, ManyOpenAndCloseCyclesLeaveNoClassAndNoGdiObject) {
    // One cycle first, so that caches filled on first use (images, fonts, system objects) are counted out.
    ASSERT_NE(Open(), nullptr);
    mGraphics->CloseEditorWindow();
    // Windows counts a process's GDI objects (Wine answers 0); each object the window held must be gone
    // after closing in any case.
    const DWORD gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int cycle = 0; cycle < 50; ++cycle) {
        ASSERT_NE(mGraphics->OpenEditorWindow(mParent.Handle()), nullptr) << cycle;
        Pump(40);
        std::vector<HGDIOBJ> held{mGraphics->GetDrawSection(), mGraphics->GetDrawDc()};
        if (cycle % 10 == 0) {
            // An open text field goes with the window.
            PostMessageA(static_cast<HWND>(mGraphics->GetEditorWindow()), WM_LBUTTONDOWN, MK_LBUTTON,
                         MAKELPARAM(kInGainText.x, kInGainText.y));
            Pump(40);
            ASSERT_TRUE(mGraphics->HasOpenTextEntry()) << cycle;
        }
        for (HGDIOBJ object : held) {
            ASSERT_NE(GetObjectType(object), 0u) << cycle;
        }
        mGraphics->CloseEditorWindow();
        EXPECT_FALSE(mGraphics->HasOpenTextEntry());
        for (HGDIOBJ object : held) {
            EXPECT_EQ(GetObjectType(object), 0u) << cycle;
        }
    }
    EXPECT_FALSE(ClassRegistered(mGraphics->GetModuleInstance()));
    EXPECT_EQ(IGraphicsWin::WindowClassUseCount(), 0);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdiObjects);
}

// Keys a user presses while a popup menu is open, sent one per timer tick to the menu's window; the
// texts of the open top menu are recorded.
struct MenuScript {
    std::vector<WPARAM> keys;
    std::size_t next = 0;
    std::vector<std::string> labels;
};
MenuScript* gMenuScript = nullptr;

void CALLBACK PressNextMenuKey(HWND /*window*/, UINT /*message*/, UINT_PTR timer, DWORD /*time*/) {
    HWND menuWindow = FindWindowA("#32768", nullptr);
    if (gMenuScript == nullptr || menuWindow == nullptr) {
        return;
    }
    if (gMenuScript->labels.empty()) {
        auto menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char text[64] = {};
            GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof(text), MF_BYPOSITION);
            gMenuScript->labels.emplace_back(text);
        }
    }
    if (gMenuScript->next < gMenuScript->keys.size()) {
        PostMessageA(menuWindow, WM_KEYDOWN, gMenuScript->keys[gMenuScript->next++], 0);
    } else {
        KillTimer(nullptr, timer);
    }
}

// A menu of three items whose second holds a sub-menu of two.
std::unique_ptr<IChoiceMenu> MakeNestedMenu() {
    auto menu = std::make_unique<IChoiceMenu>();
    menu->prefix = kPrefixTwoDigits;
    menu->AddItem("Soft");
    menu->AddItem("More").subMenu = std::make_unique<IChoiceMenu>();
    menu->AddItem("Hard", kItemChecked);
    IChoiceMenu* sub = menu->items[1].subMenu.get();
    sub->AddItem("Warm");
    sub->AddItem("Hot");
    return menu;
}

TEST_F(EditorWindowTest, ChoiceMenuNumbersItsItemsAndReportsTheSubMenuChosen) {
    ASSERT_NE(Open(), nullptr);
    auto menu = MakeNestedMenu();
    const IChoiceMenu* sub = menu->items[1].subMenu.get();

    // Down twice to the sub-menu, right into it (its first item), Return.
    MenuScript script;
    script.keys = {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN};
    gMenuScript = &script;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, &PressNextMenuKey);
    bool closed = false;
    const IChoiceMenu* chosen = nullptr;
    int chosenIndex = -1;
    mGraphics->OpenChoiceMenu(std::move(menu), {198, 68, 262, 150}, [&](const IChoiceMenu* owner) {
        closed = true;
        chosen = owner;
        chosenIndex = owner != nullptr ? owner->chosenIndex : -1;
    });
    KillTimer(nullptr, timer);
    gMenuScript = nullptr;
    EXPECT_TRUE(closed);
    EXPECT_EQ(script.labels, (std::vector<std::string>{"01: Soft", "02: More", "03: Hard"}));
    EXPECT_EQ(chosen, sub);
    EXPECT_EQ(chosenIndex, 0);

    // Escape dismisses the menu: nothing is chosen.
    MenuScript dismiss;
    dismiss.keys = {VK_ESCAPE};
    gMenuScript = &dismiss;
    const UINT_PTR second = SetTimer(nullptr, 0, 100, &PressNextMenuKey);
    closed = false;
    chosen = sub;
    mGraphics->OpenChoiceMenu(MakeNestedMenu(), {198, 68, 262, 150}, [&](const IChoiceMenu* owner) {
        closed = true;
        chosen = owner;
    });
    KillTimer(nullptr, second);
    gMenuScript = nullptr;
    EXPECT_TRUE(closed);
    EXPECT_EQ(chosen, nullptr);
}

TEST_F(EditorWindowTest, ARightPressOnTheBackgroundOpensTheSizeMenuAndPicksASize) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    mParent.FitClientArea(k15Width + 30, k15Height + 30);
    // Automatic, 75 %, 100 %, 125 %, 150 % (the separator is skipped), Return.
    MenuScript script;
    script.keys = {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN};
    gMenuScript = &script;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, &PressNextMenuKey);
    Click(window, places::kBackground.x, places::kBackground.y, true); // no control there
    KillTimer(nullptr, timer);
    gMenuScript = nullptr;
    ASSERT_FALSE(script.labels.empty()) << "the size menu opened";
    EXPECT_EQ(script.labels.front().rfind("Automatic size", 0), 0u) << script.labels.front();
    EXPECT_EQ(script.labels.back(), "300 %");
    Pump(150);
    EXPECT_DOUBLE_EQ(mGraphics->GetScale(), 1.5);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, k15Width);
    EXPECT_EQ(client.bottom, k15Height);
}

// Puts text on the clipboard as CF_TEXT.
bool SetClipboardText(const std::string& text) {
    if (!OpenClipboard(nullptr)) {
        return false;
    }
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    bool placed = false;
    if (auto* bytes = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        placed = SetClipboardData(CF_TEXT, block) != nullptr;
    }
    CloseClipboard();
    return placed;
}

TEST_F(EditorWindowTest, PresetButtonWritesBesideTheModuleAndLoadsFromTheClipboard) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    std::string folder;
    mGraphics->GetModuleFolder(folder);
    const std::string path = folder + "Cindermill_Preset.txt";
    std::remove(path.c_str());

    // A left click writes the settings as a preset line beside the module.
    Click(window, places::kPresetButton.x, places::kPresetButton.y);
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr) << path;
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), file), nullptr);
    std::fclose(file);
    EXPECT_STREQ(line, "  MakePresetFromNamedParams(\"preset\",9,  kInGain, 0.000000,  kOutGain, 0.000000,  "
                       "kSaturation, 0.000000,  kBypass, false,  kPresetSat, 0,  kMix, 100.000000,  "
                       "kAutoGain, false,  kOversampling, 1,  kLatency, 0);\n");
    std::remove(path.c_str());

    // A right click applies the clipboard's preset text.
    ASSERT_TRUE(SetClipboardText("  MakePresetFromNamedParams(\"preset\",5,  kInGain, -3.000000,  kOutGain, "
                                 "2.000000,  kSaturation, 40.000000,  kBypass, true,  kPresetSat, 1);"));
    Click(window, places::kPresetButton.x, places::kPresetButton.y, true);
    Pump(100);
    EXPECT_DOUBLE_EQ(mEffect->GetParam(kInGain)->Value(), -3.0);
    EXPECT_DOUBLE_EQ(mEffect->GetParam(kOutGain)->Value(), 2.0);
    EXPECT_DOUBLE_EQ(mEffect->GetParam(kSaturation)->Value(), 40.0);
    EXPECT_EQ(mEffect->GetParam(kBypass)->Value(), 1.0);
    EXPECT_EQ(mEffect->GetParam(kPresetSat)->Value(), 1.0);
    std::string text;
    ASSERT_TRUE(mGraphics->GetClipboardText(text));
    EXPECT_EQ(text.substr(0, 28), "  MakePresetFromNamedParams(");
}

// Answers the next dialog box of this thread with a button, recording its title and owner.
struct DialogScript {
    WPARAM button = IDCANCEL;
    std::string title;
    HWND owner = nullptr;
    bool answered = false;
};
DialogScript* gDialogScript = nullptr;

BOOL CALLBACK FindThreadDialog(HWND window, LPARAM found) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof(className));
    if (std::strcmp(className, "#32770") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK AnswerDialog(HWND /*window*/, UINT /*message*/, UINT_PTR timer, DWORD /*time*/) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindThreadDialog, reinterpret_cast<LPARAM>(&dialog));
    if (gDialogScript == nullptr || dialog == nullptr || gDialogScript->answered) {
        return;
    }
    char title[128] = {};
    GetWindowTextA(dialog, title, sizeof(title));
    gDialogScript->title = title;
    gDialogScript->owner = GetWindow(dialog, GW_OWNER);
    gDialogScript->answered = true;
    PostMessageA(dialog, WM_COMMAND, gDialogScript->button, 0);
    KillTimer(nullptr, timer);
}

// Runs ask with a dialog script answering its dialog box.
template <class Ask>
DialogScript Answered(WPARAM button, Ask ask) {
    DialogScript script;
    script.button = button;
    gDialogScript = &script;
    const UINT_PTR timer = SetTimer(nullptr, 0, 150, &AnswerDialog);
    ask();
    KillTimer(nullptr, timer);
    gDialogScript = nullptr;
    return script;
}

TEST_F(EditorWindowTest, DialogsAnswerWhatTheUserChose) {
    ASSERT_NE(Open(), nullptr);
    // A message box belongs to the host's main window and answers the button pressed.
    int pressed = 0;
    DialogScript box =
        Answered(IDNO, [&] { pressed = mGraphics->ShowMessageBox("Really?", "Cindermill", MB_YESNO); });
    EXPECT_EQ(pressed, IDNO);
    EXPECT_EQ(box.title, "Cindermill");
    EXPECT_EQ(box.owner, mParent.Handle());

    // A web address whose confirmation is declined is not opened.
    bool opened = true;
    DialogScript confirm = Answered(IDNO, [&] {
        opened =
            mGraphics->OpenWebAddress("https://marrowline.example", "Marrowline", "Open the web site?", "");
    });
    EXPECT_TRUE(confirm.answered);
    EXPECT_FALSE(opened);

    // A cancelled colour chooser (titled with the prompt) leaves the colour alone.
    IArgb colour{255, 10, 20, 30};
    bool chosen = true;
    DialogScript chooser =
        Answered(IDCANCEL, [&] { chosen = mGraphics->AskForColour(colour, "Knob colour"); });
    EXPECT_FALSE(chosen);
    EXPECT_EQ(chooser.title, "Knob colour");
    EXPECT_EQ(colour, (IArgb{255, 10, 20, 30}));

    // A cancelled file dialog empties the file name and keeps the folder.
    std::string fileName = "old.txt";
    std::string directory = "C:\\";
    DialogScript files =
        Answered(IDCANCEL, [&] { mGraphics->AskForFile(fileName, 0, directory, "txt fxp"); });
    EXPECT_TRUE(files.answered);
    EXPECT_EQ(fileName, "");
    EXPECT_EQ(directory, "C:\\");
}

// Keys the host's top-level window received from the editor.
std::vector<WPARAM> gHostKeys;
WNDPROC gParentProcedure = nullptr;

LRESULT CALLBACK RecordHostKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) {
        gHostKeys.push_back(wParam);
    }
    return CallWindowProcA(gParentProcedure, window, message, wParam, lParam);
}

TEST_F(EditorWindowTest, WheelStepsAndUnhandledKeysGoWhereTheyBelong) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    // Over the Saturation knob (screen coordinates): three notches away from the user, then two towards
    // the user, then half a notch (no step, but the knob is still asked).
    RECT rect{};
    GetWindowRect(window, &rect);
    const LPARAM over = MAKELPARAM(rect.left + kSaturationImage.x, rect.top + kSaturationImage.y);
    PostMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 360), over);
    PostMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), over);
    PostMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), over);
    Pump(80);
    EXPECT_NEAR(mEffect->GetParam(kSaturation)->GetNormalizedValue(), 0.02, 1e-9);

    // A letter no control takes reaches the host's top-level window.
    gHostKeys.clear();
    gParentProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(mParent.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordHostKeys)));
    PostMessageA(window, WM_KEYDOWN, 'Q', 1);
    Pump(60);
    SetWindowLongPtrA(mParent.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gParentProcedure));
    EXPECT_EQ(gHostKeys, (std::vector<WPARAM>{'Q'}));
}

TEST_F(EditorWindowTest, PointerComesBackWhereItWasHidden) {
    ASSERT_NE(Open(), nullptr);
    SetCursorPos(200, 150);
    mGraphics->HidePointer();
    SetCursorPos(20, 30);
    mGraphics->ShowPointer();
    POINT pointer{};
    GetCursorPos(&pointer);
    EXPECT_EQ(pointer.x, 200);
    EXPECT_EQ(pointer.y, 150);
}

TEST_F(EditorWindowTest, NewSizeResizesTheOpenWindowInPlace) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    SetWindowPos(window, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    mGraphics->SetEditorSize(500, 230);
    Pump(80);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 500);
    EXPECT_EQ(client.bottom, 230);
    RECT rect{};
    GetWindowRect(window, &rect);
    POINT corner{rect.left, rect.top};
    ScreenToClient(mParent.Handle(), &corner);
    EXPECT_EQ(corner.x, 5);
    EXPECT_EQ(corner.y, 6);
    // The draw section follows: the whole new area paints.
    const std::vector<uint32_t> shown = ReadWindow(window, 500, 230);
    EXPECT_EQ(shown.size(), 500u * 230u);
}

TEST_F(EditorWindowTest, FoldersOfTheModuleTheHostAndTheUser) {
    std::string folder;
    mGraphics->GetModuleFolder(folder);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    // This program is both the host and the module here.
    std::string host;
    mGraphics->GetHostFolder(host);
    EXPECT_EQ(host, folder);
    for (const bool desktop : {true, false}) {
        std::string special;
        desktop ? mGraphics->GetDesktopFolder(special) : mGraphics->GetAppDataFolder(special);
        EXPECT_FALSE(special.empty()) << desktop;
        EXPECT_NE(special.back(), '\\') << desktop;
    }
}

} // namespace
} // namespace cindermill
