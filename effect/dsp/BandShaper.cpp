/*
 * Runs the saturation stage at the oversampled rate: each {left, right} pair is split into a low
 * and a high band, the four band samples go through ShapeSample, and the weighted bands are summed
 * and limited. BandShaperBank keeps the lane state and picks a kernel for the current curve where
 * there is one, else the scalar loop. The splitter and lane states are updated in place and carry
 * over from call to call, so blocks must be processed in stream order, whichever route each one
 * takes.
 */
#include "effect/dsp/BandShaper.h"

#include "effect/dsp/FastExp.h"

namespace cindermill::dsp {

namespace {

// Limits a band sum to [-4, 4]; a NaN (an overflowing curve) counts as 0.
double LimitBandSum(double x) {
    constexpr double kLimit = 4.0;
    // Must come before the clamp: both comparisons below are false for a NaN, which would pass
    // through. An infinity needs no such step and clamps to 4 or -4.
    x = x == x ? x : 0.0;
    return x < -kLimit ? -kLimit : (x > kLimit ? kLimit : x);
}

// `steps` oversampled {left, right} pairs from in to out.
template <CurveFunction Curve>
void ShapeSteps(SplitterLanes& splitter, ShaperLanes& s, const ShapingSettings& settings, const double* in,
                double* out, int steps) {
    for (int step = 0; step < steps; ++step) {
        double x[ShaperLanes::kLanes];
        for (int c = 0; c < 2; ++c) {
            const double sample = in[2 * step + c];
            // One-pole low-pass; the high band is the remainder, so the two bands add up to the
            // sample. With input 0.25, feedback 0.75, state 0.4 and sample 1.0, low is 0.25 + 0.3
            // = 0.55 and high is 0.45.
            const double low = splitter.mInput[c] * sample + splitter.mFeedback[c] * splitter.mState[c];
            splitter.mState[c] = low;
            x[c] = low;
            x[2 + c] = sample - low;
        }
        double shaped[ShaperLanes::kLanes];
        for (int i = 0; i < ShaperLanes::kLanes; ++i) {
            // ShapeSample works on a stand-alone shaper, so the lane is gathered into one. It
            // changes only the previous magnitude and the envelope, hence only those two are
            // stored back.
            BandShaper lane;
            lane.mAttack = s.mAttack[i];
            lane.mRelease = s.mRelease[i];
            lane.mPreviousMagnitude = s.mPreviousMagnitude[i];
            lane.mEnvelope = s.mEnvelope[i];
            lane.mFloor = s.mFloor[i];
            lane.mCurve = Curve;
            lane.mCurveFactor = s.mCurveFactor[i];
            shaped[i] = ShapeSample(lane, x[i], settings.mWeight[i], settings.mDrive[i]);
            s.mPreviousMagnitude[i] = lane.mPreviousMagnitude;
            s.mEnvelope[i] = lane.mEnvelope;
        }
        for (int c = 0; c < 2; ++c) {
            out[2 * step + c] =
                LimitBandSum(shaped[2 + c] * settings.mHighGain + shaped[c] * settings.mLowGain);
        }
    }
}

using ShapeStepsFunction = void (*)(SplitterLanes&, ShaperLanes&, const ShapingSettings&, const double*,
                                    double*, int);

// Indexed by curve number, so the order must match kCurves and kCurveFactors.
constexpr ShapeStepsFunction kScalarStage[kCurveCount] = {
    ShapeSteps<Curve0>, ShapeSteps<Curve1>, ShapeSteps<Curve2>, ShapeSteps<Curve3>, ShapeSteps<Curve4>,
    ShapeSteps<Curve5>, ShapeSteps<Curve6>, ShapeSteps<Curve7>, ShapeSteps<Curve8>};

// Falls back to curve 0, keeping the table index in range.
int KnownCurve(int curveNumber) {
    return curveNumber >= 0 && curveNumber < kCurveCount ? curveNumber : 0;
}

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
    kScalarStage[KnownCurve(curveNumber)](splitter, shapers, settings, in[0].mSamples, out[0].mSamples,
                                          frames * kStepsPerFrame);
}

void ShapeScalarSteps(int curveNumber, SplitterLanes& splitter, ShaperLanes& shapers,
                      const ShapingSettings& settings, const double* in, double* out, int steps) {
    kScalarStage[KnownCurve(curveNumber)](splitter, shapers, settings, in, out, steps);
}

BandShaperBank::BandShaperBank() {
    const double floor = FastExp(-10.361632918473001);
    // e to the power -10.3616 is about 3.16e-5, which is 10^(-90/20).
    for (double& f : mLanes.mFloor) {
        f = floor;
    }
}

void BandShaperBank::Prepare(double attack, double release) {
    for (int i = 0; i < ShaperLanes::kLanes; ++i) {
        mLanes.mAttack[i] = attack;
        mLanes.mRelease[i] = release;
    }
}

void BandShaperBank::SelectCurve(int curveNumber) {
    const bool known = curveNumber >= 0 && curveNumber < kCurveCount;
    // An unknown number keeps the installed curve but still sets the factors to 1.0. mCurveNumber
    // therefore stays a valid index for Process and Lane, which don't check it.
    if (known) {
        mCurveNumber = curveNumber;
    }
    for (double& factor : mLanes.mCurveFactor) {
        factor = known ? kCurveFactors[curveNumber] : 1.0;
    }
}

// Coefficients, floors and the curve stay; the splitter's states belong to the caller and are
// reset separately.
void BandShaperBank::Reset() {
    for (int i = 0; i < ShaperLanes::kLanes; ++i) {
        mLanes.mPreviousMagnitude[i] = 0.0;
        mLanes.mEnvelope[i] = 0.0;
    }
}

void BandShaperBank::Process(SplitterLanes& splitter, const ShapingSettings& settings,
                             const OversampledFrame* in, OversampledFrame* out, int frames,
                             const ProcessKernels& kernels) {
    const ShapeKernel kernel = kernels.mShape[mCurveNumber];
    if (kernel != nullptr) {
        kernel(splitter, mLanes, settings, in, out, frames);
    } else {
        ShapeScalar(mCurveNumber, splitter, mLanes, settings, in, out, frames);
    }
}

void BandShaperBank::ProcessSteps(SplitterLanes& splitter, const ShapingSettings& settings, const double* in,
                                  double* out, int steps, const ProcessKernels& kernels) {
    if (steps <= 0) {
        return;
    }
    const int groups = steps / kStepsPerFrame;
    // Consecutive steps are consecutive pairs, so whole groups are whole frames of the stage.
    static_assert(sizeof(OversampledFrame) == kFrameLanes * sizeof(double));
    if (groups > 0) {
        Process(splitter, settings, reinterpret_cast<const OversampledFrame*>(in),
                reinterpret_cast<OversampledFrame*>(out), groups, kernels);
    }
    // The rest continues from the states the whole groups left behind, so it must run after them.
    // Offsets double because a step is two samples: were kStepsPerFrame 4, 11 steps would give 2
    // groups, and the last 3 steps would start at in + 16.
    const int done = groups * kStepsPerFrame;
    if (done < steps) {
        ShapeScalarSteps(mCurveNumber, splitter, mLanes, settings, in + 2 * done, out + 2 * done,
                         steps - done);
    }
}

// Returns a copy: running it does not advance the bank.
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
