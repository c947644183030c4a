#pragma once

#include "effect/dsp/SaturatorEngine.h"

namespace cindermill::dsp {

// Takes the click out of a change of mode. A new mode changes the shaping at once, but the output
// hears it only when the shaped samples have passed the decimator and the compensating delay,
// while the make-up gain changes at the output straight away: an engine alone steps twice. So the
// engine as it was just before the change keeps running on the same input, and is what is heard,
// until the change has reached the output of the engine that took the new mode (kHoldSamples);
// then the output crossfades from the old engine to the new one over SwitchCrossfade::kSeconds.
// After that only the new engine runs, and its output is exactly what it would have been alone.
class ModeCrossfade {
public:
    // Samples from the change until the new engine's output holds only the new setting's
    // shaping: the engine's latency plus the decimator's reach (which also covers the
    // down-sampler's refill after a change of factor).
    static constexpr int kReachSamples = 64;
    static constexpr int HoldSamplesFor(int latencySamples) { return latencySamples + kReachSamples; }
    static constexpr int kHoldSamples = SaturatorEngine::kLatencySamples + kReachSamples;
    static_assert(kDecimatorTaps <= kReachSamples);

    // Call just before `engine` takes a new mode (or factor, or latency). A change while the old engine is
    // still being heard alone keeps that engine and restarts the hold; a change during the crossfade starts
    // from `engine` as it is, so the part of the old engine in the mix is dropped.
    void Begin(const SaturatorEngine& engine, double sampleRate);
    // Ends the crossfade at once (a sample-rate change restarts everything behind a fade-in).
    void Cancel() { mElapsed = -1; }
    [[nodiscard]] bool Active() const { return mElapsed >= 0; }
    // The engine that still plays the old mode, to follow every change but the mode while active.
    SaturatorEngine& Outgoing() { return mOutgoing; }

    // Runs `engine` over the block, and while active the old engine too, and mixes them.
    void Process(SaturatorEngine& engine, const double* const* inputs, double* const* outputs, int frames);

private:
    static constexpr int kPieceFrames = 256;

    SaturatorEngine mOutgoing;
    int mElapsed = -1; // samples since the change, -1 when idle
    int mLength = 441; // crossfade length in samples
    alignas(64) double mPiece[2][kPieceFrames] = {};
};

} // namespace cindermill::dsp
