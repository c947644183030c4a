#pragma once
// The editing state of the editor's one-line text field: the text, the caret and the selection, with a
// length limit and a filter on typed characters. The window layer draws it over the control and feeds it
// the keys; nothing here depends on a window system.

#include <functional>
#include <string>
#include <string_view>

namespace cindermill {

class ITextEntryField {
public:
    // The initial text starts selected as a whole (cut to maxLength). allowed decides for each typed
    // character whether it may enter; null lets everything in.
    ITextEntryField(std::string_view initialText, int maxLength, std::function<bool(char)> allowed);

    [[nodiscard]] const std::string& Text() const { return mText; }
    [[nodiscard]] std::size_t Caret() const { return mCaret; }
    [[nodiscard]] bool HasSelection() const { return mAnchor != mCaret; }
    [[nodiscard]] std::size_t SelectionStart() const { return mAnchor < mCaret ? mAnchor : mCaret; }
    [[nodiscard]] std::size_t SelectionEnd() const { return mAnchor < mCaret ? mCaret : mAnchor; }

    // Types the characters that pass the filter, replacing the selection, as long as the limit allows.
    void Type(std::string_view characters);
    // Removes the selection, or the character before (backspace) or after (delete) the caret.
    void Backspace();
    void Delete();
    // Caret movement; with extend the selection grows from where it started.
    void MoveLeft(bool extend);
    void MoveRight(bool extend);
    void MoveHome(bool extend);
    void MoveEnd(bool extend);
    void SelectAll();
    // Puts the caret (without a selection) at a position of the text.
    void PlaceCaret(std::size_t position);

private:
    void RemoveSelection();
    void Move(std::size_t position, bool extend);

    std::string mText;
    std::size_t mMaxLength;
    std::function<bool(char)> mAllowed;
    std::size_t mCaret = 0;
    std::size_t mAnchor = 0;
};

} // namespace cindermill
