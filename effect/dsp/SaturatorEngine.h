#pragma once

#include "effect/dsp/AutoGainFollower.h"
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

// How much latency the engine declares.
enum class LatencyMode : int {
    // kLatencySamples at every factor, as the engine always had.
    kFixed = 0,
    // Only the delay of the chosen factor's filters.
    kMinimum = 1,
};

// The engine's working designs at a factor: cut-off and requested length of each filter, the same
// procedure at every factor (so 32 and 48 taps per phase).
constexpr int InterpolatorLengthRequest(int factor) {
    return 32 * factor;
}
constexpr int DecimatorLengthRequest(int factor) {
    return 48 * factor;
}
constexpr double InterpolatorCutoff(int factor) {
    return 0.51 / factor;
}
constexpr double DecimatorCutoff(int factor) {
    return 0.485 / factor;
}
inline constexpr int kDecimatorTaps = 48;
// The 1.0 sound at 4x keeps its frame-reversed order; the factors added later run in time order,
// which is what lets 8x alias less than 4x (see PhaseOrder).
constexpr PhaseOrder EnginePhaseOrder(int factor) {
    return factor == 4 ? PhaseOrder::kFrameReversed : PhaseOrder::kTimeOrder;
}

// Delay of the engine's filters alone at a factor (centre of the chain's impulse response, rounded
// up to a whole sample), from the working designs' lengths.
constexpr int FilterDelaySamples(int factor) {
    const double delay = ChainDelay(DesignedLength(factor, InterpolatorLengthRequest(factor)),
                                    DesignedLength(factor, DecimatorLengthRequest(factor)),
                                    static_cast<std::uint32_t>(factor));
    const int whole = static_cast<int>(delay);
    return whole < delay ? whole + 1 : whole;
}

// The latency of the processing and the bypass path at a factor and setting, in host samples.
inline constexpr int kFixedLatencySamples = 512;
constexpr int EngineLatency(int factor, LatencyMode mode) {
    return mode == LatencyMode::kFixed ? kFixedLatencySamples : FilterDelaySamples(factor);
}

// The stereo two-band saturator: input gain, 2x, 4x or 8x polyphase up-sampling, one-pole band
// split, four band shapers, band weighting, limit to +-4, polyphase down-sampling, make-up and
// output gain, fade-in. All state lives in fixed arrays inside the object, so copying an engine
// allocates nothing. The working filter designs depend only on the oversampling factor, not on the
// sample rate, so every factor's designs are made once per process, before the first engine is
// built, and installed whenever the filters are redesigned: nothing is allocated after
// construction, and a bypass, factor or latency change or a state load on the audio thread calls
// no library function. The engine takes no lock: its owner serialises every call. Blocks run in
// chunks of up to kChunkFrames frames, each stage over the whole chunk, through the kernels of the
// chosen instruction set.
class SaturatorEngine {
public:
    // Latency of both the processing path and the bypass path with LatencyMode::kFixed, in host
    // samples; also the most either path can be delayed.
    static constexpr int kLatencySamples = kFixedLatencySamples;
    // The factor of the 1.0 sound, and the ones that can be chosen.
    static constexpr int kOversamplingFactor = 4;
    static constexpr int kFactors[] = {2, 4, 8};
    static constexpr int kMaxOversamplingFactor = 8;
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
    // Parallel saturation: the output is mix x processed + (1 - mix) x dry, where dry is the input
    // delayed by the latency (the bypass path's signal, so at 0 % the output is the delayed input bit
    // for bit, and at 100 % exactly the processed signal). Ramps as the gains do.
    void SetMixPercent(double percent);
    double Mix() const { return mMix; }
    // Auto Gain: the processed signal is brought to the level of the input (before In Gain), whatever
    // the mode, Saturation and In Gain; Out Gain applies after it. The level of each is followed over
    // kAutoGainSeconds (see AutoGainFollower), and switching it crossfades over SwitchCrossfade::kSeconds.
    void SetAutoGain(bool on);
    bool AutoGain() const { return mAutoGain; }
    // The gain Auto Gain applies now (1 while it has nothing to go by).
    double AutoGainValue() const { return mAutoGainFollower.Gain(); }
    // Auto Gain measures afresh from the next samples on, rather than from the averages of what came
    // before: for a change that moves the level at once (another mode, another state or preset), so that
    // the level is matched within a fraction of a second instead of the averages' 3 seconds.
    void RemeasureAutoGain() {
        if (mAutoGain) {
            mAutoGainFollower.Restart();
        }
    }
    // Ends every ramp on its target at once (a crossfade masks the change).
    void SettleSmoothing();
    // Whether a gain, the amount or the mix is still on its way to a new value.
    bool Smoothing() const {
        return mInputGainRamp.Ramping() || mOutputGainRamp.Ramping() || mAmountRamp.Ramping() ||
               mMixRamp.Ramping() || mAutoGainWeight.Ramping();
    }
    // Bypass: the output becomes the input delayed by the latency. The chain keeps running
    // while bypassed, so its history stays current, and a change crossfades between the two
    // latency-aligned signals over SwitchCrossfade::kSeconds. Setting the value the flag already
    // has only installs the working filters and lengthens a running fade-in to 0.15 s without
    // restarting it (so the first preset gives the start-up fade its length). Allocates nothing.
    void SetBypass(bool bypass);
    // Applies the mode table's row for `value` (truncated; outside 0..2 selects D), then the
    // crossover and the band shapers. Another mode makes Auto Gain measure afresh.
    void SetMode(double value);
    // Runs the chain at `factor` (2, 4 or 8) times the host rate: installs that factor's filters
    // and recomputes the crossover and band shapers for the new oversampled rate. The
    // up-sampler's history (host-rate input) is kept; the down-sampler's starts from silence, so
    // the output is whole again kDecimatorTaps samples after the change (the owner crossfades).
    // Any other factor is refused (false, nothing changes). Allocates nothing.
    bool SetOversampling(int factor);
    int Oversampling() const { return mFactor; }
    // Fixed or minimum latency: sets the compensating delay of the processing path and the delay
    // of the bypass path, which both keep their history, so the new alignment holds at once.
    void SetLatencyMode(LatencyMode mode);
    LatencyMode GetLatencyMode() const { return mLatencyMode; }
    // What the engine delays both paths by now, in host samples.
    int LatencySamples() const { return LatencyFor(mFactor, mLatencyMode); }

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

