#include "editor/ITextControl.h"

#include "editor/IGraphics.h"

namespace cindermill {

ITextControl::ITextControl(IEditorDelegate& plugin, const IRectangle& rect, const ITextStyle& style,
                           std::string_view text)
    : IControl(plugin, rect), mText(text) {
    TextStyle() = style;
}

bool ITextControl::Draw(IGraphics& graphics) {
    if (!mText.empty()) {
        graphics.DrawText(TextStyle(), mText, Rect());
    }
    return true;
}

void ITextControl::SetTextFromPlugin(std::string_view text) {
    if (text != mText) {
        MarkDirty(false);
        mText = text;
    }
    SetLastText(text);
}

} // namespace cindermill
