#pragma once
// Small controls that show a parameter's value as text: a box for a switch or a short list, and a line
// that describes the value in words.

#include "editor/IControl.h"

#include <functional>

namespace cindermill {

// A box showing the parameter's display text for its value ("on", "4x"). A switch (two values) flips
// with a click and is lit while on; a longer list opens the menu of its values.
class IChoiceBoxControl : public IControl {
public:
    IChoiceBoxControl(IEditorDelegate& plugin, const IRectangle& rect, int paramIndex,
                      const ITextStyle& style);

    void OnMouseDown(int x, int y, const IMouseKeys& keys) override;
    void OnMouseDoubleClick(int x, int y, const IMouseKeys& keys) override;
    bool Draw(IGraphics& graphics) override;
    // The text the box shows for its value.
    [[nodiscard]] std::string Text() const;

private:
    [[nodiscard]] bool IsSwitch() const;
    void Press();
};

// A line of text describing the parameter's value in words, made by describe from the plain value; it
// takes no presses (they reach the panel below). It follows the parameter itself on the editor's timer,
// so it changes with another control bound to the same parameter as well as with automation.
class IValueDescriptionControl : public IControl {
public:
    using Describe = std::function<std::string(double plain)>;

    IValueDescriptionControl(IEditorDelegate& plugin, const IRectangle& rect, int paramIndex,
                             const ITextStyle& style, Describe describe);

    void OnIdleTick() override;
    bool Draw(IGraphics& graphics) override;
    [[nodiscard]] std::string Text() const;

private:
    [[nodiscard]] double PlainValue() const;

    Describe mDescribe;
    double mShown = 0.0;
};

} // namespace cindermill
