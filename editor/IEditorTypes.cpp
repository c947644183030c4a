/*
 * Fills in the parts of the editor's value types that need code: a text style built from a face
 * name, and the items and numbered labels of a choice menu.
 */
#include "editor/IEditorTypes.h"

#include "core/IText.h"

#include <algorithm>
#include <cstdio>

namespace cindermill {

ITextStyle::ITextStyle(const char* faceName, int32_t sizePixels, IArgb textColour)
    : size(sizePixels), colour(textColour) {
    CopyFixedText(face, faceName != nullptr ? faceName : "");
}

IChoiceMenuItem& IChoiceMenu::AddItem(std::string text, int32_t flags) {
    // The reference returned lasts only until the next AddItem, which may move the items.
    IChoiceMenuItem& item = items.emplace_back();
    item.text = std::move(text);
    item.flags = flags;
    return item;
}

std::string IChoiceMenu::ItemLabel(std::size_t index) const {
    if (index >= items.size()) {
        return {};
    }
    const std::string& text = items[index].text;
    const int position = static_cast<int>(index + 1);
    // The 50 spare bytes hold the number, the colon, the space and the terminating zero.
    std::string label(text.size() + 50, '\0');
    int written = 0;
    switch (prefix) {
    case kPrefixOneDigit:
        written = std::snprintf(label.data(), label.size(), "%1d: %s", position, text.c_str());
        break;
    case kPrefixTwoDigits:
        written = std::snprintf(label.data(), label.size(), "%02d: %s", position, text.c_str());
        break;
    case kPrefixThreeDigits:
        written = std::snprintf(label.data(), label.size(), "%03d: %s", position, text.c_str());
        break;
    default:
        return text;
    }
    // snprintf returns the length it wanted, or a negative value on failure, which gives an empty
    // label. Item 3, "Saw", with two digits becomes "03: Saw", 7 characters cut from a 53-byte
    // buffer.
    label.resize(written > 0 ? std::min(static_cast<std::size_t>(written), label.size() - 1) : 0);
    return label;
}

} // namespace cindermill
