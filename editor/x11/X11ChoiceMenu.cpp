/*
 * Shows a menu as a stack of popup windows, mLevels: the root menu first, then each open sub-menu
 * above the level whose item opened it. Start opens the root and makes the first try at the grabs;
 * HandleEvent then passes input to OnPointer and OnKey, which move the highlight, open or close
 * levels and at last set mDone. mChosen stays null when the menu was dismissed. The popups remain
 * on the screen after that until Close, the destructor or another Start takes them down.
 */
#include "editor/x11/X11ChoiceMenu.h"

#include "editor/raster/Text.h"
#include "editor/x11/X11ErrorTrap.h"
#include "editor/x11/X11Image.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <algorithm>

namespace cindermill::x11 {

namespace {

// The editor's dark theme with its ember accent.
constexpr std::uint32_t kBackground = 0xFF26211E;
constexpr std::uint32_t kBorder = 0xFF5C4D43;
constexpr std::uint32_t kText = 0xFFEEE6DE;
constexpr std::uint32_t kGreyText = 0xFF857970;
constexpr std::uint32_t kHighlight = 0xFFB8491B;
constexpr std::uint32_t kHighlightText = 0xFFFFFFFF;
constexpr std::uint32_t kSeparator = 0xFF4A3E36;

constexpr int kPadding = 4; // above the first and below the last entry
constexpr int kSeparatorHeight = 9;
constexpr int kMarkColumn = 24; // check marks on the left, sub-menu arrows on the right
constexpr int kMinimumWidth = 96;

// Decides both the text colour and whether the pointer or the keys can reach an item; a single one
// of these flags is enough to rule it out.
bool IsSelectable(const IChoiceMenuItem& item) {
    return (item.flags & (kItemSeparator | kItemDisabled | kItemTitle)) == 0;
}

// A check mark of two strokes, two pixels thick, in a box of size pixels at (x, y).
void DrawCheck(raster::Bitmap& bitmap, int x, int y, int size, std::uint32_t colour) {
    // The short stroke falls for a third of the size and the long one rises from its end. With
    // size 10, third is 3: down from (x, y + 5) to (x + 3, y + 8), then up to (x + 10, y + 1).
    const int third = size / 3;
    for (int i = 0; i <= third; ++i) {
        bitmap.FillRect(x + i, y + size / 2 + i, x + i + 2, y + size / 2 + i + 2, colour);
    }
    for (int i = 0; i <= size - third; ++i) {
        bitmap.FillRect(x + third + i, y + size / 2 + third - i, x + third + i + 2,
                        y + size / 2 + third - i + 2, colour);
    }
}

// A small triangle pointing right, centred on (x, y).
void DrawArrow(raster::Bitmap& bitmap, int x, int y, std::uint32_t colour) {
    // Five columns, each one pixel wide, with heights 9, 7, 5, 3 and 1.
    for (int i = 0; i < 5; ++i) {
        bitmap.FillRect(x - 2 + i, y - 4 + i, x - 1 + i, y + 5 - i, colour);
    }
}

} // namespace

X11ChoiceMenu::X11ChoiceMenu(Display* display, raster::Font* font, int fontHeight)
    : mDisplay(display), mFont(font), mFontHeight(fontHeight), mItemHeight(fontHeight + 8) {}

X11ChoiceMenu::~X11ChoiceMenu() {
    Close();
}

// Lays out, places, creates and paints one popup and appends it to mLevels. The append can move
// the stored levels, so a Level reference held by a caller is no longer valid afterwards.
void X11ChoiceMenu::OpenLevel(IChoiceMenu& menu, int x, int y, int anchorTop) {
    Level level;
    level.menu = &menu;
    int labelWidth = 0;
    int position = kPadding;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const IChoiceMenuItem& item = menu.items[i];
        // Separators get an entry too, so entries and menu.items share their indices. Paint, Find
        // and Choose rely on this, so the items must not change in number while the level is open.
        Entry entry;
        entry.top = position;
        if ((item.flags & kItemSeparator) != 0) {
            position += kSeparatorHeight;
        } else {
            position += mItemHeight;
            entry.selectable = IsSelectable(item);
            if (mFont != nullptr) {
                labelWidth = std::max(labelWidth, raster::MeasureTextWidth(*mFont, menu.ItemLabel(i)));
            }
        }
        entry.bottom = position;
        level.entries.push_back(entry);
    }
    // Room for a mark column on both sides: a label of 100 pixels gives 148, while one of 40 gives
    // 88 and is raised to 96.
    level.width = std::max(kMinimumWidth, labelWidth + 2 * kMarkColumn);
    // The lower limit matters for a sub-menu without items, which becomes 10 pixels high instead
    // of 8.
    level.height = std::max(position + kPadding, 2 * kPadding + 2);

