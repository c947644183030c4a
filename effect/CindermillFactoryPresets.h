#pragma once
// The factory presets of Cindermill, shipped as preset files for hosts to list (they are not part of the
// effect's own preset bank, whose first slot holds the defaults and whose other slots start empty). Each
// holds a plain value for every parameter of a sound; the first is the defaults.

#include <array>
#include <string_view>

namespace cindermill {

struct CindermillFactoryPreset {
    std::string_view name;
    double inGain;     // dB
    double outGain;    // dB
    double saturation; // %
    bool bypass;
    int mode;           // 0 to 3: A to D
    double mix = 100.0; // %
    bool autoGain = false;
    // Oversampling and Latency are the listener's choice of quality, not part of a sound: every preset
    // holds their defaults.
};

inline constexpr std::array<CindermillFactoryPreset, 20> kCindermillFactoryPresets = {{
    {"Default", 0.0, 0.0, 0.0, false, 0},
    {"Lows Warm Touch", 0.0, 0.0, 15.0, false, 0},
    {"Lows Warm", 0.0, -0.5, 35.0, false, 0},
    {"Lows Driven", 3.0, -3.0, 60.0, false, 0},
    {"Lows Crushed", 6.0, -6.0, 100.0, false, 0},
    {"Highs Edge Touch", 0.0, 0.0, 15.0, false, 1},
    {"Highs Edge", 0.0, -0.5, 35.0, false, 1},
    {"Highs Driven", 3.0, -3.0, 60.0, false, 1},
    {"Highs Crushed", 6.0, -6.0, 100.0, false, 1},
    {"Air Touch", 0.0, 0.0, 10.0, false, 2},
    {"Air Sizzle", 0.0, -1.0, 30.0, false, 2},
    {"Air Driven", 2.0, -3.0, 55.0, false, 2},
    {"Air Scorched", 6.0, -7.5, 100.0, false, 2},
    {"Heavy Lows Touch", 0.0, 0.0, 10.0, false, 3},
    {"Heavy Lows", 0.0, -1.0, 30.0, false, 3},
    {"Heavy Lows Driven", 2.0, -3.0, 55.0, false, 3},
    {"Heavy Lows Crushed", 6.0, -7.5, 100.0, false, 3},
    {"Drum Bus Glue", 2.0, -2.0, 25.0, false, 0},
    {"Vocal Presence", 0.0, -1.0, 20.0, false, 1},
    {"Master Sheen", -1.0, 0.0, 8.0, false, 2},
}};

} // namespace cindermill
