#pragma once

#include <cmath>

namespace cindermill::dsp {

// Linear crossfade between two latency-aligned signals over a fixed number of samples: the host
// bypass's blend between the effect's output and the delayed dry signal (in the plug-in core), and the
// engine's own switches (its "Bypass", a change of mode or state). The two signals are strongly
// correlated (the same input, processed or not), so a linear blend keeps their level; an equal-power
// blend would lift it by up to 3 dB halfway through. The weight moves by one step per sample toward its
// target; a switch back before the end turns it around where it is, so the mix never jumps. A switch back
// to the first signal can be held back: the weight then stays where it is for a number of samples first.
class SwitchCrossfade {
public:
    // Length of every crossfade, in seconds.
    static constexpr double kSeconds = 0.01;

    // Whether the second signal is the one switched to.
    [[nodiscard]] bool Target() const { return mTarget; }
    // A switch to the second signal ends any hold.
    void SetTarget(bool second) {
        mTarget = second;
        mHold = second ? 0 : mHold;
    }
    // Keeps the weight where it is for the next samples while the target is the first signal.
    void Hold(int samples) { mHold = samples > 0 ? samples : 0; }
    // Goes to the target at once.
    void Settle() { mPosition = mTarget ? mLength : 0; }
    // Whether the weight has reached its target, so that only one signal is heard.
    [[nodiscard]] bool Settled() const { return mPosition == (mTarget ? mLength : 0); }

    // Crossfade length in samples at a sample rate: kSeconds, at least one sample (one for a rate that
    // is not finite).
    static int LengthFor(double sampleRate) {
        const double samples = std::isfinite(sampleRate) ? std::round(kSeconds * sampleRate) : 1.0;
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
        if (mHold > 0 && !mTarget) {
            --mHold;
        } else if (mTarget) {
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
    int mHold = 0;
};

} // namespace cindermill::dsp