    // Kept on the screen: shifted left at the right edge, above the anchor at the bottom edge.
    const int screen = DefaultScreen(mDisplay);
    const int screenWidth = DisplayWidth(mDisplay, screen);
    const int screenHeight = DisplayHeight(mDisplay, screen);
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
    // menu wider than the screen starts at its left edge.
    level.x = std::clamp(x, 0, std::max(0, screenWidth - level.width));
    // On a screen 1000 high, a menu of height 150 at y 900 with anchorTop 880 moves to 730, so it
    // ends at the anchor.
    level.y = y + level.height <= screenHeight ? y : std::max(0, anchorTop - level.height);
    level.bitmap = raster::Bitmap(level.width, level.height, kBackground);

    XSetWindowAttributes attributes{};
    // Keeps the window manager from placing, decorating or focusing the popup.
    attributes.override_redirect = True;
    attributes.save_under = True;
    // The server does not clear the window before our pixels arrive, which would flicker.
    attributes.background_pixmap = None;
    attributes.event_mask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
    level.window = XCreateWindow(mDisplay, DefaultRootWindow(mDisplay), level.x, level.y,
                                 static_cast<unsigned>(level.width), static_cast<unsigned>(level.height), 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWEventMask, &attributes);
    const Atom type = XInternAtom(mDisplay, "_NET_WM_WINDOW_TYPE", False);
    const Atom popup = XInternAtom(mDisplay, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    // Xlib takes data of format 32 as an array of longs, and Atom has that size, so the address of
    // one Atom serves as a list of one.
    XChangeProperty(mDisplay, level.window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&popup), 1);
    // One graphics context serves all levels, because their windows share the root window's depth.
    if (mGc == nullptr) {
        mGc = XCreateGC(mDisplay, level.window, 0, nullptr);
    }
    XMapRaised(mDisplay, level.window);
    mLevels.push_back(std::move(level));
    // The local level has been moved from, so the stored one is painted.
    Paint(mLevels.back());
}

// Keeps the first count levels and destroys the others from the deepest down; 0 takes down the
// whole menu. The graphics context goes with the last window and is created again by the next
// OpenLevel.
void X11ChoiceMenu::CloseLevelsAbove(std::size_t count) {
    while (mLevels.size() > count) {
        XDestroyWindow(mDisplay, mLevels.back().window);
        mLevels.pop_back();
    }
    if (mLevels.empty() && mGc != nullptr) {
        XFreeGC(mDisplay, mGc);
        mGc = nullptr;
    }
}

