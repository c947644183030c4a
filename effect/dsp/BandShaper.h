#pragma once

#include "effect/dsp/NumericBits.h"
#include "effect/dsp/SaturationCurves.h"

namespace cindermill::dsp {

// One band shaper: an envelope-controlled blend between its band sample and a saturation curve.
struct BandShaper {
    double mAttack = 0.0;            // multiplier with which the envelope approaches 1
    double mRelease = 0.0;           // multiplier with which the envelope decays toward 0
    double mPreviousMagnitude = 0.0; // |x| of the previous call, 0 after a tiny or non-finite one
    double mEnvelope = 0.0;          // between 0 and 1
    double mFloor = 0.0;             // -90 dB; below it the envelope releases and snaps to 0
    CurveFunction mCurve = Curve0;
    double mCurveFactor = 1.0;
};

// Installs curve `curveNumber` (0 to 8) with its factor; the factor is reset to 1.0 first, and
// a number outside 0 to 8 leaves the installed curve as it is.
void SelectCurve(BandShaper& shaper, int curveNumber);

// Shapes one band sample x with envelope weight k and drive.
inline double ShapeSample(BandShaper& shaper, double x, double weight, double drive) {
    const double magnitude = x < 0.0 ? -x : x;
    if (shaper.mPreviousMagnitude > magnitude || shaper.mFloor > magnitude) {
        shaper.mEnvelope *= shaper.mRelease;
    } else {
        shaper.mEnvelope = (shaper.mEnvelope - 1.0) * shaper.mAttack + 1.0;
    }
    if (shaper.mEnvelope < shaper.mFloor) {
        shaper.mEnvelope = 0.0;
    }
    shaper.mPreviousMagnitude = magnitude;
    const double blend = (weight * shaper.mEnvelope + 0.1) * drive;
    if (IsNegligibleOrNonFinite(x)) {
        shaper.mPreviousMagnitude = 0.0;
        return 0.0;
    }
    const double y = shaper.mCurve(x, shaper.mCurveFactor);
    return (1.0 - blend) * x + y * blend;
}

// The four band shapers of the engine (0 low left, 1 low right, 2 high left, 3 high right) as
// structure of arrays, so that one oversampled step shapes all four lanes together. All lanes
// always carry the same curve: selection installs it on every lane.
struct BandShaperLanes {
    static constexpr int kLanes = 4;

    alignas(32) double mAttack[kLanes] = {};
    alignas(32) double mRelease[kLanes] = {};
    alignas(32) double mPreviousMagnitude[kLanes] = {};
    alignas(32) double mEnvelope[kLanes] = {};
    alignas(32) double mFloor[kLanes] = {};
    alignas(32) double mCurveFactor[kLanes] = {1.0, 1.0, 1.0, 1.0};
    int mCurveNumber = 0;

    // The state of one lane as a stand-alone band shaper.
    BandShaper Lane(int lane) const;
};

// SelectCurve on the four lanes in order 0 to 3.
void SelectCurve(BandShaperLanes& lanes, int curveNumber);

// Shapes one sample on each lane with the given curve; results are identical to ShapeSample
// on each lane. Both envelope branches are computed and selected, so the loop carries no
// branch on the data and vectorises.
template <CurveFunction Curve>
inline void ShapeLanes(BandShaperLanes& s, const double (&x)[4], const double (&weight)[4],
                       const double (&drive)[4], double (&out)[4]) {
    for (int i = 0; i < BandShaperLanes::kLanes; ++i) {
        const double magnitude = x[i] < 0.0 ? -x[i] : x[i];
        const bool falling = (s.mPreviousMagnitude[i] > magnitude) | (s.mFloor[i] > magnitude);
        const double released = s.mEnvelope[i] * s.mRelease[i];
        const double attacked = (s.mEnvelope[i] - 1.0) * s.mAttack[i] + 1.0;
        double envelope = falling ? released : attacked;
        envelope = envelope < s.mFloor[i] ? 0.0 : envelope;
        s.mEnvelope[i] = envelope;
        const double blend = (weight[i] * envelope + 0.1) * drive[i];
        // 2^-54 <= |x| <= largest finite: the sample takes part; otherwise it gives 0.
        const bool valid = (magnitude >= 0x1p-54) & (magnitude <= 1.7976931348623157e308);
        const double y = Curve(x[i], s.mCurveFactor[i]);
        const double shaped = (1.0 - blend) * x[i] + y * blend;
        s.mPreviousMagnitude[i] = valid ? magnitude : 0.0;
        out[i] = valid ? shaped : 0.0;
    }
}

} // namespace cindermill::dsp
