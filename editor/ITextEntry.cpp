/*
 * Turns keys and presses into edits of an ITextEntryField and paints the result with the raster
 * kit. OnKey and OnPress change the field or note a pending step; the text reaches the control
 * only when RunStep is called later. Hit-testing and drawing share TextOrigin and
 * MeasureTextWidth, so a press finds the character boundary where it was painted.
 */
#include "editor/ITextEntry.h"

#include "editor/IControl.h"
#include "editor/IFontCache.h"
#include "editor/IGraphics.h"
#include "editor/raster/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace cindermill {

namespace {

// The selection of the text field.
constexpr std::uint32_t kSelection = 0xFF3A72D6;
constexpr std::uint32_t kSelectedText = 0xFFFFFFFF;

} // namespace

// The typing filter and mParameter both keep the raw parameter pointer, and mControl the control's
// address, so both objects must outlive the field.
ITextEntry::ITextEntry(IControl& control, const ITextStyle& style, const IRectangle& rect,
                       std::string_view text, const IParameter* parameter)
    : mControl(&control), mParameter(parameter), mStyle(style), mRect(rect),
      mField(text, control.GetTextEntryLength(),
             [parameter](char c) { return IGraphics::IsTextEntryCharAllowed(parameter, c); }) {}

// Centred text of width 30 in a field 80 wide at left 10 starts at 10 + 50 / 2 = 35. Near and far
// alignment keep two pixels from the edge. Text wider than the field is not scrolled: centred or
// far, it starts left of the field.
int ITextEntry::TextOrigin(int textWidth) const {
    switch (mStyle.align) {
    case kAlignCenter:
        return mRect.left + (mRect.Width() - textWidth) / 2;
    case kAlignFar:
        return mRect.right - 2 - textWidth;
    default:
        return mRect.left + 2;
    }
}

bool ITextEntry::OnKey(const IKeyInput& key) {
    switch (key.edit) {
    // Return and Escape leave the text as it is, so nothing needs painting; the step waits for
    // RunStep.
    case IEditKey::kReturn:
        mStep = Step::kApply;
        return false;
    case IEditKey::kEscape:
        mStep = Step::kCancel;
        return false;
    case IEditKey::kBackSpace:
        mField.Backspace();
        break;
    case IEditKey::kDelete:
        mField.Delete();
        break;
    case IEditKey::kLeft:
        mField.MoveLeft(key.shift);
        break;
    case IEditKey::kRight:
        mField.MoveRight(key.shift);
        break;
    case IEditKey::kHome:
        mField.MoveHome(key.shift);
        break;
    case IEditKey::kEnd:
        mField.MoveEnd(key.shift);
        break;
    case IEditKey::kUp:
    case IEditKey::kDown:
        return false;
    case IEditKey::kNone:
        // With control held only A acts, and whatever text the key carries is dropped, so
        // shortcuts type nothing. EditorKeyCode reads the key's base character, which modifiers do
        // not change.
        if (key.control) {
            if (EditorKeyCode(key) == kKeyLetterA) {
                mField.SelectAll();
            }
        } else {
            mField.Type(key.text);
        }
        break;
    }
    return true;
}

bool ITextEntry::OnPress(int x, int y) {
    if (!Rect().Contains(x, y)) {
        mStep = Step::kApply; // a press elsewhere in the editor takes the typed value
        return false;
    }
    // Without a font no width can be measured, so the caret stays where it was.
    raster::Font* font = GetCachedFont(mStyle);
    if (font == nullptr) {
        return false;
    }
    const std::string& text = mField.Text();
    const int origin = TextOrigin(raster::MeasureTextWidth(*font, text));
    std::size_t best = 0;
    int bestDistance = 1 << 30;
    // Measures every prefix, including the whole text, so the caret can land after the last
    // character. With origin 10, prefix widths 0, 8, 16 and x = 15 the distances are 5, 3, 11 and
    // boundary 1 wins; on a tie the strict comparison keeps the earlier one.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const int distance =
            std::abs(origin + raster::MeasureTextWidth(*font, std::string_view(text).substr(0, i)) - x);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    mField.PlaceCaret(best);
    return true;
}

void ITextEntry::Draw(raster::Bitmap& bitmap) {
    const IRectangle box = Rect();
    // The top byte is forced to 0xFF so that both colours are opaque whatever alpha the style
    // carries.
    const std::uint32_t background = mStyle.entryBackground.Packed() | 0xFF000000u;
    const std::uint32_t foreground = mStyle.entryForeground.Packed() | 0xFF000000u;
    bitmap.FillRect(box.left, box.top, box.right, box.bottom, background);
    raster::Font* font = GetCachedFont(mStyle);
    if (font == nullptr) {
        return;
    }
    const std::string& text = mField.Text();
    auto widthOf = [&](std::size_t count) {
        return raster::MeasureTextWidth(*font, std::string_view(text).substr(0, count));
    };
    const int textWidth = widthOf(text.size());
    const int origin = TextOrigin(textWidth);
    const int top = mRect.top;
    // The line is as tall as the style's size, at least one pixel, and ends at the box: top 20,
    // size 12 and box bottom 29 give 29.
    const int bottom = std::min(box.bottom, top + std::max(mStyle.size, 1));
    raster::TextLayout layout;
    layout.top = top;
    layout.bottom = bottom;
    // The origin already includes the alignment, so the layout itself places the text at its left
    // edge.
    layout.align = raster::TextAlign::kNear;
    layout.left = origin;
    layout.right = origin + textWidth;
    raster::DrawText(bitmap, *font, text, layout, foreground);
    // The selection bar covers part of the text just drawn, so that part is drawn again on top in
    // its own colour, from the same measured position.
    if (mField.HasSelection()) {
        const int from = origin + widthOf(mField.SelectionStart());
        const int to = origin + widthOf(mField.SelectionEnd());
        bitmap.FillRect(from, top, to, bottom, kSelection);
        layout.left = from;
        layout.right = to;
        raster::DrawText(bitmap, *font,
                         std::string_view(text).substr(mField.SelectionStart(),
                                                       mField.SelectionEnd() - mField.SelectionStart()),
                         layout, kSelectedText);
    } else {
        const int caret = origin + widthOf(mField.Caret());
        bitmap.FillRect(caret, top, caret + 1, bottom, foreground);
    }
}

// Only kApply hands the text over; a cancelled field drops it here. Resetting the step keeps a
// second call from applying the text again.
void ITextEntry::RunStep() {
    if (mStep == Step::kApply) {
        IGraphics::ApplyTextEntry(*mControl, mParameter, mField.Text());
    }
    mStep = Step::kNone;
}

} // namespace cindermill
