#include "effect/dsp/ModeTable.h"

namespace cindermill::dsp {

namespace {

constexpr ModeSettings kModes[] = {
    // A
    {3.4, 0.66, 170.0, 2500.0, 0.36150585960005804, -0.03453877639491, 3, -0.1151292546497},
    // B
    {0.35, 5.0, 2000.0, 1000.0, -0.19571973290449, -0.1151292546497, 0, 0.0},
    // C
    {0.75, 8.5, 4000.0, 2000.0, 0.1151292546497, -0.40295239127395, 4, 0.019571973290449},
    // D
    {4.0, 0.76, 150.0, 4000.0, -0.51808164592365, -0.2302585092994, 0, 0.20723265836946},
};

} // namespace

SaturationMode ModeFromValue(double value) {
    // Values in (-1, 3) truncate to 0, 1 or 2; everything else, NaN included, is D.
    if (!(value > -1.0 && value < 3.0)) {
        return SaturationMode::kD;
    }
    return static_cast<SaturationMode>(static_cast<int>(value));
}

const ModeSettings& SettingsFor(SaturationMode mode) {
    return kModes[static_cast<int>(mode)];
}

} // namespace cindermill::dsp
