#pragma once
// The choice menu as popup windows of our own: override-redirect windows on the editor's connection,
// drawn by the raster kit, with check marks, greyed and title items, separators and sub-menus, driven by
// the pointer and the keyboard while they hold the grabs. It runs no loop of its own: the editor's window
// hands it the events of its popups (HandleEvent) and its timer ticks, all from the host's run loop, and
// looks whether it is done after each.

#include "editor/IEditorTypes.h"
#include "editor/raster/Bitmap.h"

#include <cstdint>
#include <vector>

struct _XDisplay;
struct _XGC;
union _XEvent;

namespace cindermill::raster {
class Font;
}

namespace cindermill::x11 {

class X11ChoiceMenu {
public:
    X11ChoiceMenu(_XDisplay* display, raster::Font* font, int fontHeight);
    X11ChoiceMenu(const X11ChoiceMenu&) = delete;
    X11ChoiceMenu& operator=(const X11ChoiceMenu&) = delete;
    ~X11ChoiceMenu();

    // Shows menu with its top-left corner at (screenX, screenY) (above anchorTop when it does not fit
    // below) and takes the pointer and keyboard grabs (now or on one of the next ticks). False when there is
    // nothing to show. The menu must live until the menu is closed.
    bool Start(IChoiceMenu& menu, int screenX, int screenY, int anchorTop);
    // An event of the connection: true when it was for one of the menu's windows (and so handled).
    bool HandleEvent(const _XEvent& event);
    // The timer: retries a grab that failed; gives up (dismissed) after a few tries.
    void OnTick();
    // Whether an item was chosen or the menu was dismissed (Escape, a press outside it, no grabs).
    [[nodiscard]] bool IsDone() const { return mDone; }
    // The (sub-)menu that owns the chosen item, its chosenIndex set, or null.
    [[nodiscard]] IChoiceMenu* Chosen() const { return mChosen; }
    // Gives the grabs back and takes the popups down.
    void Close();

private:
    struct Entry {
        int top = 0;
        int bottom = 0;
        bool selectable = false;
    };
    struct Level {
        IChoiceMenu* menu = nullptr;
        unsigned long window = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int highlighted = -1;
        std::vector<Entry> entries;
        raster::Bitmap bitmap;
    };

    void OpenLevel(IChoiceMenu& menu, int x, int y, int anchorTop);
    void CloseLevelsAbove(std::size_t count);
    void Paint(Level& level);
    void Highlight(std::size_t levelIndex, int item);
    void OpenSubMenuOf(std::size_t levelIndex);
    void MoveHighlight(int direction);
    void Choose(std::size_t levelIndex, int item);
    // The level and item under a screen position; false outside every level.
    bool Find(int rootX, int rootY, std::size_t& levelIndex, int& item) const;
    bool Grab();
    void OnPointer(int rootX, int rootY, bool press, bool release);
    void OnKey(unsigned long keysym);

    _XDisplay* mDisplay;
    raster::Font* mFont;
    int mFontHeight;
    int mItemHeight;
    static constexpr int kGrabTries = 8;

    _XGC* mGc = nullptr;
    bool mGrabbed = false;
    int mGrabTries = 0;
    std::vector<Level> mLevels;
    std::vector<std::uint32_t> mBuffer;
    bool mDone = false;
    IChoiceMenu* mChosen = nullptr;
};

} // namespace cindermill::x11
