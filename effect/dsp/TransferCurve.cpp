/*
 * Computes the drawn curve and the short text for a mode. Both functions read the mode's settings
 * and pick the band through DrivesLows, so the curve and the text always speak of the same band.
 * Neither keeps state between calls.
 */
#include "effect/dsp/TransferCurve.h"

#include "effect/dsp/ProcessKernels.h"
#include "effect/dsp/SaturationCurves.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace cindermill::dsp {
namespace {

// ln(10) / 20, so 20 dB gives exp(2.302585), a gain of 10.
constexpr double kDecibelToExponent = 0.1151292546497;
constexpr double kShapingLimit = 4.0;

// Equal scales count as the low band.
bool DrivesLows(const ModeSettings& m) {
    return m.mLowDriveScale >= m.mHighDriveScale;
}

} // namespace

double DisplayTransfer(SaturationMode mode, double saturationPercent, double inGainDb, double x) {
    const ModeSettings& m = SettingsFor(mode);
    const bool lows = DrivesLows(m);
    const ShapingSettings lanes;
    // Lanes 0 and 1 are the low band's, 2 and 3 the high band's.
    const double weight = lows ? lanes.mWeight[0] : lanes.mWeight[2];
    const double drive = saturationPercent * 0.01 * (lows ? m.mLowDriveScale : m.mHighDriveScale);
    // At 0 % drive and blend are both 0, and the result is v alone, before the limit.
    const double blend = (weight + 0.1) * drive;
    const int curve = CurveNumberFromCode(m.mCurveCode);
    const double v = x * std::exp(inGainDb * kDecibelToExponent);
    // Stops an infinite or NaN input before it reaches the curve.
    if (!std::isfinite(v)) {
        return 0.0;
    }
    const double y = (1.0 - blend) * v + kCurves[curve](v, kCurveFactors[curve]) * blend;
    return y > kShapingLimit ? kShapingLimit : (y < -kShapingLimit ? -kShapingLimit : y);
}

void DescribeMode(SaturationMode mode, char* text, std::size_t capacity) {
    if (text == nullptr || capacity == 0) {
        return;
    }
    const ModeSettings& m = SettingsFor(mode);
    const double hz = m.mCrossoverHz;
    // A decimal point whatever the process locale ("2.5 kHz").
    char number[24] = {};
    const bool kilo = hz >= 1000.0;
    // to_chars writes no terminator; the byte held back leaves room for it at written.ptr.
    const auto written = std::to_chars(number, number + sizeof(number) - 1, kilo ? hz / 1000.0 : hz);
    *written.ptr = '\0';
    std::snprintf(text, capacity, "%s %s %s", DrivesLows(m) ? "lows <" : "highs >", number,
                  kilo ? "kHz" : "Hz");
}

} // namespace cindermill::dsp