    static constexpr int kFilterDelaySamples = FilterDelaySamples(kOversamplingFactor);
    static constexpr int LatencyFor(int factor, LatencyMode mode) { return EngineLatency(factor, mode); }
    static constexpr bool IsFactor(int factor) { return factor == 2 || factor == 4 || factor == 8; }

private:
    static constexpr int kChannels = 2;
    static constexpr int kChunkFrames = 64;
    // While the amount ramps, the drive is held for pieces of this many frames.
    static constexpr int kAmountPieceFrames = 8;
    static constexpr int kChunkGroups = kChunkFrames * kMaxOversamplingFactor / kStepsPerFrame;
    static_assert(FilterDelaySamples(2) > 0 && FilterDelaySamples(2) < kLatencySamples);
    static_assert(FilterDelaySamples(4) > 0 && FilterDelaySamples(4) < kLatencySamples);
    static_assert(FilterDelaySamples(8) > 0 && FilterDelaySamples(8) < kLatencySamples);
    static_assert(kMaxOversamplingFactor == kMaxStepsPerFrame);
    static_assert(kChunkFrames <= AutoGainFollower::kMaxChunk);

    // Every factor's working designs, by KernelFactorIndex.
    struct WorkingDesigns {
        WorkingDesigns();
        PolyphaseDesign mDecimator[3];
        PolyphaseDesign mInterpolator[3];
    };
    // Made on first use (an engine's construction), shared by every engine and never changed.
    static const WorkingDesigns& Designs();
    void ApplyLatency();

    void ProcessActive(const double* const* inputs, double* const* outputs, int frames);
    void ProcessChunk(const double* const* inputs, double* const* outputs, int start, int frames,
                      const ShapingSettings& settings, double fadeLength);
    void ApplyAutoGain(int frames, double fadeLength);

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
    double mMix = 1.0;
    ParameterSmoother mMixRamp;
    bool mAutoGain = false;
    // Weight of Auto Gain's level in the output: 0 off, 1 on, ramping between.
    ParameterSmoother mAutoGainWeight;
    AutoGainFollower mAutoGainFollower;

    int mFactor = kOversamplingFactor;
    LatencyMode mLatencyMode = LatencyMode::kFixed;

    SimdPath mPath = SimdPath::kSse2;
    const ProcessKernels* mKernels = nullptr;

    BandSplitter mSplitter;
    BandShaperBank mShapers;
    FadeIn mFade;
    double mSampleRate = kDefaultSampleRate;
    std::int32_t mRedesignRate = static_cast<std::int32_t>(kDefaultSampleRate);

    const WorkingDesigns* mDesigns = nullptr;
    PolyphaseInterpolator mInterpolator;
    PolyphaseDecimator mDecimator;
    SampleDelay<kLatencySamples> mCompensation[kChannels];
    SampleDelay<kLatencySamples> mBypassDelay[kChannels];
    // Weight of the bypassed signal in the output.
    SwitchCrossfade mBypassFade;

    // Stage buffers of one chunk: the clean input channels (then the delayed output channels),
    // the bypassed (delayed clean) channels, the input pairs after the input gain, the
    // up-sampled samples, the band sums and the decimated pairs.
    alignas(64) double mChunkDry[kChannels][kChunkFrames] = {};
    alignas(64) double mChunkBypassed[kChannels][kChunkFrames] = {};
    alignas(64) double mChunkInput[kChunkFrames][kChannels] = {};
    OversampledFrame mChunkUp[kChunkGroups] = {};
    OversampledFrame mChunkDown[kChunkGroups] = {};
    alignas(64) double mChunkDecimated[kChunkFrames][kChannels] = {};
};

} // namespace cindermill::dsp
