/*
 * Edits one line of text around two positions, mAnchor and mCaret, with the selection lying
 * between them. The movement methods go through Move, which keeps the caret inside the text and,
 * unless extending, brings the anchor along so that the selection collapses. Typing and erasing
 * remove a selection first and leave both positions at the point of the edit.
 */
#include "editor/x11/TextEntryField.h"

#include <algorithm>

namespace cindermill::x11 {

// A negative maxLength counts as 0. The text starts fully selected, so the first accepted
// character replaces it.
TextEntryField::TextEntryField(std::string_view initialText, int maxLength, std::function<bool(char)> allowed)
    : mText(initialText.substr(0, static_cast<std::size_t>(std::max(maxLength, 0)))),
      mMaxLength(static_cast<std::size_t>(std::max(maxLength, 0))), mAllowed(std::move(allowed)) {
    SelectAll();
}

void TextEntryField::Type(std::string_view characters) {
    for (const char c : characters) {
        // Refused characters are skipped before the selection is touched, so typing only those
        // changes nothing.
        if (mAllowed && !mAllowed(c)) {
            continue;
        }
        // Must come before the length check: with a limit of 3 and "123" selected, typing 4 gives
        // "4".
        RemoveSelection();
        if (mText.size() >= mMaxLength) {
            break;
        }
        mText.insert(mCaret, 1, c);
        ++mCaret;
        mAnchor = mCaret;
    }
}

void TextEntryField::RemoveSelection() {
    if (!HasSelection()) {
        return;
    }
    const std::size_t start = SelectionStart();
    mText.erase(start, SelectionEnd() - start);
    mCaret = mAnchor = start;
}

void TextEntryField::Backspace() {
    if (HasSelection()) {
        RemoveSelection();
    } else if (mCaret > 0) {
        mText.erase(--mCaret, 1);
        mAnchor = mCaret;
    }
}

void TextEntryField::Delete() {
    if (HasSelection()) {
        RemoveSelection();
    } else if (mCaret < mText.size()) {
        mText.erase(mCaret, 1);
    }
}

void TextEntryField::Move(std::size_t position, bool extend) {
    mCaret = std::min(position, mText.size());
    if (!extend) {
        mAnchor = mCaret;
    }
}

void TextEntryField::MoveLeft(bool extend) {
    if (!extend && HasSelection()) {
        Move(SelectionStart(), false);
        return;
    }
    Move(mCaret > 0 ? mCaret - 1 : 0, extend);
}

void TextEntryField::MoveRight(bool extend) {
    if (!extend && HasSelection()) {
        Move(SelectionEnd(), false);
        return;
    }
    // May go one past the end; Move clamps it.
    Move(mCaret + 1, extend);
}

void TextEntryField::MoveHome(bool extend) {
    Move(0, extend);
}

void TextEntryField::MoveEnd(bool extend) {
    Move(mText.size(), extend);
}

void TextEntryField::SelectAll() {
    mAnchor = 0;
    mCaret = mText.size();
}

void TextEntryField::PlaceCaret(std::size_t position) {
    Move(position, false);
}

} // namespace cindermill::x11
