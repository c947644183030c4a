#pragma once

#include <cmath>

namespace cindermill::dsp {

// Linear crossfade between two latency-aligned signals over a fixed number of samples. The two
// signals are strongly correlated (the same input, processed or not), so a linear blend keeps
// their level; an equal-power blend would lift it by up to 3 dB halfway through. The weight
// moves by one step per sample toward its target; a switch back before the end turns it around
// where it is, so the mix never jumps.
class SwitchCrossfade {
public:
    // Length of every crossfade, in seconds.
    static constexpr double kSeconds = 0.01;

    // Whether the second signal is the one switched to.
    bool Target() const { return mTarget; }
    void SetTarget(bool second) { mTarget = second; }
    // Goes to the target at once.
    void Settle() { mPosition = mTarget ? mLength : 0; }
    // Whether the weight has reached its target, so that only one signal is heard.
    bool Settled() const { return mPosition == (mTarget ? mLength : 0); }

    // Crossfade length in samples at a sample rate: kSeconds, at least one sample.
    static int LengthFor(double sampleRate) {
        const double samples = std::round(kSeconds * sampleRate);
        return samples >= 1.0 ? (samples < 1e6 ? static_cast<int>(samples) : 1000000) : 1;
    }

    // Sets the length for a sample rate, keeping the weight where it is.
    void SetSampleRate(double sampleRate) {
        const int length = LengthFor(sampleRate);
        mPosition = static_cast<int>(static_cast<long long>(mPosition) * length / mLength);
        mLength = length;
    }

    // Weight of the second signal for the next sample (exactly 0 or 1 once settled).
    double Next() {
        if (mTarget) {
            mPosition += mPosition < mLength ? 1 : 0;
        } else {
            mPosition -= mPosition > 0 ? 1 : 0;
        }
        return static_cast<double>(mPosition) / static_cast<double>(mLength);
    }

    // first * (1 - weight) + second * weight; exactly one of them at the ends.
    static double Mix(double first, double second, double weight) {
        if (weight <= 0.0) {
            return first;
        }
        if (weight >= 1.0) {
            return second;
        }
        return first * (1.0 - weight) + second * weight;
    }

private:
    bool mTarget = false;
    int mLength = 441;
    int mPosition = 0;
};

} // namespace cindermill::dsp