// Redraws the complete level and sends all of it, so a changed highlight and an exposed window
// need no separate handling.
void X11ChoiceMenu::Paint(Level& level) {
    raster::Bitmap& bitmap = level.bitmap;
    bitmap.Fill(kBackground);
    bitmap.FillRect(0, 0, level.width, 1, kBorder);
    bitmap.FillRect(0, level.height - 1, level.width, level.height, kBorder);
    bitmap.FillRect(0, 0, 1, level.height, kBorder);
    bitmap.FillRect(level.width - 1, 0, level.width, level.height, kBorder);
    const IChoiceMenu& menu = *level.menu;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const IChoiceMenuItem& item = menu.items[i];
        const Entry& entry = level.entries[i];
        if ((item.flags & kItemSeparator) != 0) {
            const int middle = (entry.top + entry.bottom) / 2;
            bitmap.FillRect(6, middle, level.width - 6, middle + 1, kSeparator);
            continue;
        }
        // A highlighted value of -1 matches no index, so nothing is marked.
        const bool highlighted = static_cast<int>(i) == level.highlighted;
        if (highlighted) {
            bitmap.FillRect(2, entry.top, level.width - 2, entry.bottom, kHighlight);
        }
        const std::uint32_t colour = highlighted ? kHighlightText : (IsSelectable(item) ? kText : kGreyText);
        if (mFont != nullptr) {
            raster::TextLayout layout;
            layout.left = kMarkColumn;
            layout.top = entry.top + (mItemHeight - mFontHeight) / 2;
            layout.right = level.width - kMarkColumn;
            layout.bottom = layout.top + mFontHeight;
            layout.align = raster::TextAlign::kNear;
            raster::DrawText(bitmap, *mFont, menu.ItemLabel(i), layout, colour);
        }
        // Small fonts shrink the mark: font height 6 gives an item height of 14 and a mark of 8
        // pixels, and from font height 8 on it stays at 10.
        const int markSize = std::min(10, mItemHeight - 6);
        if ((item.flags & kItemChecked) != 0) {
            DrawCheck(bitmap, (kMarkColumn - markSize) / 2, entry.top + (mItemHeight - markSize) / 2 - 2,
                      markSize, colour);
        }
        if (item.subMenu) {
            DrawArrow(bitmap, level.width - kMarkColumn / 2, (entry.top + entry.bottom) / 2, colour);
        }
    }
    // The default visual and depth fit because the popups copy theirs from the root window.
    PutPixels(mDisplay, level.window, mGc, DefaultVisual(mDisplay, DefaultScreen(mDisplay)),
              DefaultDepth(mDisplay, DefaultScreen(mDisplay)), bitmap.Row(0), level.width, level.height,
              static_cast<int>(bitmap.Stride()), 0, 0, level.width, level.height, mBuffer);
}

// A position on a level but on no selectable item, such as the padding or a separator, still
// returns true, with item -1. This lets OnPointer tell it from a press outside the menu.
bool X11ChoiceMenu::Find(int rootX, int rootY, std::size_t& levelIndex, int& item) const {
    // The deepest level lies on top.
    for (std::size_t i = mLevels.size(); i-- > 0;) {
        const Level& level = mLevels[i];
        const int x = rootX - level.x;
        const int y = rootY - level.y;
        if (x < 0 || y < 0 || x >= level.width || y >= level.height) {
            continue;
        }
        levelIndex = i;
        item = -1;
        for (std::size_t e = 0; e < level.entries.size(); ++e) {
            // The bottom edge is excluded, so a position on the border of two entries belongs to
            // the lower one alone.
            if (y >= level.entries[e].top && y < level.entries[e].bottom && level.entries[e].selectable) {
                item = static_cast<int>(e);
            }
        }
        return true;
    }
    return false;
}

// Marks an item and brings the deeper levels in line with it. Item -1 clears the mark and closes
// whatever is open above this level.
void X11ChoiceMenu::Highlight(std::size_t levelIndex, int item) {
    Level& level = mLevels[levelIndex];
    if (level.highlighted != item) {
        level.highlighted = item;
        Paint(level);
    }
    const bool opensSubMenu =
        item >= 0 && level.menu->items[static_cast<std::size_t>(item)].subMenu != nullptr;
    // A sub-menu already open for this item stays; any other deeper level goes.
    if (opensSubMenu && mLevels.size() > levelIndex + 1 &&
        mLevels[levelIndex + 1].menu == level.menu->items[static_cast<std::size_t>(item)].subMenu.get()) {
        return;
    }
    // Has to happen before the new sub-menu opens, since OpenLevel appends at the end and the
    // child must sit directly after its parent.
    CloseLevelsAbove(levelIndex + 1);
    if (opensSubMenu) {
        OpenSubMenuOf(levelIndex);
    }
}

