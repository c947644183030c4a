#pragma once
// A line of text set by the plug-in.

#include "editor/IControl.h"

#include <string>

namespace cindermill {

class ITextControl : public IControl {
public:
    ITextControl(IEditorDelegate& plugin, const IRectangle& rect, const ITextStyle& style,
                 std::string_view text = {});

    // Draws the text when there is one.
    bool Draw(IGraphics& graphics) override;
    // Replaces the text, marking the control dirty only when it changed; remembers it as the last text.
    void SetTextFromPlugin(std::string_view text);
    [[nodiscard]] const std::string& Text() const { return mText; }

private:
    std::string mText;
};

} // namespace cindermill
