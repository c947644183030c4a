#pragma once
// The factory presets of Cindermill, shipped as preset files for hosts to list (they are not part of the
// effect's own preset bank, whose first slot holds the defaults and whose other slots start empty). Each
// holds a plain value for every parameter of a sound; the first is the defaults.

#include "effect/Cindermill.h"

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

// Voiced to one loudness: on pink noise and on a drum loop at -18 dBFS RMS each comes out within 2 dB RMS
// of every other and peaks at most at -1 dBFS. The gentle ones are levelled with Out Gain; the driven
// ones use Auto Gain (Out Gain 0 dB: the level of the input); the bright mode B ones also blend the dry
// signal back in (Mix), as their driven hi-hats would otherwise peak far above the rest.
inline constexpr std::array<CindermillFactoryPreset, 20> kCindermillFactoryPresets = {{
    // name                  in    out   sat    bypass mode  mix    auto gain
    {"Default", 0.0, 0.0, 0.0, false, 0},
    {"Lows Warm Touch", 0.0, 0.0, 15.0, false, 0},
    {"Lows Warm", 0.0, 0.0, 35.0, false, 0},
    {"Lows Driven", 3.0, 0.0, 60.0, false, 0, 100.0, true},
    {"Lows Crushed", 0.0, 0.0, 100.0, false, 0, 100.0, true},
    {"Highs Edge Touch", 0.0, 0.0, 15.0, false, 1, 80.0, true},
    {"Highs Edge", 0.0, 0.0, 35.0, false, 1, 45.0, true},
    {"Highs Driven", 3.0, 0.0, 60.0, false, 1, 35.0, true},
    {"Highs Crushed", 6.0, 0.25, 100.0, false, 1, 40.0, true},
    {"Air Touch", 0.0, 0.0, 10.0, false, 2},
    {"Air Sizzle", 0.0, 0.0, 30.0, false, 2},
    {"Air Driven", 2.0, 0.0, 55.0, false, 2, 100.0, true},
    {"Air Scorched", 3.0, 0.0, 100.0, false, 2, 100.0, true},
    {"Heavy Lows Touch", 0.0, -3.5, 10.0, false, 3},
    {"Heavy Lows", 0.0, 0.0, 30.0, false, 3, 100.0, true},
    {"Heavy Lows Driven", 2.0, 0.0, 55.0, false, 3, 100.0, true},
    {"Heavy Lows Crushed", 6.0, 0.0, 100.0, false, 3, 100.0, true},
    {"Drum Bus Glue", 2.0, -1.5, 25.0, false, 0},
    {"Vocal Presence", 0.0, 0.0, 20.0, false, 1, 70.0, true},
    {"Master Sheen", -1.0, 0.5, 8.0, false, 2},
}};

// The plain value preset gives the parameter at paramIndex (an ECindermillParam), as hosts and the
// parameters' own ranges take it: switches are 0 or 1, the mode its number, Oversampling and Latency their
// defaults. Every form a factory preset is written in takes its values from here.
constexpr double FactoryPresetPlainValue(const CindermillFactoryPreset& preset, int paramIndex) {
    switch (paramIndex) {
    case kInGain:
        return preset.inGain;
    case kOutGain:
        return preset.outGain;
    case kSaturation:
        return preset.saturation;
    case kBypass:
        return preset.bypass ? 1.0 : 0.0;
    case kPresetSat:
        return static_cast<double>(preset.mode);
    case kMix:
        return preset.mix;
    case kAutoGain:
        return preset.autoGain ? 1.0 : 0.0;
    case kOversampling:
        return kDefaultOversampling;
    case kLatency:
        return kDefaultLatency;
    default:
        return 0.0;
    }
}

} // namespace cindermill
