/*
 * Splits oversampled stereo audio into a low and a high band, shapes the four resulting lanes and
 * mixes them back to two channels. BandShaperBank::Process looks up a kernel by curve number and
 * falls back to ShapeScalar, which picks a ShapeFrames instance from a table by the same number.
 * Both routes work on the same splitter and lane state, so envelopes and filter memory carry on
 * from block to block. Prepare and SelectCurve fill in the coefficients that this state runs with.
 */
#include "effect/dsp/BandShaper.h"

#include "effect/dsp/FastExp.h"

namespace cindermill::dsp {

namespace {

// Limits a band sum to [-4, 4]; a NaN (an overflowing curve) counts as 0.
double LimitBandSum(double x) {
    constexpr double kLimit = 4.0;
    // Only a NaN differs from itself. This has to come before the limits, because a NaN fails both
    // comparisons and would pass through them; an infinity is caught by the limits and becomes 4
    // or -4.
    x = x == x ? x : 0.0;
    return x < -kLimit ? -kLimit : (x > kLimit ? kLimit : x);
}

// The curve is a template argument, so each instance has its curve fixed at compile time instead
// of choosing one per sample.
template <CurveFunction Curve>
void ShapeFrames(SplitterLanes& splitter, ShaperLanes& s, const ShapingSettings& settings,
                 const OversampledFrame* in, OversampledFrame* out, int frames) {
    for (int f = 0; f < frames; ++f) {
        for (int step = 0; step < kStepsPerFrame; ++step) {
            double x[ShaperLanes::kLanes];
            for (int c = 0; c < 2; ++c) {
                // Channels are interleaved within a frame: the right sample of step 1 is at index
                // 2 * 1 + 1 = 3.
                const double sample = in[f].mSamples[2 * step + c];
                const double low = splitter.mInput[c] * sample + splitter.mFeedback[c] * splitter.mState[c];
                splitter.mState[c] = low;
                x[c] = low;
                // The high band is the remainder, so the two bands add up to the input before
                // shaping. With d = 0.75, a state of 0.4 and a sample of 1, low is 0.25 + 0.3 =
                // 0.55 and high is 0.45.
                x[2 + c] = sample - low;
            }
            double shaped[ShaperLanes::kLanes];
            for (int i = 0; i < ShaperLanes::kLanes; ++i) {
                BandShaper lane;
                lane.mAttack = s.mAttack[i];
                lane.mRelease = s.mRelease[i];
                lane.mPreviousMagnitude = s.mPreviousMagnitude[i];
                lane.mEnvelope = s.mEnvelope[i];
                lane.mFloor = s.mFloor[i];
                lane.mCurve = Curve;
                lane.mCurveFactor = s.mCurveFactor[i];
                shaped[i] = ShapeSample(lane, x[i], settings.mWeight[i], settings.mDrive[i]);
                // ShapeSample changes only these two fields, so only they are copied back to the
                // lanes.
                s.mPreviousMagnitude[i] = lane.mPreviousMagnitude;
                s.mEnvelope[i] = lane.mEnvelope;
            }
            for (int c = 0; c < 2; ++c) {
                out[f].mSamples[2 * step + c] =
                    LimitBandSum(shaped[2 + c] * settings.mHighGain + shaped[c] * settings.mLowGain);
            }
        }
    }
}

// The position in the table is the curve number, so the order must stay 0 to 8.
constexpr ShapeKernel kScalarStage[kCurveCount] = {
    ShapeFrames<Curve0>, ShapeFrames<Curve1>, ShapeFrames<Curve2>, ShapeFrames<Curve3>, ShapeFrames<Curve4>,
    ShapeFrames<Curve5>, ShapeFrames<Curve6>, ShapeFrames<Curve7>, ShapeFrames<Curve8>};

} // namespace

void SelectCurve(BandShaper& shaper, int curveNumber) {
    shaper.mCurveFactor = 1.0;
    if (curveNumber < 0 || curveNumber >= kCurveCount) {
        return;
    }
    shaper.mCurve = kCurves[curveNumber];
    shaper.mCurveFactor = kCurveFactors[curveNumber];
}

void ShapeScalar(int curveNumber, SplitterLanes& splitter, ShaperLanes& shapers,
                 const ShapingSettings& settings, const OversampledFrame* in, OversampledFrame* out,
                 int frames) {
    // An unknown number runs curve 0 here, which keeps the table index in range.
    const int number = curveNumber >= 0 && curveNumber < kCurveCount ? curveNumber : 0;
    kScalarStage[number](splitter, shapers, settings, in, out, frames);
}

BandShaperBank::BandShaperBank() {
    // The exponent is -90 dB times kDecibelToExponent, a linear gain of about 0.0000316.
    const double floor = FastExp(-10.361632918473001);
    for (double& f : mLanes.mFloor) {
        f = floor;
    }
}

// Envelopes are kept; a caller that wants a fresh start also needs Reset.
void BandShaperBank::Prepare(double attack, double release) {
    for (int i = 0; i < ShaperLanes::kLanes; ++i) {
        mLanes.mAttack[i] = attack;
        mLanes.mRelease[i] = release;
    }
}

void BandShaperBank::SelectCurve(int curveNumber) {
    // An unknown number such as 9 keeps the current curve but still sets every factor to 1.0, as
    // the free SelectCurve does.
    const bool known = curveNumber >= 0 && curveNumber < kCurveCount;
    if (known) {
        mCurveNumber = curveNumber;
    }
    for (double& factor : mLanes.mCurveFactor) {
        factor = known ? kCurveFactors[curveNumber] : 1.0;
    }
}

void BandShaperBank::Reset() {
    for (int i = 0; i < ShaperLanes::kLanes; ++i) {
        mLanes.mPreviousMagnitude[i] = 0.0;
        mLanes.mEnvelope[i] = 0.0;
    }
}

void BandShaperBank::Process(SplitterLanes& splitter, const ShapingSettings& settings,
                             const OversampledFrame* in, OversampledFrame* out, int frames,
                             const ProcessKernels& kernels) {
    // mCurveNumber starts at 0 and takes only known numbers, so it needs no range check here.
    const ShapeKernel kernel = kernels.mShape[mCurveNumber];
    if (kernel != nullptr) {
        kernel(splitter, mLanes, settings, in, out, frames);
    } else {
        ShapeScalar(mCurveNumber, splitter, mLanes, settings, in, out, frames);
    }
}

// Returns a copy, so running the result does not advance the bank. The lane must be 0 to 3; it is
// not checked.
BandShaper BandShaperBank::Lane(int lane) const {
    BandShaper shaper;
    shaper.mAttack = mLanes.mAttack[lane];
    shaper.mRelease = mLanes.mRelease[lane];
    shaper.mPreviousMagnitude = mLanes.mPreviousMagnitude[lane];
    shaper.mEnvelope = mLanes.mEnvelope[lane];
    shaper.mFloor = mLanes.mFloor[lane];
    shaper.mCurve = kCurves[mCurveNumber];
    shaper.mCurveFactor = mLanes.mCurveFactor[lane];
    return shaper;
}

} // namespace cindermill::dsp
