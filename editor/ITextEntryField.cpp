/*
 * Edits a string through two indices, mCaret and mAnchor: the span between them is the selection,
 * and equal indices mean there is none. Both stay within 0 and the text's length, and each edit
 * that changes the text leaves them equal.
 */
#include "editor/ITextEntryField.h"

#include <algorithm>

namespace cindermill {

// A negative maxLength counts as 0; cast directly to size_t it would become a huge limit.
ITextEntryField::ITextEntryField(std::string_view initialText, int maxLength,
                                 std::function<bool(char)> allowed)
    : mText(initialText.substr(0, static_cast<std::size_t>(std::max(maxLength, 0)))),
      mMaxLength(static_cast<std::size_t>(std::max(maxLength, 0))), mAllowed(std::move(allowed)) {
    SelectAll();
}

void ITextEntryField::Type(std::string_view characters) {
    for (const char c : characters) {
        if (mAllowed && !mAllowed(c)) {
            continue;
        }
        // Runs after the filter, so a rejected character leaves the selection alone, and before
        // the limit check, so replacing makes room: with limit 4 and "1234" selected, typing 9
        // gives "9".
        RemoveSelection();
        if (mText.size() >= mMaxLength) {
            break;
        }
        mText.insert(mCaret, 1, c);
        ++mCaret;
        mAnchor = mCaret;
    }
}

void ITextEntryField::RemoveSelection() {
    if (!HasSelection()) {
        return;
    }
    const std::size_t start = SelectionStart();
    mText.erase(start, SelectionEnd() - start);
    mCaret = mAnchor = start;
}

void ITextEntryField::Backspace() {
    if (HasSelection()) {
        RemoveSelection();
    } else if (mCaret > 0) {
        mText.erase(--mCaret, 1);
        mAnchor = mCaret;
    }
}

void ITextEntryField::Delete() {
    if (HasSelection()) {
        RemoveSelection();
    } else if (mCaret < mText.size()) {
        // The caret keeps its index, which now stands before the following character.
        mText.erase(mCaret, 1);
    }
}

void ITextEntryField::Move(std::size_t position, bool extend) {
    mCaret = std::min(position, mText.size());
    if (!extend) {
        mAnchor = mCaret;
    }
}

void ITextEntryField::MoveLeft(bool extend) {
    // Without extend a selection collapses to its left edge instead of moving one further: with
    // characters 1 to 3 of "abcd" selected, the caret goes to 1.
    if (!extend && HasSelection()) {
        Move(SelectionStart(), false);
        return;
    }
    Move(mCaret > 0 ? mCaret - 1 : 0, extend);
}

void ITextEntryField::MoveRight(bool extend) {
    if (!extend && HasSelection()) {
        Move(SelectionEnd(), false);
        return;
    }
    // At the end of the text this is one too far; Move cuts it back.
    Move(mCaret + 1, extend);
}

void ITextEntryField::MoveHome(bool extend) {
    Move(0, extend);
}

void ITextEntryField::MoveEnd(bool extend) {
    Move(mText.size(), extend);
}

void ITextEntryField::SelectAll() {
    // The caret goes to the end, so a following MoveLeft(true) shortens the selection from the
    // right.
    mAnchor = 0;
    mCaret = mText.size();
}

void ITextEntryField::PlaceCaret(std::size_t position) {
    Move(position, false);
}

} // namespace cindermill
