#pragma once
// One table of cases for every window layer: what a layer must report through the window seam for native
// input. The X11 tests drive it with XTest under Xvfb, the Windows tests with window messages under Wine;
// the rules themselves (the double-click's time and distance, the key table) live above the seam, so a
// change of a rule is one edit there and these cases follow it.

#include "editor/IWindowClient.h"

namespace cindermill::test {

// Two left presses at (50, 50) and (50 + dx, 50 + dy), the second gapMs after the first.
struct SecondPressCase {
    const char* name;
    int gapMs;
    int dx;
    int dy;
    bool isDoubleClick;
};

inline constexpr SecondPressCase kSecondPressCases[] = {
    {"at the same place", 0, 0, 0, true},
    {"as far as the rule allows", 0, IDoubleClickRule::kDistance, -IDoubleClickRule::kDistance, true},
    {"one pixel too far", 0, IDoubleClickRule::kDistance + 1, 0, false},
    {"too late", static_cast<int>(IDoubleClickRule::kTimeMs) + 200, 0, 0, false},
};

// A key by its X11 key symbol and its Windows virtual key, and the editor key code and editing key the
// layer's report gives (EditorKeyCode over the reported IKeyInput).
struct KeyCase {
    const char* name;
    unsigned long keysym;
    unsigned virtualKey;
    int code;
    IEditKey edit;
};

inline constexpr KeyCase kKeyCases[] = {
    {"space", 0x0020, 0x20, kKeySpace, IEditKey::kNone},
    {"up", 0xff52, 0x26, kKeyUp, IEditKey::kUp},
    {"down", 0xff54, 0x28, kKeyDown, IEditKey::kDown},
    {"left", 0xff51, 0x25, kKeyLeft, IEditKey::kLeft},
    {"right", 0xff53, 0x27, kKeyRight, IEditKey::kRight},
    {"0", 0x0030, 0x30, kKeyDigit0, IEditKey::kNone},
    {"9", 0x0039, 0x39, kKeyDigit0 + 9, IEditKey::kNone},
    {"a", 0x0061, 0x41, kKeyLetterA, IEditKey::kNone},
    {"z", 0x007a, 0x5a, kKeyLetterZ, IEditKey::kNone},
    {"Return", 0xff0d, 0x0d, -1, IEditKey::kReturn},
    {"Escape", 0xff1b, 0x1b, -1, IEditKey::kEscape},
    {"BackSpace", 0xff08, 0x08, -1, IEditKey::kBackSpace},
    {"Delete", 0xffff, 0x2e, -1, IEditKey::kDelete},
    {"Home", 0xff50, 0x24, -1, IEditKey::kHome},
    {"End", 0xff57, 0x23, -1, IEditKey::kEnd},
    {"F5", 0xffc2, 0x74, -1, IEditKey::kNone},
};

} // namespace cindermill::test
