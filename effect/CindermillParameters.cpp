// The effect's parameter definitions, apart from the engine: the LV2 UI links them without it.
#include "effect/Cindermill.h"

#include <utility>

namespace cindermill {

void DefineCindermillParameters(std::span<IParameter* const> params) {
    if (params.size() < kNumCindermillParams) {
        return;
    }
    params[kInGain]->DefineDouble("In Gain", 0.0, -24.0, 24.0, 0.01, "dB", 1.0);
    params[kOutGain]->DefineDouble("Out Gain", 0.0, -24.0, 24.0, 0.01, "dB", 1.0);
    params[kSaturation]->DefineDouble("Saturation", 0.0, 0.0, 100.0, 0.01, "%", 1.0);
    params[kSaturation]->SetShapeExponent(3.0);
    params[kBypass]->DefineBool("Bypass", false);
    // Plain values 0 to 3, shown and typed as the letters A to D.
    IParameter* mode = params[kPresetSat];
    mode->DefineInt("Saturation Mode", 0, 0, 3);
    for (const auto& [value, letter] : {std::pair{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}}) {
        mode->AddDisplayText(value, letter);
    }
    // Shown as a whole percentage; automation moves it continuously.
    params[kMix]->DefineDouble("Mix", 100.0, 0.0, 100.0, 1.0, "%", 1.0);
    params[kAutoGain]->DefineBool("Auto Gain", false);
    params[kOversampling]->DefineEnum("Oversampling", static_cast<int>(kDefaultOversampling),
                                      kOversamplingTexts);
    params[kLatency]->DefineEnum("Latency", static_cast<int>(kDefaultLatency), kLatencyTexts);
    for (const int added : {kMix, kAutoGain, kOversampling, kLatency}) {
        params[static_cast<std::size_t>(added)]->SetAddedInVersion(kMixAddedVersionCode);
    }
}

} // namespace cindermill
