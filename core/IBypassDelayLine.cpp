/*
 * Keeps all channels' rings in one flat vector with a single shared write position. The slot at
 * that position holds the oldest sample, so Run reads it out and stores the new one in its place,
 * which gives the full delay without a separate read position. SetDelay and Clear restart from
 * silence.
 */
#include "core/IBypassDelayLine.h"

#include <algorithm>
#include <cstddef>

namespace cindermill {

IBypassDelayLine::IBypassDelayLine(int inputs, int outputs, int delay)
    : mInputs(std::max(inputs, 0)), mOutputs(std::max(outputs, 0)) {
    SetDelay(delay);
}

void IBypassDelayLine::SetDelay(int delay) {
    mDelay = std::max(delay, 0);
    mRing.assign(static_cast<std::size_t>(mDelay) * static_cast<std::size_t>(mInputs), 0.0);
    mWritePosition = 0;
}

void IBypassDelayLine::Reserve(int maxDelay) {
    mRing.reserve(static_cast<std::size_t>(std::max(maxDelay, 0)) * static_cast<std::size_t>(mInputs));
}

void IBypassDelayLine::Clear() {
    std::fill(mRing.begin(), mRing.end(), 0.0);
    mWritePosition = 0;
}

void IBypassDelayLine::Run(double* const* inputs, double* const* outputs, int frames) {
    if (inputs == nullptr || outputs == nullptr || frames <= 0) {
        return;
    }
    const int channels = std::min(mInputs, mOutputs);
    for (int j = 0; j < channels; ++j) {
        const double* in = inputs[j];
        double* out = outputs[j];
        // A skipped channel's ring keeps its old samples while the shared position still moves on.
        if (in == nullptr || out == nullptr) {
            continue;
        }
        // The ring is empty here, and the loop below would never advance with runs of 0.
        if (mDelay == 0) {
            std::copy_n(in, frames, out);
            continue;
        }
        double* ring = mRing.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(mDelay);
        // Walk the block in runs that end at the ring's end, so each run is a plain element-wise swap
        // between the signal and the ring: correct when in == out, and free of per-sample wrapping.
        int position = mWritePosition;
        int done = 0;
        while (done < frames) {
            // With a delay of 5, position 3 and 7 frames, the runs are 2 and 5.
            const int run = std::min(frames - done, mDelay - position);
            for (int k = 0; k < run; ++k) {
                const double sample = in[done + k];
                out[done + k] = ring[position + k];
                ring[position + k] = sample;
            }
            done += run;
            position += run;
            if (position == mDelay) {
                position = 0;
            }
        }
    }
    // Moved once, after every channel started from the same position; the guard avoids a modulo by
    // zero.
    if (mDelay > 0) {
        mWritePosition = static_cast<int>((static_cast<long long>(mWritePosition) + frames) % mDelay);
    }
}

} // namespace cindermill
