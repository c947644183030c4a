/*
 * Stands in for a window by appending paints, menus, text fields and web addresses to lists and
 * answering from preset values. A text field begins with OpenTextEntry and ends with
 * TypeIntoTextEntry or CancelTextEntry. mEntryOpen tells whether the last entry in the list is
 * still open; closed entries stay there as records.
 */
#include "editor/headless/IGraphicsHeadless.h"

#include "editor/IControl.h"
#include "editor/IResourceImages.h"

namespace cindermill {

bool IGraphicsHeadless::PaintToWindow(const IRectangle& area) {
    mPainted.push_back(area);
    return true;
}

void IGraphicsHeadless::CancelTextEntry() {
    mEntryOpen = false;
}

int IGraphicsHeadless::ShowMessageBox(std::string_view /*text*/, std::string_view /*caption*/, int /*type*/) {
    return 0;
}

IChoiceMenu* IGraphicsHeadless::ShowChoiceMenu(IChoiceMenu& menu, const IRectangle& rect) {
    ReleasePointerCapture();
    MenuRecord record;
    record.rect = rect;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        record.labels.push_back(menu.ItemLabel(i));
        record.checked.push_back((menu.items[i].flags & kItemChecked) != 0);
    }
    mMenus.push_back(std::move(record));
    // The answer is taken and reset before it is checked, so even one out of range serves a single
    // menu.
    const int answer = mMenuAnswer;
    mMenuAnswer = -1;
    // With three items, 0 to 2 choose and 3 or -1 dismiss. On success the caller gets its own menu
    // back, with chosenIndex set.
    if (answer < 0 || static_cast<std::size_t>(answer) >= menu.items.size()) {
        return nullptr;
    }
    menu.chosenIndex = answer;
    return &menu;
}

void IGraphicsHeadless::OpenTextEntry(IControl& control, const ITextStyle& style, const IRectangle& rect,
                                      std::string_view initialText, const IParameter* parameter) {
    // A request while a field is open is ignored and leaves no record.
    if (mEntryOpen) {
        return;
    }
    mEntryOpen = true;
    mTextEntries.push_back({&control, parameter, rect, std::string(initialText), style});
}

// The typed text starts empty, so the initial text is replaced even when no character passes.
// Rejected characters do not count towards the length limit.
void IGraphicsHeadless::TypeIntoTextEntry(std::string_view text) {
    if (!mEntryOpen) {
        return;
    }
    const TextEntry& entry = mTextEntries.back();
    std::string typed;
    for (const char c : text) {
        if (typed.size() < static_cast<std::size_t>(entry.control->GetTextEntryLength()) &&
            IsTextEntryCharAllowed(entry.parameter, c)) {
            typed.push_back(c);
        }
    }
    // Closed before applying, so that a control that opens another field in response is not turned
    // away by OpenTextEntry.
    mEntryOpen = false;
    ApplyTextEntry(*entry.control, entry.parameter, typed);
}

void IGraphicsHeadless::AskForFile(std::string& fileName, int /*action*/, std::string& /*directory*/,
                                   std::string_view /*extensions*/) {
    // An empty name stands for no file chosen; the directory is left as it was.
    fileName.clear();
}

bool IGraphicsHeadless::AskForColour(IArgb& /*colour*/, std::string_view /*prompt*/) {
    return false;
}

bool IGraphicsHeadless::OpenWebAddress(std::string_view url, std::string_view /*title*/,
                                       std::string_view /*confirmText*/, std::string_view /*failureText*/) {
    // Reports success each time, so a caller's fallback, such as IURLControl's backup address, is
    // not tried here.
    mWebAddresses.emplace_back(url);
    return true;
}

void* IGraphicsHeadless::OpenEditorWindow(void* /*parent*/) {
    mWindowOpen = true;
    MarkAllControlsDirty();
    return this;
}

std::unique_ptr<raster::Bitmap> IGraphicsHeadless::LoadPlatformBitmap(int resourceId, const char* name) {
    return LoadResourceImage(resourceId, name);
}

bool IGraphicsHeadless::GetClipboardText(std::string& out) {
    // Without a clipboard text, out stays untouched; a text set to the empty string still returns
    // true.
    if (!mHasClipboard) {
        return false;
    }
    out = mClipboard;
    return true;
}

IRectangle IGraphicsHeadless::RunTimerTick() {
    const IRectangle area = OnTimerTick();
    // An empty area skips the draw pass but is still returned, so the caller can tell that nothing
    // was drawn.
    if (!area.Empty()) {
        DrawArea(area);
    }
    return area;
}

} // namespace cindermill