// Needs a highlighted item that has a sub-menu; Highlight checks this before the call.
void X11ChoiceMenu::OpenSubMenuOf(std::size_t levelIndex) {
    const Level& level = mLevels[levelIndex];
    const auto item = static_cast<std::size_t>(level.highlighted);
    IChoiceMenu* subMenu = level.menu->items[item].subMenu.get();
    const int screenWidth = DisplayWidth(mDisplay, DefaultScreen(mDisplay));
    int x = level.x + level.width - 2;
    // Taking off the padding puts the sub-menu's first entry level with the item that opened it.
    const int y = level.y + level.entries[item].top - kPadding;
    // The real width is known only in OpenLevel, so the minimum stands in for it. On a screen 1000
    // wide, a parent at 850 of width 100 gives 948, which does not fit, so x becomes 754.
    // OpenLevel still shifts a wider sub-menu back onto the screen.
    if (x + kMinimumWidth > screenWidth) {
        x = std::max(0, level.x - kMinimumWidth);
    }
    OpenLevel(*subMenu, x, y, y);
}

// Moves through the deepest level, skipping entries that cannot be selected and wrapping at both
// ends. It makes at most count steps, so a level with nothing selectable ends the search
// unchanged.
void X11ChoiceMenu::MoveHighlight(int direction) {
    Level& level = mLevels.back();
    const int count = static_cast<int>(level.entries.size());
    if (count == 0) {
        return;
    }
    int item = level.highlighted;
    for (int step = 0; step < count; ++step) {
        // Without a highlight, down starts at the first entry and up at the last. Adding count
        // keeps the remainder from going negative: up from 0 among 5 entries gives (0 - 1 + 5) % 5
        // = 4.
        item = item < 0 ? (direction > 0 ? 0 : count - 1) : (item + direction + count) % count;
        if (level.entries[static_cast<std::size_t>(item)].selectable) {
            level.highlighted = item;
            Paint(level);
            CloseLevelsAbove(mLevels.size()); // nothing deeper is open while moving in the deepest level
            return;
        }
    }
}

// An item with a sub-menu opens it and moves into it; another selectable item ends the menu. The
// index is stored in the menu that owns the item, which Chosen then returns.
void X11ChoiceMenu::Choose(std::size_t levelIndex, int item) {
    Level& level = mLevels[levelIndex];
    if (item < 0 || !level.entries[static_cast<std::size_t>(item)].selectable) {
        return;
    }
    if (level.menu->items[static_cast<std::size_t>(item)].subMenu) {
        Highlight(levelIndex, item);
        // Highlight may have moved the stored levels, so the reference taken above is not used
        // from here on.
        if (mLevels.size() > levelIndex + 1) {
            // The sub-menu may already be open with another item marked; the reset makes the move
            // start at its first selectable entry.
            mLevels.back().highlighted = -1;
            MoveHighlight(1);
        }
        return;
    }
    level.menu->chosenIndex = item;
    mChosen = level.menu;
    mDone = true;
}

void X11ChoiceMenu::OnPointer(int rootX, int rootY, bool press, bool release) {
    std::size_t levelIndex = 0;
    int item = -1;
    if (!Find(rootX, rootY, levelIndex, item)) {
        if (press) {
            mDone = true; // a press outside the menu dismisses it
        }
        return;
    }
    // Hovering is enough to open a sub-menu, so a release on such an item has nothing left to do.
    // Levels up to levelIndex survive this call, which keeps the index valid below.
    Highlight(levelIndex, item);
    if (release && item >= 0 && !mLevels[levelIndex].menu->items[static_cast<std::size_t>(item)].subMenu) {
        Choose(levelIndex, item);
    }
}

// Acts on the deepest level and needs at least one open, which HandleEvent ensures by first
// matching the event to a level.
void X11ChoiceMenu::OnKey(unsigned long keysym) {
    Level& deepest = mLevels.back();
    switch (keysym) {
    case XK_Up:
    case XK_KP_Up:
        MoveHighlight(-1);
        break;
    case XK_Down:
    case XK_KP_Down:
        MoveHighlight(1);
        break;
    case XK_Right:
    case XK_KP_Right:
        // Without this check the right arrow would choose a plain item, as Return does.
        if (deepest.highlighted >= 0 &&
            deepest.menu->items[static_cast<std::size_t>(deepest.highlighted)].subMenu) {
            Choose(mLevels.size() - 1, deepest.highlighted);
        }
        break;
    case XK_Left:
    case XK_KP_Left:
        if (mLevels.size() > 1) {
            CloseLevelsAbove(mLevels.size() - 1);
        }
        break;
    case XK_Return:
    case XK_KP_Enter:
    case XK_space:
        // With nothing highlighted this passes -1, which Choose ignores.
        Choose(mLevels.size() - 1, deepest.highlighted);
        break;
    case XK_Escape:
        // Closes one level at a time; only at the root does it dismiss the menu.
        if (mLevels.size() > 1) {
            CloseLevelsAbove(mLevels.size() - 1);
        } else {
            mDone = true;
        }
        break;
    default:
        break;
    }
}

