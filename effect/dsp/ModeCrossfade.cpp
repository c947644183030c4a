#include "effect/dsp/ModeCrossfade.h"

#include <algorithm>
#include <type_traits>

namespace cindermill::dsp {

// Taking over the old engine must allocate nothing: the change may arrive on the audio thread.
static_assert(std::is_trivially_copyable_v<SaturatorEngine>);

void ModeCrossfade::Begin(const SaturatorEngine& engine, double sampleRate) {
    if (!Active() || mElapsed >= HoldSamplesFor(engine.LatencySamples())) {
        mOutgoing = engine;
    }
    mLength = SwitchCrossfade::LengthFor(sampleRate);
    mElapsed = 0;
}

void ModeCrossfade::Process(SaturatorEngine& engine, const double* const* inputs, double* const* outputs,
                            int frames) {
    if (!Active() || frames <= 0 || inputs == nullptr || outputs == nullptr) {
        engine.ProcessBlock(inputs, outputs, frames);
        return;
    }
    // The hold follows the latency the new engine runs at.
    const int hold = HoldSamplesFor(engine.LatencySamples());
    for (int start = 0; start < frames; start += kPieceFrames) {
        const int count = std::min(kPieceFrames, frames - start);
        const double* in[2] = {inputs[0] != nullptr ? inputs[0] + start : nullptr,
                               inputs[1] != nullptr ? inputs[1] + start : nullptr};
        double* out[2] = {outputs[0] != nullptr ? outputs[0] + start : nullptr,
                          outputs[1] != nullptr ? outputs[1] + start : nullptr};
        if (!Active()) {
            engine.ProcessBlock(in, out, count);
            continue;
        }
        // The old engine reads the piece before the new one may overwrite it (in place).
        double* old[2] = {mPiece[0], mPiece[1]};
        mOutgoing.ProcessBlock(in, old, count);
        engine.ProcessBlock(in, out, count);
        if (out[0] == nullptr || out[1] == nullptr) {
            mElapsed += count;
        }
        for (int i = 0; i < count && out[0] != nullptr && out[1] != nullptr; ++i) {
            const int position = mElapsed - hold + 1;
            const double weight =
                position <= 0 ? 0.0 : static_cast<double>(std::min(position, mLength)) / mLength;
            out[0][i] = SwitchCrossfade::Mix(mPiece[0][i], out[0][i], weight);
            out[1][i] = SwitchCrossfade::Mix(mPiece[1][i], out[1][i], weight);
            ++mElapsed;
        }
        if (mElapsed >= hold + mLength) {
            mElapsed = -1;
        }
    }
}

} // namespace cindermill::dsp
