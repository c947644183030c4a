#pragma once

#include "effect/dsp/BandShaper.h"
#include "effect/dsp/BandSplitter.h"
#include "effect/dsp/FadeIn.h"
#include "effect/dsp/ModeTable.h"
#include "effect/dsp/ParameterSmoother.h"
#include "effect/dsp/PolyphaseFilters.h"
#include "effect/dsp/ProcessKernels.h"
#include "effect/dsp/SampleDelay.h"
#include "effect/dsp/SwitchCrossfade.h"

#include <cstdint>

namespace cindermill::dsp {

// The stereo two-band saturator: input gain, 4x polyphase up-sampling, one-pole band split,
// four band shapers, band weighting, limit to +-4, polyphase down-sampling, make-up and output
// gain, fade-in. All state lives in fixed arrays inside the object, so copying an engine allocates
// nothing. The working filter design
// depends only on the oversampling factor, so it is made once at construction and installed
// whenever the filters are redesigned: nothing is allocated after construction, and a bypass
// change or a state load on the audio thread calls no library function. The engine takes no
// lock: its owner serialises every call. Blocks run in chunks of up to kChunkFrames frames, each
// stage over the whole chunk, through the kernels of the chosen instruction set.
class SaturatorEngine {
public:
    // Latency of both the processing path and the bypass path, in host samples.
    static constexpr int kLatencySamples = 512;
    static constexpr int kOversamplingFactor = 4;
    static constexpr double kDefaultSampleRate = 44100.0;
    static constexpr double kResetFadeSeconds = 0.1;
    static constexpr double kBypassFadeSeconds = 0.15;
    static constexpr double kStateLoadFadeSeconds = 0.35;
    // Inputs are taken as at most this magnitude after the input gain, so no filter sum can
    // overflow; it is far above any real signal.
    static constexpr double kInputCeiling = 1e30;

    // Runs the kernels of `path` (the best one of this processor by default; an unavailable
    // path runs SSE2).
    explicit SaturatorEngine(SimdPath path = BestSimdPath());

    // Switches to the kernels of another instruction set; every path keeps the same state, so
    // this may happen between any two blocks.
    void SelectSimdPath(SimdPath path);
    SimdPath ActiveSimdPath() const { return mPath; }

    // Processes `frames` samples of channels 0 and 1 of `inputs` into channels 0 and 1 of
    // `outputs` (in place allowed). Sets the processing floating-point mode for the call.
    // Non-finite input samples are taken as 0. Nothing happens for frames <= 0; null inputs
    // give silence, null outputs are left alone.
    void ProcessBlock(const double* const* inputs, double* const* outputs, int frames);

    // New host sample rate: when its integer part changed, redesigns the filters, recomputes
    // the crossover and band-shaper coefficients and starts a 0.1 s fade-in. Rejects (returns
    // false, changes nothing) a rate that is not finite or outside 1 .. 2^31 - 1.
    bool Reset(double sampleRate);

    // Per-parameter actions. The two gains and the amount of saturation ramp to a new value over
    // ParameterSmoother::kSeconds once anything was processed; before that, and after
    // SettleSmoothing, a new value applies at once.
    void SetInputGainDb(double db);
    void SetOutputGainDb(double db);
    void SetSaturationPercent(double percent);
    // Ends every ramp on its target at once (a crossfade masks the change).
    void SettleSmoothing();
    // Whether a gain or the amount is still on its way to a new value.
    bool Smoothing() const {
        return mInputGainRamp.Ramping() || mOutputGainRamp.Ramping() || mAmountRamp.Ramping();
    }
    // Bypass: the output becomes the input delayed by the latency. The chain keeps running
    // while bypassed, so its history stays current, and a change crossfades between the two
    // latency-aligned signals over SwitchCrossfade::kSeconds. Setting the value the flag already
    // has only installs the working filters and lengthens a running fade-in to 0.15 s without
    // restarting it (so the first preset gives the start-up fade its length). Allocates nothing.
    void SetBypass(bool bypass);
    // Applies the mode table's row for `value` (truncated; outside 0..2 selects D), then the
    // crossover and the band shapers.
    void SetMode(double value);

    // Raises the fade-in with a length in seconds, restarting its counter only when asked.
    void StartFade(double seconds, bool resetCounter) { mFade.Start(seconds, resetCounter); }
    // Ends a running fade-in at once.
    void EndFade() { mFade = FadeIn{}; }

    // Installs the working design into all four filters; delay lines and phase outputs keep
    // what they hold.
    void RedesignFilters();
    void UpdateCrossover();
    void UpdateBandShapers();

