#pragma once
// The window seam: what a window layer reports to the editor above it, in types of no window system.
//
// Below the seam (editor/x11, editor/win) a window object only translates: it creates the child window in
// the host's parent, turns native pointer, wheel, key, focus, paint, timer and close events into the calls
// of IWindowClient, and copies rectangles of the editor's bitmap to the screen. Above it (editor/) lives
// every rule that decides what an event means, written once for every layer and tested headless:
//   - which key is which editor key code, and which keys edit a text field (EditorKeyCode, IEditKey);
//   - when a second press is a double-click (IDoubleClickRule: its time and distance);
//   - the text field's editing (ITextEntryField) and, for X11 so far, the field's drawing and steps;
//   - gesture framing of press, double-click, wheel and typed value, and the abandoned press (IGraphics);
//   - who owns an open window and its run loop (IEditorAttachment).
// Coordinates cross the seam in window pixels; a layer whose bitmap is not at the editor's logical size
// leaves the conversion to the client.
//
// Not yet on this side: the Windows layer still merges window and graphics context (IGraphicsWin), keeps
// the system's EDIT field for typed values, asks the system for double-clicks, and both layers keep their
// own reopen placement and choice-menu loop.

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
    // The connection to the window system broke: the window has already stopped its timer and events and
    // can do nothing more; the client closes it.
    virtual void OnWindowConnectionLost() = 0;

protected:
    ~IWindowClient() = default;
};

} // namespace cindermill
