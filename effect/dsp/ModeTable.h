#pragma once

namespace cindermill::dsp {

enum class SaturationMode : int { kA = 0, kB = 1, kC = 2, kD = 3 };

// The band settings one "Saturation Mode" stands for. The three gains are stored as exponents
// (dB x 0.1151292546497) and turned into linear factors when the mode is applied.
struct ModeSettings {
    double mLowDriveScale;
    double mHighDriveScale;
    double mCrossoverHz;
    double mEnvelopeTime;
    double mLowGainExponent;
    double mHighGainExponent;
    int mCurveCode;
    double mMakeUpGainExponent;
};

// The mode a parameter value selects: the value truncated to an integer, 0 A, 1 B, 2 C, and
// every other value (non-finite ones included) D.
SaturationMode ModeFromValue(double value);

const ModeSettings& SettingsFor(SaturationMode mode);

} // namespace cindermill::dsp
