#pragma once

#include "effect/dsp/SaturatorEngine.h"

namespace cindermill::dsp {

// Takes the click out of a change of settings that an engine cannot make smoothly by itself: a new mode,
// a whole new state. A new mode changes the shaping at once, but the output hears it only when the shaped
// samples have passed the decimator and the compensating delay, while the make-up gain changes at the
// output straight away: an engine alone steps twice. So a copy of the engine as it was just before the
// change keeps running on the same input, and is what is heard, until the change has reached the output
// of the engine that took the new settings (kHoldSamples); then the output crossfades from the copy to the
// engine over SwitchCrossfade::kSeconds. After that only the engine runs, and its output is exactly what
// it would have been alone.
//
// A change may come at any moment, also during a crossfade, and starts from what is heard then:
// - while a copy is still heard alone (the hold), that copy stays what is heard and the hold restarts;
// - during the crossfade, the engine is copied again and the crossfade from the first copy goes on, now
//   toward the second copy, from the weight it had (the heard mix does not move at all), and ends within
//   the new hold; then the second copy is heard alone until the new crossfade begins.
// So at most two copies run beside the engine, and only while one crossfade overlaps the next hold. The
// copies live inside this object: nothing is allocated.
class EngineCrossfade {
public:
    // Samples from the change until the new engine's output holds only the new settings: the engine's
    // latency plus the decimator's reach (which also covers the down-sampler's refill after a change of
    // factor).
    static constexpr int kReachSamples = 64;
    static constexpr int HoldSamplesFor(int latencySamples) { return latencySamples + kReachSamples; }
    static constexpr int kHoldSamples = SaturatorEngine::kLatencySamples + kReachSamples;
    static_assert(kDecimatorTaps <= kReachSamples);

    // Call just before `engine` takes new settings (a mode, a state, a factor, a latency).
    void Begin(const SaturatorEngine& engine, double sampleRate);
    // Ends the crossfade at once: only the engine is heard from now on.
    void Cancel() {
        mElapsed = -1;
        mCopies = 0;
    }
    [[nodiscard]] bool Active() const { return mElapsed >= 0; }
    // Calls apply on every copy still heard (to follow each change but the one being crossfaded).
    template <typename Apply>
    void ForEachCopy(Apply apply) {
        for (int k = 0; k < mCopies; ++k) {
            apply(mCopy[(mOldest + k) % 2]);
        }
    }
    // How many copies run beside the engine (0 to 2).
    [[nodiscard]] int Copies() const { return mCopies; }

    // Runs `engine` over the block, and while active the copies too, and mixes them.
    void Process(SaturatorEngine& engine, const double* const* inputs, double* const* outputs, int frames);

private:
    static constexpr int kPieceFrames = 256;

    // Weight of the engine in the output for the sample at mElapsed.
    [[nodiscard]] double EngineWeight() const {
        const int position = mElapsed - mHold + 1;
        return position <= 0 ? 0.0 : static_cast<double>(position < mLength ? position : mLength) / mLength;
    }

    SaturatorEngine mCopy[2];
    int mCopies = 0; // copies in use; with two, the older crossfades into the newer
    int mOldest = 0; // slot of the older copy
    // Crossfade from the older copy to the newer: the newer's weight, its step and the samples left.
    double mCopyWeight = 0.0;
    double mCopyStep = 0.0;
    int mCopyRemaining = 0;
    int mElapsed = -1;        // samples since the last change, -1 when idle
    int mHold = kHoldSamples; // the hold at the latency the engine runs at
    int mLength = 441;        // crossfade length in samples
    alignas(64) double mPiece[2][2][kPieceFrames] = {};
};

} // namespace cindermill::dsp
