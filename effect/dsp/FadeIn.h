#pragma once

#include <cstdint>

namespace cindermill::dsp {

// Linear fade-in over a length given in seconds; masks what the filters still hold from before
// a restart.
struct FadeIn {
    bool mActive = false;
    std::int64_t mCounter = 0;
    double mSeconds = 0.0;

    // Raises the fade with the given length; the counter restarts at 0 only when asked, so a
    // fade that is already running can be lengthened without a jump.
    void Start(double seconds, bool resetCounter) {
        mActive = true;
        mSeconds = seconds;
        if (resetCounter) {
            mCounter = 0;
        }
    }

    // Gain for the next output sample of a fade of `length` samples (seconds x sample rate),
    // limited to [1, sampleRate]; advances the counter and ends the fade after the last step.
    double Advance(double length, double sampleRate) {
        length = length < 1.0 ? 1.0 : length;
        length = length > sampleRate ? sampleRate : length;
        const auto last = static_cast<std::int64_t>(length);
        double position = static_cast<double>(mCounter);
        position = position < 0.0 ? 0.0 : (position > length ? length : position);
        mCounter = static_cast<std::int64_t>(position);
        double gain = static_cast<double>(mCounter) / (length + 2.22045e-15);
        gain = gain < 0.0 ? 0.0 : (gain > 1.0 ? 1.0 : gain);
        ++mCounter;
        if (mCounter > last) {
            mActive = false;
            mCounter = 0;
        }
        return gain;
    }
};

} // namespace cindermill::dsp
