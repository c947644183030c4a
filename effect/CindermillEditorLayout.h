#pragma once
// The Cindermill editor's layout as data: images, rectangles, parameters and the shared text style.

#include "editor/IEditorTypes.h"

#include <array>

namespace cindermill::layout {

inline constexpr int kWidth = 460;
inline constexpr int kHeight = 204;

struct Image {
    int resourceId;
    const char* name;
    int frames;
};

inline constexpr Image kBackground{102, "resources/img/background.png", 1};
inline constexpr Image kBypassButton{103, "resources/img/button_18_2f.png", 2};
inline constexpr Image kModeSwitch{118, "resources/img/AB_18_4f.png", 4};
inline constexpr Image kKnob{101, "resources/img/knob_64_101f.png", 101};

struct Switch {
    int x;
    int y;
    int paramIndex;
    Image image;
};

inline constexpr Switch kBypass{147, 136, 3, kBypassButton};
inline constexpr Switch kMode{318, 136, 4, kModeSwitch};

struct Knob {
    IRectangle rect;
    int paramIndex;
};

// In drawing order.
inline constexpr std::array<Knob, 3> kKnobs{{
    {{28, 68, 92, 150}, 0},   // In Gain
    {{198, 68, 262, 150}, 2}, // Saturation
    {{356, 68, 420, 150}, 1}, // Out Gain
}};

inline constexpr IRectangle kMessageLine{32, 184, 250, 199};
inline constexpr IRectangle kPresetButton{5, 184, 20, 199};
inline constexpr IRectangle kWebLink{2, 2, 96, 26};

// The name the preset button writes into preset text.
inline constexpr const char* kPresetName = "preset";

// The style of the knobs' value texts and of the message line: white "Ubuntu" at 16 pixels, centred.
inline ITextStyle MakeTextStyle() {
    ITextStyle style("Ubuntu", 16, IArgb{255, 255, 255, 255});
    style.entryBackground = IArgb{255, 255, 255, 255};
    style.entryForeground = IArgb{255, 0, 0, 0};
    style.style = kStyleNormal;
    style.align = kAlignCenter;
    style.orientation = 0;
    style.quality = kQualityClearType;
    return style;
}

} // namespace cindermill::layout
