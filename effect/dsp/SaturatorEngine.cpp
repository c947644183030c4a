#include "effect/dsp/SaturatorEngine.h"

#include "effect/dsp/FastExp.h"
#include "effect/dsp/FirDesign.h"
#include "effect/dsp/FloatingPointModeGuard.h"

#include <cmath>
#include <cstdint>

namespace cindermill::dsp {

namespace {

// mix x processed + (1 - mix) x dry; exactly one of them at the ends.
inline double MixWithDry(double processed, double dry, double mix) {
    if (mix >= 1.0) {
        return processed;
    }
    if (mix <= 0.0) {
        return dry;
    }
    return mix * processed + (1.0 - mix) * dry;
}

// The {left, right} samples of one frame, so that a frame's two channels take one operation.
using Pair = double __attribute__((vector_size(16)));
using PairBits = std::uint64_t __attribute__((vector_size(16)));

// FiniteOrZero on both channels at once (the magnitude by its bits is the same as by a sign test).
inline Pair FiniteOrZero(Pair x) {
    const Pair magnitude = reinterpret_cast<Pair>(reinterpret_cast<PairBits>(x) & 0x7FFFFFFFFFFFFFFFull);
    return magnitude <= 1.7976931348623157e308 ? x : Pair{};
}

// Finite, and at most kInputCeiling in magnitude.
inline Pair SanitiseInput(Pair x) {
    x = FiniteOrZero(x);
    constexpr double kCeiling = SaturatorEngine::kInputCeiling;
    return x < -kCeiling ? Pair{} - kCeiling : (x > kCeiling ? Pair{} + kCeiling : x);
}

} // namespace

SaturatorEngine::SaturatorEngine(SimdPath path) {
    SelectSimdPath(path);
    // Band shapers before the first mode: exp(-2000 / 44100) and exp(-200 / 44100), -90 dB floor,
    // curve 0.
    mShapers.Prepare(std::exp(-0.045351473922902494), std::exp(-0.0045351473922902496));

    mDesigns = &Designs();
    // Provisional design; the working one is installed by RedesignFilters.
    DesignDecimator(mDecimator, 2, 22000.0, 25, kWindowBlackman, 1.0);
    DesignInterpolator(mInterpolator, 2, 20000.0, 25, kWindowBlackman, 1.0);
    mFade.Start(kResetFadeSeconds, true);
    mBypassFade.SetSampleRate(mSampleRate);
    mInputGainRamp.Jump(mInputGain);
    mOutputGainRamp.Jump(mOutputGain);
    mAmountRamp.Jump(mAmount);
    mMixRamp.Jump(mMix);
    mAutoGainWeight.Jump(0.0);
    for (ParameterSmoother* ramp :
         {&mInputGainRamp, &mOutputGainRamp, &mAmountRamp, &mMixRamp, &mAutoGainWeight}) {
        ramp->SetSampleRate(mSampleRate);
    }
    mAutoGainFollower.SetSampleRate(mSampleRate);
    ApplyLatency();
}

SaturatorEngine::WorkingDesigns::WorkingDesigns() {
    for (const int factor : kFactors) {
        const int i = KernelFactorIndex(factor);
        DesignPolyphase(mDecimator[i], factor, DecimatorCutoff(factor), DecimatorLengthRequest(factor),
                        kWindowKaiserBesselDerived, 4.0, EnginePhaseOrder(factor));
        DesignPolyphase(mInterpolator[i], factor, InterpolatorCutoff(factor),
                        InterpolatorLengthRequest(factor), kWindowKaiserBesselDerived, 4.0,
                        EnginePhaseOrder(factor));
    }
}

const SaturatorEngine::WorkingDesigns& SaturatorEngine::Designs() {
    static const WorkingDesigns designs;
    return designs;
}

void SaturatorEngine::SelectSimdPath(SimdPath path) {
    mPath = SimdPathAvailable(path) ? path : SimdPath::kSse2;
    mKernels = &KernelsFor(mPath);
}

bool SaturatorEngine::Reset(double sampleRate) {
    if (!(sampleRate >= 1.0 && sampleRate <= 2147483647.0)) {
        return false;
    }
    mSampleRate = sampleRate;
    mBypassFade.SetSampleRate(sampleRate);
    for (ParameterSmoother* ramp :
         {&mInputGainRamp, &mOutputGainRamp, &mAmountRamp, &mMixRamp, &mAutoGainWeight}) {
        ramp->SetSampleRate(sampleRate);
    }
    const auto rate = static_cast<std::int32_t>(sampleRate);
    if (rate != mRedesignRate) {
        mRedesignRate = rate;
        mAutoGainFollower.SetSampleRate(sampleRate);
        mFade.Start(kResetFadeSeconds, true);
        // Everything restarts behind the fade-in: nothing needs to ramp.
        SettleSmoothing();
        RedesignFilters();
        UpdateCrossover();
        UpdateBandShapers();
    }
    return true;
}

namespace {

// Before anything was heard a new value applies at once, so a session or a render starts exactly on it.
void Follow(ParameterSmoother& ramp, double value, bool heard) {
    if (heard) {
        ramp.SetTarget(value);
    } else {
        ramp.Jump(value);
    }
}

} // namespace

void SaturatorEngine::SetInputGainDb(double db) {
    mInputGain = std::exp(db * kDecibelToExponent);
    Follow(mInputGainRamp, mInputGain, mHasProcessed);
}

void SaturatorEngine::SetOutputGainDb(double db) {
    mOutputGain = std::exp(db * kDecibelToExponent);
    Follow(mOutputGainRamp, mOutputGain, mHasProcessed);
}

void SaturatorEngine::SetSaturationPercent(double percent) {
    mAmount = percent * 0.01;
    Follow(mAmountRamp, mAmount, mHasProcessed);
}

void SaturatorEngine::SetMixPercent(double percent) {
    mMix = percent * 0.01;
    Follow(mMixRamp, mMix, mHasProcessed);
}

void SaturatorEngine::SetAutoGain(bool on) {
    if (on == mAutoGain) {
        return;
    }
    mAutoGain = on;
    if (on && !mAutoGainWeight.Ramping() && mAutoGainWeight.Value() == 0.0) {
        // Switched on from off: the level is measured afresh.
        mAutoGainFollower.Restart();
    }
    Follow(mAutoGainWeight, on ? 1.0 : 0.0, mHasProcessed);
}

void SaturatorEngine::SettleSmoothing() {
    mInputGainRamp.Jump(mInputGain);
    mOutputGainRamp.Jump(mOutputGain);
    mAmountRamp.Jump(mAmount);
    mMixRamp.Jump(mMix);
    mAutoGainWeight.Jump(mAutoGain ? 1.0 : 0.0);
}

void SaturatorEngine::SetBypass(bool bypass) {
    const bool changed = bypass != mBypass;
    mBypass = bypass;
    // Runs even when the flag does not change, which is how a first call with the default value
    // replaces the provisional filters.
    RedesignFilters();
    if (changed) {
        mBypassFade.SetTarget(bypass);
        if (!mHasProcessed) {
            // Nothing has been heard yet, so there is nothing to crossfade from.
            mBypassFade.Settle();
        }
    } else if (mFade.mActive) {
        // Nothing switched, so nothing needs masking: a fade-in is never started here.
        mFade.Start(kBypassFadeSeconds, false);
    }
}

void SaturatorEngine::SetMode(double value) {
    const SaturationMode mode = ModeFromValue(value);
    if (mode != mMode) {
        RemeasureAutoGain();
    }
    mMode = mode;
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

bool SaturatorEngine::SetOversampling(int factor) {
    if (!IsFactor(factor)) {
        return false;
    }
    if (factor == mFactor) {
        return true;
    }
    mFactor = factor;
    RedesignFilters();
    UpdateCrossover();
    UpdateBandShapers();
    ApplyLatency();
    return true;
}

void SaturatorEngine::SetLatencyMode(LatencyMode mode) {
    mLatencyMode = mode == LatencyMode::kMinimum ? LatencyMode::kMinimum : LatencyMode::kFixed;
    ApplyLatency();
}

void SaturatorEngine::ApplyLatency() {
    const int latency = LatencySamples();
    for (int c = 0; c < kChannels; ++c) {
        mCompensation[c].SetDelay(static_cast<std::uint32_t>(latency - FilterDelaySamples(mFactor)));
        mBypassDelay[c].SetDelay(static_cast<std::uint32_t>(latency));
    }
}

void SaturatorEngine::RedesignFilters() {
    const int i = KernelFactorIndex(mFactor);
    mDecimator.Prepare(mDesigns->mDecimator[i]);
    mInterpolator.Prepare(mDesigns->mInterpolator[i]);
}

void SaturatorEngine::UpdateCrossover() {
    mSplitter.Prepare(mCrossoverHz, mFactor * mSampleRate);
}

void SaturatorEngine::UpdateBandShapers() {
    const double oversampledRate = mFactor * mSampleRate;
    const double perMillisecond = oversampledRate * 0.001;
    const double a = std::pow(mEnvelopeTime * 0.01, 1.8);
    const double b = std::pow(mEnvelopeTime * 2.0 * 0.01, 1.8);
    const double attack = std::exp(-2.0 / (perMillisecond * a * 0.001));
    const double release = std::exp(-2.0 / (perMillisecond * b * 0.001));
    mShapers.Prepare(attack, release);
    mShapers.SelectCurve(CurveNumberFromCode(mCurveCode));
}

void SaturatorEngine::ProcessBlock(const double* const* inputs, double* const* outputs, int frames) {
    if (frames <= 0 || outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) {
        return;
    }
    // This return comes before mHasProcessed is set and before any stage runs, so a silent block
    // moves neither the delay lines nor the fades.
    if (inputs == nullptr || inputs[0] == nullptr || inputs[1] == nullptr) {
        for (int c = 0; c < kChannels; ++c) {
            for (int i = 0; i < frames; ++i) {
                outputs[c][i] = 0.0;
            }
        }
        return;
    }
    const FloatingPointModeGuard mode;
    // From here on a bypass change crossfades; until then SetBypass jumps straight to its target.
    mHasProcessed = true;
    ProcessActive(inputs, outputs, frames);
}

void SaturatorEngine::ProcessActive(const double* const* inputs, double* const* outputs, int frames) {
    ShapingSettings settings;
    const auto setDrives = [this, &settings](double amount) {
        const double lowDrive = amount * mLowDriveScale;
        const double highDrive = amount * mHighDriveScale;
        for (int c = 0; c < kChannels; ++c) {
            settings.mDrive[c] = lowDrive;
            settings.mDrive[2 + c] = highDrive;
        }
    };
    setDrives(mAmount);
    settings.mLowGain = mLowGain;
    settings.mHighGain = mHighGain;
    const double fadeLength = mFade.mSeconds * mSampleRate;
    for (int start = 0; start < frames;) {
        int count = frames - start < kChunkFrames ? frames - start : kChunkFrames;
        if (mAmountRamp.Ramping()) {
            // The kernels take one drive per call: a ramp of the amount is a staircase of short steps,
            // which the decimator smooths. The steps are counted along the ramp, so the output does not
            // depend on how the blocks are cut.
            const int piece = mAmountRamp.SamplesToNextStep(kAmountPieceFrames);
            setDrives(mAmountRamp.ValueAfter(piece));
            count = count < piece ? count : piece;
            mAmountRamp.Advance(count);
        } else if (settings.mDrive[0] != mAmount * mLowDriveScale) {
            setDrives(mAmount);
        }
        ProcessChunk(inputs, outputs, start, count, settings, fadeLength);
        start += count;
    }
}

// Every stage runs over the whole chunk before the next one starts. All inputs of the chunk are
// read before any of its outputs is written, so outputs may alias inputs.
void SaturatorEngine::ProcessChunk(const double* const* inputs, double* const* outputs, int start, int frames,
                                   const ShapingSettings& settings, double fadeLength) {
    const bool inputRamp = mInputGainRamp.Ramping();
    for (int i = 0; i < frames; ++i) {
        const Pair dry = FiniteOrZero(Pair{inputs[0][start + i], inputs[1][start + i]});
        const double gain = inputRamp ? mInputGainRamp.Next() : mInputGain;
        mChunkDry[0][i] = dry[0];
        mChunkDry[1][i] = dry[1];
        const Pair input = SanitiseInput(dry * gain);
        __builtin_memcpy(mChunkInput[i], &input, sizeof input);
    }
    // The bypass line runs all the time, so the bypassed signal is latency-aligned whenever it is
    // heard; its output is read only then.
    const bool bypassHeard = mBypass || !mBypassFade.Settled();
    // The dry signal is also heard below a mix of 100 %, and Auto Gain measures the input by it.
    const bool mixHeard = mMix != 1.0 || mMixRamp.Ramping();
    const bool autoGainHeard = mAutoGain || mAutoGainWeight.Ramping();
    for (int c = 0; c < kChannels; ++c) {
        if (bypassHeard || mixHeard || autoGainHeard) {
            mBypassDelay[c].Process(mChunkDry[c], 1, mChunkBypassed[c], frames);
        } else {
            mBypassDelay[c].Write(mChunkDry[c], frames);
        }
    }

    const int steps = mFactor;
    mInterpolator.Process(&mChunkInput[0][0], mChunkUp[0].mSamples, frames, steps, *mKernels);
    mShapers.ProcessSteps(mSplitter.Lanes(), settings, mChunkUp[0].mSamples, mChunkDown[0].mSamples,
                          frames * steps, *mKernels);
    mDecimator.Process(mChunkDown[0].mSamples, &mChunkDecimated[0][0], frames, steps, *mKernels);
    mCompensation[0].Process(&mChunkDecimated[0][0], 2, mChunkDry[0], frames);
    mCompensation[1].Process(&mChunkDecimated[0][1], 2, mChunkDry[1], frames);

    const double outputFactor = mMakeUpGain * mOutputGain;
    double* left = outputs[0] + start;
    double* right = outputs[1] + start;
    const bool outputRamp = mOutputGainRamp.Ramping();
    if (autoGainHeard) {
        ApplyAutoGain(frames, fadeLength);
        for (int i = 0; i < frames; ++i) {
            left[i] = mChunkDry[0][i];
            right[i] = mChunkDry[1][i];
        }
    } else if (!mFade.mActive && !outputRamp) {
        for (int i = 0; i < frames; ++i) {
            left[i] = mChunkDry[0][i] * outputFactor;
            right[i] = mChunkDry[1][i] * outputFactor;
        }
    } else {
        for (int i = 0; i < frames; ++i) {
            const double factor = outputRamp ? mMakeUpGain * mOutputGainRamp.Next() : outputFactor;
            double l = mChunkDry[0][i] * factor;
            double r = mChunkDry[1][i] * factor;
            if (mFade.mActive) {
                const double gain = mFade.Advance(fadeLength, mSampleRate);
                l *= gain;
                r *= gain;
            }
            left[i] = l;
            right[i] = r;
        }
    }
    if (mixHeard) {
        const bool mixRamp = mMixRamp.Ramping();
        for (int i = 0; i < frames; ++i) {
            const double mix = mixRamp ? mMixRamp.Next() : mMix;
            left[i] = MixWithDry(left[i], mChunkBypassed[0][i], mix);
            right[i] = MixWithDry(right[i], mChunkBypassed[1][i], mix);
        }
    }
    if (bypassHeard) {
        for (int i = 0; i < frames; ++i) {
            const double weight = mBypassFade.Next();
            left[i] = SwitchCrossfade::Mix(left[i], mChunkBypassed[0][i], weight);
            right[i] = SwitchCrossfade::Mix(right[i], mChunkBypassed[1][i], weight);
        }
    }
}

// Auto Gain over one chunk: the processed samples in mChunkDry (before the make-up and output gains)
// take the level of the dry ones in mChunkBypassed; then the output gain and the fade-in, as on the
// plain path. While Auto Gain is switched on or off, the level factor crossfades between the make-up
// gain and Auto Gain's.
void SaturatorEngine::ApplyAutoGain(int frames, double fadeLength) {
    double sumIn = 0.0;
    double sumOut = 0.0;
    for (int i = 0; i < frames; ++i) {
        sumIn += mChunkBypassed[0][i] * mChunkBypassed[0][i] + mChunkBypassed[1][i] * mChunkBypassed[1][i];
        sumOut += mChunkDry[0][i] * mChunkDry[0][i] + mChunkDry[1][i] * mChunkDry[1][i];
    }
    double from = 1.0;
    double to = 1.0;
    mAutoGainFollower.Update(sumIn, sumOut, frames, from, to);
    const double step = (to - from) / frames;
    const bool weightRamp = mAutoGainWeight.Ramping();
    const bool outputRamp = mOutputGainRamp.Ramping();
    for (int i = 0; i < frames; ++i) {
        const double gain = i + 1 == frames ? to : from + step * (i + 1);
        const double weight = weightRamp ? mAutoGainWeight.Next() : mAutoGainWeight.Value();
        const double level = weight >= 1.0 ? gain : mMakeUpGain + (gain - mMakeUpGain) * weight;
        double factor = level * (outputRamp ? mOutputGainRamp.Next() : mOutputGain);
        if (mFade.mActive) {
            factor *= mFade.Advance(fadeLength, mSampleRate);
        }
        mChunkDry[0][i] *= factor;
        mChunkDry[1][i] *= factor;
    }
}

} // namespace cindermill::dsp