    double SampleRate() const { return mSampleRate; }
    // Whether any block has been processed since construction (anything has been heard).
    bool HasProcessed() const { return mHasProcessed; }
    bool Bypassed() const { return mBypass; }
    // Whether the output is wholly the processed or wholly the bypassed signal (no crossfade).
    bool BypassSettled() const { return mBypassFade.Settled(); }
    SaturationMode Mode() const { return mMode; }
    const FadeIn& Fade() const { return mFade; }
    const BandShaperBank& BandShapers() const { return mShapers; }
    // The splitter's feedback coefficient d (low = (1 - d) x + d low'), left channel.
    double CrossoverCoefficient() const { return mSplitter.Feedback(); }
    // The gains and the amount set last (targets of their ramps).
    double InputGain() const { return mInputGain; }
    double OutputGain() const { return mOutputGain; }
    double Amount() const { return mAmount; }
    double MakeUpGain() const { return mMakeUpGain; }
    const PolyphaseInterpolator& Interpolator() const { return mInterpolator; }
    const PolyphaseDecimator& Decimator() const { return mDecimator; }

    // The working designs: factor, cut-off and requested length of each filter.
    static constexpr int kInterpolatorLengthRequest = 32 * kOversamplingFactor;
    static constexpr int kDecimatorLengthRequest = 48 * kOversamplingFactor;
    static constexpr double kInterpolatorCutoff = 0.51 / kOversamplingFactor;
    static constexpr double kDecimatorCutoff = 0.485 / kOversamplingFactor;
    // Delay of the filters alone (centre of the chain's impulse response), from the working
    // designs' lengths, and the ring delay that brings the processing path to the declared
    // latency.
    static constexpr int kFilterDelaySamples = static_cast<int>(
        ChainDelay(DesignedLength(kOversamplingFactor, kInterpolatorLengthRequest),
                   DesignedLength(kOversamplingFactor, kDecimatorLengthRequest), kOversamplingFactor) +
        0.5);

private:
    static constexpr int kChannels = 2;
    static constexpr int kChunkFrames = 64;
    // While the amount ramps, the drive is held for pieces of this many frames.
    static constexpr int kAmountPieceFrames = 8;
    static constexpr std::uint32_t kCompensationSamples = kLatencySamples - kFilterDelaySamples;
    static_assert(kOversamplingFactor == kStepsPerFrame, "the chain carries kStepsPerFrame steps per frame");
    static_assert(kFilterDelaySamples > 0 && kFilterDelaySamples < kLatencySamples);

    void ProcessActive(const double* const* inputs, double* const* outputs, int frames);
    void ProcessChunk(const double* const* inputs, double* const* outputs, int start, int frames,
                      const ShapingSettings& settings, double fadeLength);

    double mInputGain = 1.0;
    double mOutputGain = 1.0;
    double mAmount = 0.0;
    bool mBypass = false;
    bool mHasProcessed = false;
    SaturationMode mMode = SaturationMode::kA;
    int mCurveCode = 0;
    double mHighDriveScale = 1.0;
    double mLowDriveScale = 1.0;
    double mCrossoverHz = 20.0;
    double mEnvelopeTime = 1.0;
    double mHighGain = 1.0;
    double mLowGain = 1.0;
    double mMakeUpGain = 1.0;
    // The values heard: equal to the three above whenever they are not ramping.
    ParameterSmoother mInputGainRamp;
    ParameterSmoother mOutputGainRamp;
    ParameterSmoother mAmountRamp;

    SimdPath mPath = SimdPath::kSse2;
    const ProcessKernels* mKernels = nullptr;

    BandSplitter mSplitter;
    BandShaperBank mShapers;
    FadeIn mFade;
    double mSampleRate = kDefaultSampleRate;
    std::int32_t mRedesignRate = static_cast<std::int32_t>(kDefaultSampleRate);

    // The working designs for kOversamplingFactor, made once by the constructor.
    PolyphaseDesign mWorkingDecimatorDesign;
    PolyphaseDesign mWorkingInterpolatorDesign;
    PolyphaseInterpolator mInterpolator;
    PolyphaseDecimator mDecimator;
    SampleDelay<kCompensationSamples> mCompensation[kChannels];
    SampleDelay<kLatencySamples> mBypassDelay[kChannels];
    // Weight of the bypassed signal in the output.
    SwitchCrossfade mBypassFade;

    // Stage buffers of one chunk: the clean input channels (then the delayed output channels),
    // the bypassed (delayed clean) channels, the input pairs after the input gain, the
    // up-sampled frames, the band sums and the decimated pairs.
    alignas(64) double mChunkDry[kChannels][kChunkFrames] = {};
    alignas(64) double mChunkBypassed[kChannels][kChunkFrames] = {};
    alignas(64) double mChunkInput[kChunkFrames][kChannels] = {};
    OversampledFrame mChunkUp[kChunkFrames] = {};
    OversampledFrame mChunkDown[kChunkFrames] = {};
    alignas(64) double mChunkDecimated[kChunkFrames][kChannels] = {};
};

} // namespace cindermill::dsp
