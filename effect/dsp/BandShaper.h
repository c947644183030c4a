#pragma once

#include "effect/dsp/NumericBits.h"
#include "effect/dsp/ProcessKernels.h"
#include "effect/dsp/SaturationCurves.h"

namespace cindermill::dsp {

// One band shaper: an envelope-controlled blend between its band sample and a saturation curve.
// The plain scalar form; the engine runs four of them at once in a BandShaperBank.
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

// The engine's four band shapers (0 low left, 1 low right, 2 high left, 3 high right), run
// four lanes at a time together with the band splitters that feed them. All lanes carry the
// same curve.
class BandShaperBank {
public:
    // The -90 dB floor on every lane, curve 0, both coefficients 0.
    BandShaperBank();

    // Envelope coefficients of every lane.
    void Prepare(double attack, double release);
    // SelectCurve on the four lanes in order 0 to 3.
    void SelectCurve(int curveNumber);
    // Envelopes and previous magnitudes to 0.
    void Reset();
    // Splits, shapes, weights and limits `frames` oversampled frames (see ShapeKernel). Curves
    // without a kernel of their own run through the scalar stage.
    void Process(SplitterLanes& splitter, const ShapingSettings& settings, const OversampledFrame* in,
                 OversampledFrame* out, int frames, const ProcessKernels& kernels);
    // The same over `steps` oversampled {left, right} pairs of in (64-byte aligned) into out:
    // whole groups of kStepsPerFrame through Process, the rest through the scalar stage, which
    // gives the same results.
    void ProcessSteps(SplitterLanes& splitter, const ShapingSettings& settings, const double* in, double* out,
                      int steps, const ProcessKernels& kernels);

    int CurveNumber() const { return mCurveNumber; }
    const ShaperLanes& Lanes() const { return mLanes; }
    // The state of one lane as a stand-alone band shaper.
    BandShaper Lane(int lane) const;

private:
    ShaperLanes mLanes;
    int mCurveNumber = 0;
};

// The scalar shaping stage: for each oversampled step, the band split of both channels and
// ShapeSample on each lane, then the weighted band sums limited to [-4, 4]. Gives what the
// kernels give; it serves the curves that have no kernel.
void ShapeScalar(int curveNumber, SplitterLanes& splitter, ShaperLanes& shapers,
                 const ShapingSettings& settings, const OversampledFrame* in, OversampledFrame* out,
                 int frames);
// The scalar stage over `steps` oversampled {left, right} pairs.
void ShapeScalarSteps(int curveNumber, SplitterLanes& splitter, ShaperLanes& shapers,
                      const ShapingSettings& settings, const double* in, double* out, int steps);

} // namespace cindermill::dsp
