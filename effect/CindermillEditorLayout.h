#pragma once
// The Cindermill editor's layout as data: images, rectangles, parameters and the shared text style. The
// artwork (tools/artwork/generate-artwork.py) draws the background for exactly these places.
//
// One row of knobs in the order of the signal (In Gain, Saturation, Mix, Out Gain) beside a display of
// the input meter, the transfer curve and the output meter; below them the switches and choices, each
// under the knob or display it belongs to (Bypass, the mode with what it does, Auto Gain, Oversampling,
// Latency); the footer holds the preset button and its message line.

#include "editor/IEditorTypes.h"

#include <array>

namespace cindermill::layout {

inline constexpr int kWidth = 600;
inline constexpr int kHeight = 236;

struct Image {
    int resourceId;
    const char* name;
    int frames;
};

inline constexpr Image kBackground{102, "resources/img/background.png", 1};
inline constexpr Image kBypassButton{103, "resources/img/button_18_2f.png", 2};
inline constexpr Image kModeSwitch{118, "resources/img/AB_18_4f.png", 4};
inline constexpr Image kKnob{101, "resources/img/knob_64_101f.png", 101};

// Parameter indexes of the controls (the effect's own enumeration names the first five; the later ones
// get their controls only when the effect defines them).
inline constexpr int kInGainParam = 0;
inline constexpr int kOutGainParam = 1;
inline constexpr int kSaturationParam = 2;
inline constexpr int kBypassParam = 3;
inline constexpr int kModeParam = 4;
inline constexpr int kMixParam = 5;
inline constexpr int kAutoGainParam = 6;
inline constexpr int kOversamplingParam = 7;
inline constexpr int kLatencyParam = 8;

struct Switch {
    int x;
    int y;
    int paramIndex;
    Image image;
};

inline constexpr Switch kBypass{47, 180, kBypassParam, kBypassButton};
inline constexpr Switch kMode{135, 180, kModeParam, kModeSwitch};

// A control of one parameter: where it is and which parameter it shows.
struct Placed {
    IRectangle rect;
    int paramIndex;
};

// In drawing order: the knobs of 1.0, then Mix.
inline constexpr std::array<Placed, 4> kKnobs{{
    {{24, 70, 88, 152}, kInGainParam},
    {{112, 70, 176, 152}, kSaturationParam},
    {{288, 70, 352, 152}, kOutGainParam},
    {{200, 70, 264, 152}, kMixParam},
}};

// What the mode does, beside its switch.
inline constexpr IRectangle kModeText{165, 180, 275, 198};

inline constexpr std::array<Placed, 3> kChoices{{
    {{300, 180, 340, 198}, kAutoGainParam},
    {{398, 180, 446, 198}, kOversamplingParam},
    {{478, 180, 550, 198}, kLatencyParam},
}};

// The display: the input meter, the transfer curve and the output meter in one recess.
inline constexpr IRectangle kDisplay{372, 66, 584, 160};
inline constexpr IRectangle kInputMeter{380, 70, 402, 156};
inline constexpr IRectangle kCurve{410, 72, 546, 154};
inline constexpr IRectangle kOutputMeter{554, 70, 576, 156};

inline constexpr IRectangle kMessageLine{32, 214, 300, 229};
inline constexpr IRectangle kPresetButton{5, 214, 20, 229};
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

// The small texts of the switches, the choices and the meters' numbers: "Ubuntu" at 12 pixels.
inline ITextStyle MakeSmallTextStyle(int align = kAlignCenter) {
    ITextStyle style = MakeTextStyle();
    style.size = 12;
    style.align = align;
    return style;
}

} // namespace cindermill::layout
