// The X11 graphics context on a test effect: its choice menu, driven with real input from a second
// connection while the menu runs, and the editing rules of its text field.

#include "editor/x11/IGraphicsX11.h"
#include "tests/editor/EditorBench.h"
#include "tests/x11/EditorLoop.h"
#include "tests/x11/HostDisplay.h"

#include <X11/keysym.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace cindermill::test {
namespace {

using namespace std::chrono_literals;

class ChoiceMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.IsUsable()) << "needs an X server with XTest (with-xvfb.sh)";
        graphics.AddControl(std::make_unique<ProbeControl>(effect, IRectangle{0, 0, 460, 204}));
        graphics.CreateDrawBitmaps();
        graphics.SetEditorRunLoop(&editorLoop);
        topLevel = host.CreateTopLevel(480, 400);
        parent = host.CreateChild(topLevel, 0, 0, 460, 204);
        ASSERT_NE(graphics.OpenEditorWindow(reinterpret_cast<void*>(parent)), nullptr);
        ASSERT_TRUE(loop.RunUntil(
            [&] { return !host.Children(parent).empty() && host.IsMapped(host.Children(parent)[0]); }, 2s));
    }

    void TearDown() override { graphics.CloseEditorWindow(); } // while the loop it uses still exists

    // Alpha (checked), a separator, Beta (greyed), Gamma with a sub-menu One, Two, a title.
    static std::unique_ptr<IChoiceMenu> MakeMenu() {
        auto menu = std::make_unique<IChoiceMenu>();
        menu->AddItem("Alpha", kItemChecked);
        menu->AddItem("", kItemSeparator);
        menu->AddItem("Beta", kItemDisabled);
        IChoiceMenuItem& gamma = menu->AddItem("Gamma");
        gamma.subMenu = std::make_unique<IChoiceMenu>();
        gamma.subMenu->AddItem("One");
        gamma.subMenu->AddItem("Two");
        menu->AddItem("Title", kItemTitle);
        return menu;
    }

    // What the menu's caller heard: which menu owns the chosen item (0 the top one, 1 Gamma's, -1 none)
    // and the item.
    struct Choice {
        int level = -1;
        int index = -1;
        bool operator==(const Choice&) const = default;
    };

    // Shows the menu below (10, 20, 90, 40) while another thread, on a connection of its own, waits for
    // the popup and then does what drive says with it. The menu runs on the host's loop meanwhile.
    Choice ShowDriven(const std::function<void(HostDisplay&, XWindow popup)>& drive) {
        std::thread driver([this, &drive] {
            HostDisplay input;
            const auto deadline = std::chrono::steady_clock::now() + 3s;
            // The menu is ready for input once it holds the grabs.
            while ((input.Popups().empty() || !input.KeyboardIsGrabbedElsewhere()) &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(5ms);
            }
            if (!input.Popups().empty()) {
                drive(input, input.Popups().front());
            }
            // Whatever happened, the menu does not stay open (rescued counts the Escapes needed for that).
            std::this_thread::sleep_for(300ms);
            for (int i = 0; i < 3 && !input.Popups().empty(); ++i) {
                ++rescued;
                input.Tap(XK_Escape);
                std::this_thread::sleep_for(100ms);
            }
        });
        std::unique_ptr<IChoiceMenu> menu = MakeMenu();
        const IChoiceMenu* top = menu.get();
        const IChoiceMenu* sub = menu->items[3].subMenu.get();
        Choice choice;
        bool closed = false;
        graphics.OpenChoiceMenu(std::move(menu), IRectangle{10, 20, 90, 40}, [&](const IChoiceMenu* chosen) {
            closed = true;
            if (chosen != nullptr) {
                choice.level = chosen == top ? 0 : chosen == sub ? 1 : 2;
                choice.index = chosen->chosenIndex;
            }
        });
        EXPECT_TRUE(graphics.IsChoiceMenuOpen() || closed);
        // The menu is driven by the host's loop, which goes on running the editor meanwhile.
        EXPECT_TRUE(loop.RunUntil([&] { return closed; }, 5s));
        driver.join();
        loop.RunFor(50ms);
        return choice;
    }

    EditorTestEffect effect;
    IGraphicsX11 graphics{effect, 460, 204, 30};
    HostDisplay host;
    PollLoop loop;
    EditorLoop editorLoop{loop};
    XWindow topLevel = 0;
    XWindow parent = 0;
    std::atomic<int> rescued{0};
};

