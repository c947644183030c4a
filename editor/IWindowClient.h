#pragma once
// The window seam: what a window layer reports to the editor above it, in types of no window system.
//
// Below the seam (editor/x11: x11::X11EditorWindow; editor/win: win::WinEditorWindow) a window object only
// translates: it creates the child window in the host's parent, turns native pointer, wheel, key, focus,
// paint, timer and close events into the calls of IWindowClient, and copies rectangles of the editor's
// bitmap to the screen. Each layer's graphics context (IGraphicsX11, IGraphicsWin) owns that window and
// implements only what needs the platform: the window's creation and placement, pixels, keyboard focus,
// the clipboard, the system's dialogs, folders, handing an address to the desktop and the popup menu's
// windows.
//
// Above it (editor/) lives every rule, written once and tested headless:
//   - the key table from keys to editor key codes, and which keys edit a text field (EditorKeyCode);
//   - when a second left press is a double-click: its time and distance (IDoubleClickRule);
//   - what each event means while a text field is open or not, the press whose release never comes, the
//     timer's redraw (IGraphicsWindowed);
//   - the text field: its editing, keys, presses, drawing and steps (ITextEntry, ITextEntryField);
//   - gesture framing of press, double-click, wheel, typed value and menu choice (IGraphics);
//   - the choice menu's items, their numbering and the result handed back (IChoiceMenu, OpenChoiceMenu);
//   - a new layout size: the window's size in pixels at the editor's scale, the same size asked of the
//     host, the window's input ended (IGraphicsWindowed::SetEditorSize);
//   - the file dialog's start in the desktop folder and its answer, and the web address's question and
//     failure message (IGraphicsWindowed::AskForFile, OpenWebAddress): the layer only shows the system's
//     dialog and hands the address to the desktop;
//   - who owns an open window and its run loop (IEditorAttachment).
// Coordinates cross the seam in window pixels; the graphics context converts them to the layout's
// logical units when the window is drawn at another scale.

#include "editor/IEditorTypes.h"

namespace cindermill {

// Keys that edit a text field or move in it, besides the characters they type.
enum class IEditKey { kNone, kReturn, kEscape, kBackSpace, kDelete, kLeft, kRight, kHome, kEnd, kUp, kDown };

// One key press as a window layer reports it.
struct IKeyInput {
    IEditKey edit = IEditKey::kNone;
    // The key's own character, whatever the modifiers: ' ' for space, '0'..'9' for the digits of the main
    // block, 'a'..'z' for the letters; 0 for every other key.
    char base = 0;
    char text[8] = {}; // what the key types (Latin-1 range, the editor's text encoding); empty for none
    bool shift = false;
    bool control = false;
};

// The editor key code of a key (IKeyCode: space, the arrows, the digits, the letters), -1 for any other.
[[nodiscard]] int EditorKeyCode(const IKeyInput& key);

// Whether a left press is the second of a double-click: close enough in time and place to the last press
// that counts as a first one. A third press starts over.
class IDoubleClickRule {
public:
    static constexpr unsigned long kTimeMs = 400;
    static constexpr int kDistance = 2;

    // A left press at time (ms, the window system's clock) and (x, y): true when it is a double-click.
    bool OnLeftPress(unsigned long timeMs, int x, int y);
    // Any other button's press: the next left press is a first one.
    void Reset() { mHaveFirst = false; }

private:
    bool mHaveFirst = false;
    unsigned long mFirstTime = 0;
    int mFirstX = 0;
    int mFirstY = 0;
};

// What a window reports. Coordinates are window pixels.
class IWindowClient {
public:
    virtual void OnWindowMouseDown(int x, int y, const IMouseKeys& keys) = 0;
    virtual void OnWindowMouseUp(int x, int y, const IMouseKeys& keys) = 0;
    // Pointer movement; keys tell whether a button is held.
    virtual void OnWindowMouseMove(int x, int y, const IMouseKeys& keys) = 0;
    virtual void OnWindowDoubleClick(int x, int y, const IMouseKeys& keys) = 0;
    virtual void OnWindowWheel(int x, int y, const IMouseKeys& keys, int steps) = 0;
    // True when the editor took the key; otherwise the window passes it on to the host.
    virtual bool OnWindowKeyDown(int x, int y, const IKeyInput& key) = 0;
    virtual void OnWindowFocusLost() = 0;
    // The area (right and bottom exclusive) must be painted again.
    virtual void OnWindowExpose(int left, int top, int right, int bottom) = 0;
    // The periodic timer.
    virtual void OnWindowTick() = 0;
    // The window can do nothing more: the connection to the window system broke (the window has already
    // stopped its timer and events), or the system asked it to close. The client closes it.
    virtual void OnWindowLost() = 0;
    // The desktop asks for another scale where the window now is (it moved to a monitor of another DPI).
    virtual void OnWindowScaleChanged(double /*desktopScale*/) {}

protected:
    ~IWindowClient() = default;
};

} // namespace cindermill
