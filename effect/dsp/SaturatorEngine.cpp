#include "effect/dsp/SaturatorEngine.h"

#include "effect/dsp/FastExp.h"
#include "effect/dsp/FirDesign.h"
#include "effect/dsp/FloatingPointModeGuard.h"
#include "effect/dsp/NumericBits.h"

#include <cmath>
#include <numbers>

namespace cindermill::dsp {

namespace {

constexpr double kBandSumLimit = 4.0;

// Finite, and at most kInputCeiling in magnitude.
inline double SanitiseInput(double x) {
    x = FiniteOrZero(x);
    constexpr double kCeiling = SaturatorEngine::kInputCeiling;
    return x < -kCeiling ? -kCeiling : (x > kCeiling ? kCeiling : x);
}

// Limits a band sum to [-4, 4]; a NaN (an overflowing curve) counts as 0.
inline double LimitBandSum(double x) {
    x = x == x ? x : 0.0;
    return x < -kBandSumLimit ? -kBandSumLimit : (x > kBandSumLimit ? kBandSumLimit : x);
}

// Takes the phase output at the read index, scaled by the gain, and steps the read index down
// (from L - 1 to 0, then around).
inline double ReadPhase(PolyphaseInterpolator& f) {
    const double sample = f.mPhaseOutputs[f.mReadIndex] * f.mGain;
    f.mReadIndex = (f.mReadIndex == 0 ? f.mFactor : f.mReadIndex) - 1;
    return sample;
}

} // namespace

SaturatorEngine::SaturatorEngine() {
    // Band shapers before the first mode: exp(-2000 / 44100) and exp(-200 / 44100), -90 dB floor,
    // curve 0.
    for (int i = 0; i < BandShaperLanes::kLanes; ++i) {
        mShapers.mAttack[i] = std::exp(-0.045351473922902494);
        mShapers.mRelease[i] = std::exp(-0.0045351473922902496);
        mShapers.mFloor[i] = FastExp(-10.361632918473001);
        mShapers.mCurveFactor[i] = 1.0;
    }
    mShapers.mCurveNumber = 0;

    constexpr int kFactor = kOversamplingFactor;
    DesignPolyphase(mWorkingDecimatorDesign, kFactor, 0.485 / kFactor, 48 * kFactor,
                    kWindowKaiserBesselDerived, 4.0);
    DesignPolyphase(mWorkingInterpolatorDesign, kFactor, 0.51 / kFactor, 32 * kFactor,
                    kWindowKaiserBesselDerived, 4.0);
    // Provisional design; the working one is installed by RedesignFilters.
    for (auto& d : mDecimators) {
        DesignDecimator(d, 2, 22000.0, 25, kWindowBlackman, 1.0);
    }
    for (auto& f : mInterpolators) {
        DesignInterpolator(f, 2, 20000.0, 25, kWindowBlackman, 1.0);
    }
    mFade.Start(kResetFadeSeconds, true);
}

bool SaturatorEngine::Reset(double sampleRate) {
    if (!(sampleRate >= 1.0 && sampleRate <= 2147483647.0)) {
        return false;
    }
    mSampleRate = sampleRate;
    const auto rate = static_cast<std::int32_t>(sampleRate);
    if (rate != mRedesignRate) {
        mRedesignRate = rate;
        mFade.Start(kResetFadeSeconds, true);
        RedesignFilters();
        UpdateCrossover();
        UpdateBandShapers();
    }
    return true;
}

void SaturatorEngine::SetInputGainDb(double db) {
    mInputGain = std::exp(db * kDecibelToExponent);
}

void SaturatorEngine::SetOutputGainDb(double db) {
    mOutputGain = std::exp(db * kDecibelToExponent);
}

void SaturatorEngine::SetSaturationPercent(double percent) {
    mAmount = percent * 0.01;
}

void SaturatorEngine::SetBypass(bool bypass) {
    mBypass = bypass;
    RedesignFilters();
    mFade.Start(kBypassFadeSeconds, false);
}

void SaturatorEngine::SetMode(double value) {
    mMode = ModeFromValue(value);
    const ModeSettings& m = SettingsFor(mMode);
    mLowDriveScale = m.mLowDriveScale;
    mHighDriveScale = m.mHighDriveScale;
    mCrossoverHz = m.mCrossoverHz;
    mEnvelopeTime = m.mEnvelopeTime;
    mLowGain = FastExp(m.mLowGainExponent);
    mHighGain = FastExp(m.mHighGainExponent);
    mCurveCode = m.mCurveCode;
    mMakeUpGain = FastExp(m.mMakeUpGainExponent);
    UpdateCrossover();
    UpdateBandShapers();
}

void SaturatorEngine::RedesignFilters() {
    if (mBypass) {
        return;
    }
    for (auto& d : mDecimators) {
        InstallDesign(d, mWorkingDecimatorDesign);
    }
    for (auto& f : mInterpolators) {
        InstallDesign(f, mWorkingInterpolatorDesign);
    }
}

void SaturatorEngine::UpdateCrossover() {
    const double oversampledRate = kOversamplingFactor * mSampleRate;
    const double d = std::exp(-(mCrossoverHz / oversampledRate) * (2.0 * std::numbers::pi));
    for (int c = 0; c < kChannels; ++c) {
        mSplitInput[c] = 1.0 - d;
        mSplitFeedback[c] = d;
    }
}

void SaturatorEngine::UpdateBandShapers() {
    const double oversampledRate = kOversamplingFactor * mSampleRate;
    const double perMillisecond = oversampledRate * 0.001;
    const double a = std::pow(mEnvelopeTime * 0.01, 1.8);
    const double b = std::pow(mEnvelopeTime * 2.0 * 0.01, 1.8);
    const double attack = std::exp(-2.0 / (perMillisecond * a * 0.001));
    const double release = std::exp(-2.0 / (perMillisecond * b * 0.001));
    for (int i = 0; i < BandShaperLanes::kLanes; ++i) {
        mShapers.mAttack[i] = attack;
        mShapers.mRelease[i] = release;
    }
    SelectCurve(mShapers, CurveNumberFromCode(mCurveCode));
}

void SaturatorEngine::ProcessBlock(const double* const* inputs, double* const* outputs, int frames) {
    if (frames <= 0 || outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) {
        return;
    }
    if (inputs == nullptr || inputs[0] == nullptr || inputs[1] == nullptr) {
        for (int c = 0; c < kChannels; ++c) {
            for (int i = 0; i < frames; ++i) {
                outputs[c][i] = 0.0;
            }
        }
        return;
    }
    const FloatingPointModeGuard mode;
    if (mBypass) {
        ProcessBypassed(inputs, outputs, frames);
        return;
    }
    switch (mShapers.mCurveNumber) {
    case 1:
        ProcessActive<Curve1>(inputs, outputs, frames);
        break;
    case 2:
        ProcessActive<Curve2>(inputs, outputs, frames);
        break;
    case 3:
        ProcessActive<Curve3>(inputs, outputs, frames);
        break;
    case 4:
        ProcessActive<Curve4>(inputs, outputs, frames);
        break;
    case 5:
        ProcessActive<Curve5>(inputs, outputs, frames);
        break;
    case 6:
        ProcessActive<Curve6>(inputs, outputs, frames);
        break;
    case 7:
        ProcessActive<Curve7>(inputs, outputs, frames);
        break;
    case 8:
        ProcessActive<Curve8>(inputs, outputs, frames);
        break;
    default:
        ProcessActive<Curve0>(inputs, outputs, frames);
        break;
    }
}

void SaturatorEngine::ProcessBypassed(const double* const* inputs, double* const* outputs, int frames) {
    for (int i = 0; i < frames; ++i) {
        // Read both inputs before writing: outputs may alias inputs.
        const double left = FiniteOrZero(inputs[0][i]);
        const double right = FiniteOrZero(inputs[1][i]);
        outputs[0][i] = mBypassDelay[0].Push(left);
        outputs[1][i] = mBypassDelay[1].Push(right);
    }
}

template <CurveFunction Curve>
void SaturatorEngine::ProcessActive(const double* const* inputs, double* const* outputs, int frames) {
    constexpr int kSteps = kOversamplingFactor;
    const double fadeLength = mFade.mSeconds * mSampleRate;
    const double lowDrive = mAmount * mLowDriveScale;
    const double highDrive = mAmount * mHighDriveScale;
    const double outputFactor = mMakeUpGain * mOutputGain;
    const double weight[4] = {10.0, 10.0, 8.0, 8.0};
    const double drive[4] = {lowDrive, lowDrive, highDrive, highDrive};
    PolyphaseInterpolator& upLeft = mInterpolators[0];
    PolyphaseInterpolator& upRight = mInterpolators[1];

    for (int i = 0; i < frames; ++i) {
        const double left = FiniteOrZero(inputs[0][i]);
        const double right = FiniteOrZero(inputs[1][i]);
        // The bypass line runs all the time so that switching keeps the timeline.
        mBypassDelay[0].Push(left);
        mBypassDelay[1].Push(right);

        InterpolatorPushPair(upLeft, upRight, SanitiseInput(left * mInputGain),
                             SanitiseInput(right * mInputGain));

        double toDecimator[kChannels][kSteps];
        for (int step = 0; step < kSteps; ++step) {
            const double sampleLeft = ReadPhase(upLeft);
            const double sampleRight = ReadPhase(upRight);
            const double lowLeft = mSplitInput[0] * sampleLeft + mSplitFeedback[0] * mSplitState[0];
            const double lowRight = mSplitInput[1] * sampleRight + mSplitFeedback[1] * mSplitState[1];
            mSplitState[0] = lowLeft;
            mSplitState[1] = lowRight;
            const double bands[4] = {lowLeft, lowRight, sampleLeft - lowLeft, sampleRight - lowRight};
            double shaped[4];
            ShapeLanes<Curve>(mShapers, bands, weight, drive, shaped);
            toDecimator[0][step] = LimitBandSum(shaped[2] * mHighGain + shaped[0] * mLowGain);
            toDecimator[1][step] = LimitBandSum(shaped[3] * mHighGain + shaped[1] * mLowGain);
        }

        DecimatorPushPair(mDecimators[0], mDecimators[1], toDecimator[0], toDecimator[1], kSteps);
        double out[kChannels];
        for (int c = 0; c < kChannels; ++c) {
            PolyphaseDecimator& down = mDecimators[c];
            const double decimated = down.mAccumulator;
            down.mAccumulator = 0.0;
            down.mPhaseCounter = 0;
            out[c] = mCompensation[c].Push(decimated) * outputFactor;
        }
        if (mFade.mActive) {
            const double gain = mFade.Advance(fadeLength, mSampleRate);
            out[0] *= gain;
            out[1] *= gain;
        }
        outputs[0][i] = out[0];
        outputs[1][i] = out[1];
    }
}

} // namespace cindermill::dsp
