/*
 * Shows a parameter's value as text in two ways. The choice box draws the display text for the
 * control's own copy of the value, and a left press either flips a boolean parameter and sends it
 * or opens the value prompt. The description line instead polls the parameter on idle ticks,
 * stores the plain value when it changed and draws from that stored value.
 */
#include "editor/IChoiceBoxControl.h"

#include "core/IEditorDelegate.h"
#include "core/IParameter.h"
#include "editor/IGraphics.h"

namespace cindermill {
namespace {

constexpr IArgb kLit{255, 255, 179, 84};
constexpr IArgb kDim{255, 153, 147, 139};

} // namespace

IChoiceBoxControl::IChoiceBoxControl(IEditorDelegate& plugin, const IRectangle& rect, int paramIndex,
                                     const ITextStyle& style)
    : IControl(plugin, rect, paramIndex) {
    TextStyle() = style;
    // The base starts with prompts disabled, and PromptForValue would then return without opening
    // the list.
    SetPromptDisabled(false);
}

bool IChoiceBoxControl::IsSwitch() const {
    const IParameter* param = GetPlugin().GetParam(ParamIndex());
    return param != nullptr && param->Kind() == kParamBool;
}

void IChoiceBoxControl::Press() {
    if (IsSwitch()) {
        SetValue(Value() > 0.5 ? 0.0 : 1.0);
        SendUserValue();
    } else {
        PromptForValue(Rect());
    }
}

void IChoiceBoxControl::OnMouseDown(int /*x*/, int /*y*/, const IMouseKeys& keys) {
    if (keys.left) {
        Press();
    }
}

void IChoiceBoxControl::OnMouseDoubleClick(int /*x*/, int /*y*/, const IMouseKeys& keys) {
    // Replaces the base's return to the default value: a switch flips once more, so fast clicking
    // loses no press, while a list ignores the double-click.
    if (keys.left && IsSwitch()) {
        Press();
    }
}

std::string IChoiceBoxControl::Text() const {
    const IParameter* param = GetPlugin().GetParam(ParamIndex());
    if (param == nullptr) {
        return {};
    }
    // The normalised copy is converted to the parameter's applied value before the lookup; a value
    // without a display text shows as an empty box.
    const char* text = param->FindDisplayText(param->AppliedValueOfNormalized(Value()));
    return text != nullptr ? text : "";
}

bool IChoiceBoxControl::Draw(IGraphics& graphics) {
    ITextStyle& style = TextStyle();
    // Lists are always lit; a switch is lit above 0.5, the same threshold Press uses to decide
    // which way to flip.
    style.colour = !IsSwitch() || Value() > 0.5 ? kLit : kDim;
    graphics.DrawText(style, Text(), Rect());
    return true;
}

IValueDescriptionControl::IValueDescriptionControl(IEditorDelegate& plugin, const IRectangle& rect,
                                                   int paramIndex, const ITextStyle& style, Describe describe)
    : IControl(plugin, rect, paramIndex), mDescribe(std::move(describe)) {
    TextStyle() = style;
    // Hit tests use the target rectangle, not the drawn one, so emptying it leaves the text
    // visible but lets presses through.
    SetTargetRect({});
    mShown = PlainValue();
}

double IValueDescriptionControl::PlainValue() const {
    const IParameter* param = GetPlugin().GetParam(ParamIndex());
    return param != nullptr ? param->Value() : 0.0;
}

void IValueDescriptionControl::OnIdleTick() {
    const double plain = PlainValue();
    if (plain != mShown) {
        mShown = plain;
        MarkDirty(false);
    }
}

std::string IValueDescriptionControl::Text() const {
    return mDescribe ? mDescribe(mShown) : std::string();
}

bool IValueDescriptionControl::Draw(IGraphics& graphics) {
    graphics.DrawText(TextStyle(), Text(), Rect());
    return true;
}

} // namespace cindermill
