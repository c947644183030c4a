/*
 * Maps reported keys to editor key codes and pairs left presses into double-clicks.
 */
#include "editor/IWindowClient.h"

#include <cstdlib>

namespace cindermill {

int EditorKeyCode(const IKeyInput& key) {
    switch (key.edit) {
    case IEditKey::kUp:
        return kKeyUp;
    case IEditKey::kDown:
        return kKeyDown;
    case IEditKey::kLeft:
        return kKeyLeft;
    case IEditKey::kRight:
        return kKeyRight;
    default:
        break;
    }
    // Letters and digits count up from their first code, so 'c' gives kKeyLetterA + 2; an
    // upper-case base matches nothing and gives -1.
    if (key.base == ' ') {
        return kKeySpace;
    }
    if (key.base >= '0' && key.base <= '9') {
        return kKeyDigit0 + (key.base - '0');
    }
    if (key.base >= 'a' && key.base <= 'z') {
        return kKeyLetterA + (key.base - 'a');
    }
    return -1;
}

bool IDoubleClickRule::OnLeftPress(unsigned long timeMs, int x, int y) {
    // Both limits are inclusive: a press 400 ms later still pairs, one at 401 ms becomes the new
    // first press. The subtraction is unsigned, so an earlier time gives a huge difference and
    // does not pair.
    const bool isSecond = mHaveFirst && timeMs - mFirstTime <= kTimeMs &&
                          std::abs(x - mFirstX) <= kDistance && std::abs(y - mFirstY) <= kDistance;
    if (isSecond) {
        mHaveFirst = false;
        return true;
    }
    mHaveFirst = true;
    mFirstTime = timeMs;
    mFirstX = x;
    mFirstY = y;
    return false;
}

} // namespace cindermill
