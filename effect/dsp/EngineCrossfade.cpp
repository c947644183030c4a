#include "effect/dsp/EngineCrossfade.h"

#include <algorithm>
#include <type_traits>

namespace cindermill::dsp {

// Copying an engine must allocate nothing: the change may arrive on the audio thread.
static_assert(std::is_trivially_copyable_v<SaturatorEngine>);

void EngineCrossfade::Begin(const SaturatorEngine& engine, double sampleRate) {
    mHold = HoldSamplesFor(engine.LatencySamples());
    if (!Active()) {
        mOldest = 0;
        mCopy[0] = engine;
        mCopies = 1;
    } else if (mElapsed >= mHold) {
        // The crossfade toward the engine was under way: what is heard is the heard copy blended with
        // the engine at weight w. The engine is copied, and the heard copy fades on into that copy from w,
        // at the crossfade's own pace, and no later than the end of the new hold.
        const double weight = EngineWeight();
        if (mCopies == 2) {
            // Cannot happen (the copies' crossfade ends within a hold); keep the newer copy.
            mOldest = (mOldest + 1) % 2;
        }
        const int newer = (mOldest + 1) % 2;
        mCopy[newer] = engine;
        mCopies = 2;
        // weight is that of the next sample, which at the crossfade's pace would be followed by
        // mLength - position more before the engine is heard alone.
        const int position = mElapsed - mHold + 1;
        const int left = std::max(1, std::min(mLength - position + 1, mHold));
        mCopyStep = left > 1 ? (1.0 - weight) / (left - 1) : 0.0;
        mCopyWeight = weight - mCopyStep;
        mCopyRemaining = left;
    }
    // During the hold the copy heard now stays what is heard; the hold restarts in every case.
    mLength = SwitchCrossfade::LengthFor(sampleRate);
    mElapsed = 0;
}

void EngineCrossfade::Process(SaturatorEngine& engine, const double* const* inputs, double* const* outputs,
                              int frames) {
    if (!Active() || frames <= 0 || inputs == nullptr || outputs == nullptr) {
        engine.ProcessBlock(inputs, outputs, frames);
        return;
    }
    // The hold follows the latency the engine took; the copies' crossfade still ends within it.
    mHold = HoldSamplesFor(engine.LatencySamples());
    if (mCopyRemaining > 0 && mCopyRemaining > mHold - mElapsed) {
        mCopyRemaining = std::max(1, mHold - mElapsed);
        mCopyStep = (1.0 - mCopyWeight) / mCopyRemaining;
    }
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
        // The copies read the piece before the engine may overwrite it (in place).
        double* copyOut[2][2] = {{mPiece[0][0], mPiece[0][1]}, {mPiece[1][0], mPiece[1][1]}};
        for (int k = 0; k < mCopies; ++k) {
            const int slot = (mOldest + k) % 2;
            mCopy[slot].ProcessBlock(in, copyOut[slot], count);
        }
        engine.ProcessBlock(in, out, count);
        const bool written = out[0] != nullptr && out[1] != nullptr;
        const int oldest = mOldest;
        const int newer = (mOldest + 1) % 2;
        for (int i = 0; i < count; ++i) {
            // What the copies give: the older alone, or the older fading into the newer.
            double heard[2] = {mPiece[oldest][0][i], mPiece[oldest][1][i]};
            if (mCopyRemaining > 0) {
                --mCopyRemaining;
                mCopyWeight = mCopyRemaining == 0 ? 1.0 : mCopyWeight + mCopyStep;
                for (int c = 0; c < 2; ++c) {
                    heard[c] = SwitchCrossfade::Mix(heard[c], mPiece[newer][c][i], mCopyWeight);
                }
            } else if (mCopies == 2) {
                heard[0] = mPiece[newer][0][i];
                heard[1] = mPiece[newer][1][i];
            }
            if (written) {
                const double weight = EngineWeight();
                out[0][i] = SwitchCrossfade::Mix(heard[0], out[0][i], weight);
                out[1][i] = SwitchCrossfade::Mix(heard[1], out[1][i], weight);
            }
            ++mElapsed;
        }
        if (mCopies == 2 && mCopyRemaining == 0) {
            // The older copy is no longer heard.
            mOldest = newer;
            mCopies = 1;
        }
        if (mElapsed >= mHold + mLength) {
            Cancel();
        }
    }
}

} // namespace cindermill::dsp