TEST_F(ChoiceMenuTest, KeysChooseAmongTheItemsThatCanBeChosen) {
    struct Case {
        const char* name;
        std::vector<unsigned long> keys;
        int subMenuLevel; // 0 the top menu, 1 Gamma's, -1 none
        int chosen;
    };
    const std::vector<Case> cases = {
        {"first item", {XK_Down, XK_Return}, 0, 0},
        {"separator, greyed item and title are skipped", {XK_Down, XK_Down, XK_Down, XK_Return}, 0, 0},
        {"into the sub-menu", {XK_Down, XK_Down, XK_Right, XK_Down, XK_Return}, 1, 1},
        {"out of the sub-menu again", {XK_Down, XK_Down, XK_Right, XK_Left, XK_Up, XK_Return}, 0, 0},
        {"escape", {XK_Down, XK_Escape}, -1, -1},
    };
    for (const Case& c : cases) {
        const Choice chosen = ShowDriven([&c](HostDisplay& input, XWindow) {
            for (const unsigned long key : c.keys) {
                input.Tap(key);
                std::this_thread::sleep_for(20ms);
            }
        });
        EXPECT_EQ(chosen, (Choice{c.subMenuLevel, c.subMenuLevel < 0 ? -1 : c.chosen})) << c.name;
        EXPECT_TRUE(host.Popups().empty()) << c.name << ": the popups are gone";
    }
}

TEST_F(ChoiceMenuTest, ThePointerChoosesAnItemOrDismissesTheMenu) {
    int popupX = 0, popupY = 0, width = 0, height = 0;
    // Item rows are 22 pixels from 4 pixels down: Alpha, separator (9), Beta, Gamma, Title.
    const Choice chosen = ShowDriven([&](HostDisplay& input, XWindow popup) {
        input.Geometry(popup, popupX, popupY, width, height);
        const Picture picture = input.Capture(popup);
        WritePng("choice-menu.png", picture);
        input.Click(popup, 40, 4 + 22 + 9 + 22 + 11); // Gamma opens its sub-menu
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (input.Popups().size() < 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        const std::vector<XWindow> popups = input.Popups();
        if (popups.size() == 2) {
            input.Click(popups.back(), 40, 4 + 22 + 11); // Two
        }
    });
    EXPECT_EQ(chosen, (Choice{1, 1}));
    // Placed at the rectangle's bottom-left corner, in screen coordinates.
    EXPECT_EQ(popupX, 10);
    EXPECT_EQ(popupY, 40);

    EXPECT_EQ(ShowDriven([](HostDisplay& input, XWindow popup) { input.Click(popup, 40, 4 + 22 + 9 + 11); }),
              Choice{})
        << "a greyed item cannot be chosen (the driver's Escape ends the menu)";
    EXPECT_EQ(ShowDriven([](HostDisplay& input, XWindow popup) {
                  input.Click(popup, 40, 4 + 22 + 9 + 11); // greyed: nothing
                  input.Click(popup, 300, 150);            // outside the menu
              }),
              Choice{});
    EXPECT_TRUE(host.Popups().empty());
}

TEST_F(ChoiceMenuTest, EndsWhenTheHostDestroysTheParentMeanwhile) {
    const XWindow hostParent = parent;
    EXPECT_EQ(ShowDriven([hostParent](HostDisplay& input, XWindow) { input.Destroy(hostParent); }), Choice{});
    EXPECT_EQ(rescued.load(), 0) << "the menu ended by itself (on the editor's timer)";
    EXPECT_TRUE(host.Popups().empty());
    graphics.CloseEditorWindow();
    EXPECT_EQ(loop.WatchCount() + loop.TimerCount(), 0);
}

} // namespace
} // namespace cindermill::test
