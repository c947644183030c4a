#pragma once
// Where a user finds the Cindermill editor's controls, in logical units of its layout, for tests that
// press them through a window: taken from the layout itself, so that they follow it.

#include "effect/CindermillEditorLayout.h"

namespace cindermill::test::places {

struct Point {
    int x;
    int y;
};

inline constexpr int kWidth = layout::kWidth;
inline constexpr int kHeight = layout::kHeight;

constexpr Point Centre(const IRectangle& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

constexpr IRectangle KnobRect(int paramIndex) {
    for (const layout::Placed& knob : layout::kKnobs) {
        if (knob.paramIndex == paramIndex) {
            return knob.rect;
        }
    }
    return {};
}

// The middle of a knob's image (above its value text), and of its value text.
constexpr Point KnobImage(int paramIndex) {
    const IRectangle r = KnobRect(paramIndex);
    return {(r.left + r.right) / 2, r.top + 32};
}
constexpr Point KnobText(int paramIndex) {
    const IRectangle r = KnobRect(paramIndex);
    return {(r.left + r.right) / 2, r.bottom - 8};
}

constexpr Point SwitchCentre(const layout::Switch& s) {
    return {s.x + 9, s.y + 9};
}

constexpr Point ChoiceCentre(int paramIndex) {
    for (const layout::Placed& choice : layout::kChoices) {
        if (choice.paramIndex == paramIndex) {
            return Centre(choice.rect);
        }
    }
    return {};
}

inline constexpr Point kBypass = SwitchCentre(layout::kBypass);
inline constexpr Point kMode = SwitchCentre(layout::kMode);
inline constexpr Point kPresetButton = Centre(layout::kPresetButton);
inline constexpr Point kWebLink = Centre(layout::kWebLink);
inline constexpr Point kInputClipLight = {Centre(layout::kInputMeter).x, layout::kInputMeter.top + 3};
inline constexpr Point kOutputClipLight = {Centre(layout::kOutputMeter).x, layout::kOutputMeter.top + 3};
// A place of the panel with no control: the header's right half.
inline constexpr Point kBackground = {layout::kWidth - 60, 28};

} // namespace cindermill::test::places