bool X11ChoiceMenu::Grab() {
    // All pointer and key events come to the first popup, in screen coordinates, wherever they happen.
    const Window window = mLevels.front().window;
    const int pointer =
        XGrabPointer(mDisplay, window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (pointer != GrabSuccess) {
        return false;
    }
    if (XGrabKeyboard(mDisplay, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) {
        return true;
    }
    // Both grabs are held or neither, so mGrabbed can stand for the pair and the next try starts
    // afresh.
    XUngrabPointer(mDisplay, CurrentTime);
    return false;
}

bool X11ChoiceMenu::Start(IChoiceMenu& menu, int screenX, int screenY, int anchorTop) {
    mDone = false;
    mGrabbed = false;
    mGrabTries = 0;
    mChosen = nullptr;
    CloseLevelsAbove(0);
    if (menu.items.empty()) {
        return false;
    }
    X11ErrorTrap trap(mDisplay);
    OpenLevel(menu, screenX, screenY, anchorTop);
    // The server must have mapped the popup before the grab, which fails on a window that is not
    // viewable.
    XSync(mDisplay, False);
    // Counts as the first of the kGrabTries attempts; with 8 of them, seven failed ticks may
    // follow before the menu gives up.
    OnTick();
    return !mDone;
}

void X11ChoiceMenu::OnTick() {
    if (mDone || mGrabbed || mLevels.empty()) {
        return;
    }
    // Another client may hold a grab for a moment (the press that opened us); a few ticks later the menu
    // gives up as dismissed rather than stay open without the input.
    X11ErrorTrap trap(mDisplay);
    mGrabbed = Grab();
    if (!mGrabbed && ++mGrabTries >= kGrabTries) {
        mDone = true;
    }
}

bool X11ChoiceMenu::HandleEvent(const XEvent& event) {
    const auto level = std::find_if(mLevels.begin(), mLevels.end(),
                                    [&event](const Level& l) { return l.window == event.xany.window; });
    if (level == mLevels.end()) {
        return false;
    }
    // Events still queued for our popups after the end are swallowed, so they do not reach the
    // caller as its own.
    if (mDone) {
        return true;
    }
    X11ErrorTrap trap(mDisplay);
    switch (event.type) {
    case Expose:
        // A count above 0 announces further Expose events; painting waits for the last, as it
        // covers the whole level anyway.
        if (event.xexpose.count == 0) {
            Paint(*level);
        }
        break;
    case MotionNotify:
        OnPointer(event.xmotion.x_root, event.xmotion.y_root, false, false);
        break;
    case ButtonPress:
        // Higher button numbers, such as the wheel's 4 and 5, neither choose nor dismiss.
        if (event.xbutton.button <= Button3) {
            OnPointer(event.xbutton.x_root, event.xbutton.y_root, true, false);
        }
        break;
    case ButtonRelease:
        if (event.xbutton.button <= Button3) {
            OnPointer(event.xbutton.x_root, event.xbutton.y_root, false, true);
        }
        break;
    case KeyPress: {
        // XLookupKeysym takes a pointer to a modifiable event, hence the copy. Index 0 gives the
        // symbol without Shift.
        XKeyEvent key = event.xkey;
        OnKey(XLookupKeysym(&key, 0));
        break;
    }
    default:
        break;
    }
    return true;
}

// Can be called repeatedly, as the destructor does after an earlier Close. mChosen is left alone,
// so the result can still be read until the next Start.
void X11ChoiceMenu::Close() {
    X11ErrorTrap trap(mDisplay);
    if (mGrabbed) {
        XUngrabKeyboard(mDisplay, CurrentTime);
        XUngrabPointer(mDisplay, CurrentTime);
        mGrabbed = false;
    }
    CloseLevelsAbove(0);
    mDone = true;
}

} // namespace cindermill::x11
